#include "isam/format/status_words.h"

#include "isam/format/status.h"

namespace isam {

std::string OpenFailureWords(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "no such directory";
    case kTooManyOpenFiles: return "too many open files";
    case kInvalidAccess: return "invalid access mode";
    case kDriveNotReady: return "the drive or network share is not reachable";
    case kDatabaseNotUsable:
      return "the data file is marked as being changed by an open that never finished, or the index file cannot be "
             "opened";
    case kTooManyKeysInHeader: return "the data file's header names more than 10 keys";
    case kPageLengthNotWhole:
    case kDerivedKeyLengthOutOfRange: return "a key header of the index file is damaged";
    case kReadOnlyNeedsDia: return "its DIA file holds a journal that must be played back first";
    case kRollbackFailed: return "its DIA file holds a journal that cannot be played back";
    case kShortRead: return "a file is shorter than its header";
    case kNoMemoryForCreate:
    case kNoMemoryForOpen:
    case kNoMemoryForDescriptors:
    case kNoMemoryForNetState: return "not enough memory";
    case kOpenLockNotObtained: return "another station holds the database locked";
    case kStationNumberZero: return "shared use needs a station number from 1 to 250";
    case kOpenLockReleaseFailed: return "a lock on its DIA file could not be released";
    default: return "the engine refused it (status " + std::to_string(code) + ")";
  }
}

}  // namespace isam
