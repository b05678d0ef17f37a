#include "host/keep_ownership.h"

#include "platform/error_report.h"
#include "platform/failures.h"
#include "platform/file_ownership.h"

namespace host {

namespace {

platform::FileOwnership OwnershipOf(const RecordFile& file) {
  platform::FileOwnership ownership;
  if (int error = platform::OsGetOwnership(file.handle, ownership))
    platform::RaiseFault(error, "status of", file.hostPath);
  return ownership;
}

}  // namespace

void KeepOwnership(const RecordFile& current, const RecordFile& replacement, const std::string& shownPath) {
  GiveOwnership(replacement, OwnershipOf(current), shownPath);
}

void GiveOwnership(const RecordFile& replacement, const platform::FileOwnership& wanted, const std::string& shownPath) {
  const platform::FileOwnership created = OwnershipOf(replacement);
  if (wanted.owner != created.owner || wanted.group != created.group) {
    if (platform::OsSetOwner(replacement.handle, wanted.owner, wanted.group) != 0 && wanted.group != created.group)
      platform::OsSetOwner(replacement.handle, platform::kUnchangedId, wanted.group);  // the group alone may be allowed
    const platform::FileOwnership now = OwnershipOf(replacement);
    if (now.owner != wanted.owner || now.group != wanted.group)
      platform::ReportError("Error keeping owner and group of: " + shownPath, false);
  }
  // After the owner: changing it may clear the set-user-id and set-group-id bits.
  if (int error = platform::OsSetMode(replacement.handle, wanted.mode))
    platform::RaiseFault(error, "setting the mode of", replacement.hostPath);
}

}  // namespace host
