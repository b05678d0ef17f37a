// Stand-ins for the journal until it is built: the engine already calls them
// where a change is journaled, a journal is reset or played back, and the
// DIA file is flushed ahead of a journaled page. They change nothing.
#include "isam/journal.h"

#include <cstring>

#include "isam/page_stack.h"
#include "isam/status.h"

namespace isam {

void TakeHeaderImage(const IsamFile& file, int keyNumber, uint8_t* image) {
  std::memset(image, 0, kHeaderImageSize);
  if (keyNumber == 0) {
    EncodeDataHeader(DataHeaderOf(file), image);
    return;
  }
  EncodeKeyHeader(file.keys[keyNumber], image);
}

void JournalHeader(IsamFile&, int, const uint8_t*, int32_t) {}
void ResetJournal(IsamFile&) {}
// Nothing is recorded yet, so a journal of this open holds only its
// placeholder byte and playing it back is nothing. A journal that holds
// records (left by the host's programs or a broken run) cannot be played back
// yet: it is reported as a failed playback and left in place, never erased
// unplayed by an open that would then drop the DIA file.
void RollbackJournal(IsamFile& file) {
  if (!IsamStatus.ok || file.diaFile.handle < 0) return;
  int64_t position = file.diaFile.position;
  int64_t size = 0;
  FileSeekEnd(file.diaFile, size);
  file.diaFile.position = position;
  if (IsamStatus.ok && size > 1) SetFailure(kRollbackFailed);
}
void FlushJournal(IsamFile&) {}

}  // namespace isam
