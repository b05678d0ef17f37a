#include "filedb/lock_retry.h"

#include "filedb/way_out.h"
#include "isam/engine.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "ui/key_source.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace filedb {

int retryCount = 0;
bool retryShown = false;
std::string lockName;

namespace {

constexpr int kMessageColumn = 65;  // row 1, columns 65 to 80
constexpr int kMessageRow = 1;
constexpr int kLeastPauseMs = 500;
constexpr uint32_t kPauseSpreadMs = 500;

ui::SavedRectangle cellsUnderMessage;

// The call is finished: the count starts again for the next one, and the
// screen is as it was.
bool CallDone() {
  retryCount = 0;
  if (retryShown) {
    ui::RestoreRectangle(cellsUnderMessage);
    retryShown = false;
    NoteRetryMessage(false);
  }
  return true;
}

}  // namespace

bool RetryDone() { return LockRetry(!isam::IsamStatus.ok && isam::IsamErrorClass() == 2); }

bool LockRetry(bool conflict) {
  const bool givenUp = LookForWayOut(conflict, retryShown) != WayOut::kNone;
  if (!conflict || givenUp) return CallDone();
  if (retryCount >= kMaxLockRetries) {
    platform::ReportError("Unable to lock file " + lockName, false);
    return CallDone();
  }
  if (!retryShown) {
    cellsUnderMessage = ui::SaveRectangle(kMessageColumn, kMessageRow, ui::kScreenColumns, kMessageRow);
    retryShown = true;
    NoteRetryMessage(true);
  }
  ui::WriteAbsolute(kMessageColumn, kMessageRow, "Lock retry #" + ui::NumberText(retryCount), ui::kNormalText);
  ui::ShowScreen();
  ++retryCount;
  platform::Delay(kLeastPauseMs + static_cast<int>(platform::RandomBelow(kPauseSpreadMs)));
  return false;
}

void ResetRetryState() {
  retryCount = 0;
  retryShown = false;
  lockName.clear();
}

}  // namespace filedb
