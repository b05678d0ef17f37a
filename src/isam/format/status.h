#pragma once
// The engine's one status. Every public operation starts by resetting it
// (EnterCall) and reports its outcome here; nothing in the engine throws or
// ends the program. The file layer below only ever sets failures.
#include <cstdint>

namespace isam {

struct IsamStatusRecord {
  bool ok = true;
  int16_t code = 0;
};
extern IsamStatusRecord IsamStatus;

// Every status code the engine raises.
enum StatusCode : int16_t {
  kOk = 0,
  kPathNotFound = 9900,             // DOS error 3 creating, opening or erasing
  kTooManyOpenFiles = 9901,         // DOS error 4 creating or opening
  kFileNotFound = 9903,             // DOS error 2 opening or erasing
  kInvalidHandle = 9904,            // DOS error 6
  kInvalidAccess = 9908,            // DOS error 12 opening
  kTooFewPageFrames = 10000,        // IsamInit: fewer than 8 frames
  kRecordAddRolledBack = 10001,
  kRecordDeleteRolledBack = 10002,
  kIndexAddRolledBack = 10003,
  kIndexDeleteRolledBack = 10004,
  kDatabaseNotUsable = 10010,       // modification flag set, or index file unopenable
  kRecordLengthTooSmall = 10020,
  kNoMemoryForDescriptors = 10030,
  kNoMemoryForRecordBuffer = 10040,
  kKeyCountOutOfRange = 10050,
  kKeyLengthOutOfRange = 10055,
  kTooManyKeysInHeader = 10060,
  kDatabaseReadOnly = 10065,
  kShortRead = 10070,
  kShortWrite = 10075,
  kDatabaseNotOpen = 10080,
  kNoMemoryForCreate = 10090,
  kNoMemoryForOpen = 10100,
  kDriveNotReady = 10110,
  kPageLengthNotWhole = 10120,
  kDerivedKeyLengthOutOfRange = 10121,
  kKeyTooLong = 10125,
  kRecordNumberZero = 10130,
  kRecordNumberOutOfRange = 10135,
  kOtherFailure = 10140,
  kFlushImpossible = 10150,
  kCloseFailed = 10160,
  kKeyNumberOutOfRange = 10164,
  kChainCorrupt = 10170,
  kRollbackFailed = 10180,
  kKeyNotFound = 10200,
  kNoKeyAtOrAfter = 10210,
  kEntryNotFound = 10220,
  kDuplicateKey = 10230,
  kNoNextKey = 10250,
  kStationNumberZero = 10306,       // multi-user open: no station number 1..stations
  kNetworkStartFailed = 10310,
  kNetworkExitFailed = 10315,
  kCloseUnlockFailed = 10322,
  kExclusiveLockNotObtained = 10330,
  kReadLockNotObtained = 10332,
  kLockReleaseFailed = 10340,
  kAutoLockReleaseFailed = 10341,
  kOpenLockReleaseFailed = 10342,
  kOpenLockNotObtained = 10355,
  kNoMemoryForNetState = 10356,
  kPassingFailure = 10397,          // 10140 on a read-only or multi-user database
  kExclusiveLockRequired = 10398,
  kAutoLockFailed = 10399,
  kRollbackReadOnly = 10430,
  kReadOnlyNeedsDia = 10440,
  kNotAnOpenDatabase = 10445,
  kCallInProgress = 10446,
  kAlreadyInitialised = 10450,
  kNotInitialised = 10455,
};

// ok true, code 0, both critical-error flags cleared.
void ResetStatus();
// ok false together with the code.
void SetFailure(int16_t code);

// The critical-error flags, cleared by ResetStatus. The drive-not-ready flag
// is raised by the file layer when the system reports an unreachable drive;
// the lock-conflict flag belongs to the multi-user layer.
extern bool driveNotReadyPending;
extern bool lockConflictPending;

// Run right after each system call: a pending critical error ends the
// operation with 10110 (drive not ready) or 10140 (lock conflict); true then.
bool CheckCriticalError();

// 0 success, 1 not found / end of key, 2 passing condition (retry),
// 3 failed and rolled back, 4 failure.
int IsamErrorClass();

}  // namespace isam
