// Stand-ins for the journal until it is built: the engine already calls them
// where a change is journaled, a journal is reset or played back, and the
// DIA file is flushed ahead of a journaled page. They change nothing.
#include "isam/journal.h"

#include <cstring>

#include "isam/page_stack.h"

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
void RollbackJournal(IsamFile&) {}
void FlushJournal(IsamFile&) {}

}  // namespace isam
