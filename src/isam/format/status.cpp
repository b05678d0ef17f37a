#include "isam/format/status.h"

namespace isam {

IsamStatusRecord IsamStatus;
bool driveNotReadyPending = false;
bool lockConflictPending = false;

void ResetStatus() {
  IsamStatus = IsamStatusRecord{};
  driveNotReadyPending = false;
  lockConflictPending = false;
}

void SetFailure(int16_t code) {
  IsamStatus.ok = false;
  IsamStatus.code = code;
}

bool CheckCriticalError() {
  if (driveNotReadyPending) {
    driveNotReadyPending = false;
    lockConflictPending = false;
    SetFailure(kDriveNotReady);
    return true;
  }
  if (lockConflictPending) {
    lockConflictPending = false;
    SetFailure(kOtherFailure);
    return true;
  }
  return false;
}

int IsamErrorClass() {
  int code = IsamStatus.code;
  if (code == 0) return 0;
  if (code == kFileNotFound || (code >= 10200 && code <= 10299)) return 1;
  switch (code) {
    case kPathNotFound:
    case kDatabaseReadOnly:
    case kDriveNotReady:
    case kStationNumberZero:
    case kExclusiveLockNotObtained:
    case kReadLockNotObtained:
    case kOpenLockNotObtained:
    case kPassingFailure:
    case kAutoLockFailed:
      return 2;
    default:
      break;
  }
  if (code >= 10001 && code <= 10009) return 3;
  return 4;
}

}  // namespace isam
