#include "pending_journal.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "isam/engine.h"
#include "platform/dos_error.h"
#include "platform/failure_reason.h"
#include "platform/host_path.h"
#include "platform/os_copy.h"
#include "platform/os_file.h"
#include "platform/little_endian.h"

namespace {

namespace fs = std::filesystem;


// The file's bytes into a new file `to`, as the program copies the files of
// a run (a file on a network volume's mount is read from the server, never
// from the kernel's cache); empty, or why it failed.
std::string CopyWhole(const std::string& from, const std::string& to) {
  int fromHandle = -1, toHandle = -1;
  if (int fault = platform::OsOpen(from, true, fromHandle))
    return fault == platform::kDosNotRegularFile ? platform::NotRegularFileText(from) : "DOS error " + std::to_string(fault);
  int fault = platform::OsCreateNew(to, 0600, toHandle);
  int64_t copied = 0;
  bool noRoom = false;
  if (fault == 0) {
    fault = platform::OsCopyFileData(fromHandle, toHandle, copied, noRoom, nullptr);
    platform::OsClose(toHandle);
  }
  platform::OsClose(fromHandle);
  if (fault != 0) return "DOS error " + std::to_string(fault);
  return noRoom ? "no room on the disk" : "";
}

}  // namespace

// The dialog area of shared use has the word 2000 behind the placeholder.
bool HoldsDialogArea(const std::string& path) {
  // A file shorter than three bytes fails the read and so does not count as a dialog area. The
  // word is read at offset 1, behind the placeholder byte.
  std::ifstream in(path, std::ios::binary);
  uint8_t head[3] = {};
  return in.read(reinterpret_cast<char*>(head), 3) && platform::ReadU16(head + 1) == isam::kDialogMark;
}

DiaContent ReadDiaContent(const std::string& base) {
  platform::NativePath dia = platform::ResolveHostPath(isam::DatabaseFileNames(base)[2]);
  std::error_code error;
  uintmax_t size = dia.resolved ? fs::file_size(dia.path, error) : 0;
  if (error || size <= 1) return DiaContent::nothing;
  return HoldsDialogArea(dia.path) ? DiaContent::dialogArea : DiaContent::journal;
}

PendingJournal PlayBackInACopy(const std::string& base) {
  PendingJournal pending;
  const std::array<std::string, 3> files = isam::DatabaseFileNames(base);
  platform::NativePath dia = platform::ResolveHostPath(files[2]);
  std::error_code error;
  uintmax_t size = dia.resolved ? fs::file_size(dia.path, error) : 0;
  if (error || size <= 1) return pending;
  pending.found = true;
  pending.note = files[2] + (HoldsDialogArea(dia.path) ? " holds the dialog area of shared use, nothing to play back"
                                                       : " holds a journal of " + std::to_string(size - 1) +
                                                             " bytes that has not been played back");

  std::string dir = (fs::temp_directory_path(error) / "dovetal-check-XXXXXX").string();
  if (error || mkdtemp(dir.data()) == nullptr) {
    pending.failure = "no temporary directory for a copy";
    return pending;
  }
  pending.copyDir = dir;
  const char* copyNames[] = {"DB.DAT", "DB.IX", "DB.DIA"};
  for (int i = 0; i < 3; ++i) {
    platform::NativePath from = platform::ResolveHostPath(files[i]);
    if (!from.resolved || !fs::exists(from.path, error)) continue;  // the open names what is missing
    if (std::string why = CopyWhole(files[i], dir + "/" + copyNames[i]); !why.empty()) {
      pending.failure = "cannot copy " + files[i] + " to " + dir + ": " + why;
      return pending;
    }
  }
  isam::IsamFile* copy = nullptr;
  std::string copyBase = dir + "/DB";
  isam::IsamOpen(copy, copyBase, false, false, true, false);
  if (!isam::IsamStatus.ok) {
    int code = isam::IsamStatus.code;
    pending.failure = "the copy does not open: " + isam::OpenFailureWords(code) + " (status " + std::to_string(code) + ")";
    return pending;
  }
  isam::IsamClose(copy);
  if (!isam::IsamStatus.ok) {
    pending.failure = "the copy does not close (status " + std::to_string(isam::IsamStatus.code) + ")";
    return pending;
  }
  pending.copyBase = copyBase;
  return pending;
}

void RemovePlayedBackCopy(const PendingJournal& pending) {
  if (pending.copyDir.empty()) return;
  std::error_code ignored;
  fs::remove_all(pending.copyDir, ignored);
}
