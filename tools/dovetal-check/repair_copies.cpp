#include "repair_copies.h"

#include <sys/stat.h>

#include "isam/engine.h"
#include "platform/dos_error.h"
#include "platform/file_ownership.h"
#include "platform/host_path.h"
#include "platform/os_copy.h"
#include "platform/os_directory.h"
#include "platform/os_file.h"

namespace {

constexpr const char* kCopying = "copying\n";
constexpr const char* kCopied = "copied\n";

bool Exists(const std::string& hostPath) {
  platform::NativePath native = platform::ResolveHostPath(hostPath);
  struct stat status {};
  return native.resolved && lstat(native.path.c_str(), &status) == 0;
}

int64_t SizeOf(const std::string& hostPath) {
  platform::NativePath native = platform::ResolveHostPath(hostPath);
  struct stat status {};
  return native.resolved && stat(native.path.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_size) : 0;
}

std::string DosText(int fault) { return "DOS error " + std::to_string(fault); }

// The note's text; "none" when there is no note.
constexpr const char* kNoNote = "none";

std::string ReadNote(const std::string& note) {
  int handle = -1;
  if (!Exists(note)) return kNoNote;
  if (platform::OsOpen(note, true, handle) != 0) return "";
  char text[16] = {};
  size_t got = 0;
  platform::OsRead(handle, 0, text, sizeof text - 1, got);
  platform::OsClose(handle);
  return std::string(text, got);
}

// The note's text, forced to disk with its directory entry. It is made new
// beside the note (never through a link or over anything but a plain file
// an earlier repair left) and renamed over it, so the note always holds a
// whole text and nothing at its name can steer the write.
std::string WriteNote(const std::string& note, const char* text, const std::string& directory) {
  const std::string newNote = note + ".new";
  int handle = -1;
  int fault = platform::OsRemoveLeftover(newNote);
  if (fault == 0) fault = platform::OsCreateNew(newNote, 0600, handle);
  if (fault != 0) return "cannot write " + newNote + ": " + DosText(fault);
  size_t written = 0;
  const std::string line = text;
  fault = platform::OsWrite(handle, 0, line.data(), line.size(), written);
  if (fault == 0) fault = platform::OsCommit(handle);
  platform::OsClose(handle);
  if (fault == 0) fault = platform::OsRename(newNote, note);
  if (fault == 0) fault = platform::OsCommitDirectory(directory);
  return fault == 0 ? "" : "cannot write " + note + ": " + DosText(fault);
}

// The copy is given the owner, group and permission bits of the file it
// copies, so that putting it back leaves the database as the host's nodes
// can open it: root sets all three; another user keeps the group where it
// belongs to it. The mode comes last (a new owner may clear set-id bits).
int GiveOwnershipOf(int fromHandle, int toHandle, std::string& unkept) {
  platform::FileOwnership wanted, created;
  if (int fault = platform::OsGetOwnership(fromHandle, wanted)) return fault;
  if (int fault = platform::OsGetOwnership(toHandle, created)) return fault;
  if (wanted.owner != created.owner || wanted.group != created.group) {
    if (platform::OsSetOwner(toHandle, wanted.owner, wanted.group) != 0 && wanted.group != created.group)
      platform::OsSetOwner(toHandle, platform::kUnchangedId, wanted.group);
    if (int fault = platform::OsGetOwnership(toHandle, created)) return fault;
    if (created.owner != wanted.owner || created.group != wanted.group)
      unkept = "owner " + std::to_string(created.owner) + " and group " + std::to_string(created.group) +
               " (the file's are " + std::to_string(wanted.owner) + " and " + std::to_string(wanted.group) + ")";
  }
  return platform::OsSetMode(toHandle, wanted.mode);
}

// A new file `to` with the bytes of `from`, forced to disk. Made readable by
// this user alone until it has the owner and mode of `from`.
std::string CopyToNewFile(const std::string& from, const std::string& to, std::string& unkept) {
  int fromHandle = -1, toHandle = -1;
  if (int fault = platform::OsOpen(from, true, fromHandle)) return "cannot read " + from + ": " + DosText(fault);
  int fault = platform::OsCreateNew(to, 0600, toHandle);
  int64_t copied = 0;
  bool noRoom = false;
  if (fault == 0) {
    fault = platform::OsCopyFileData(fromHandle, toHandle, copied, noRoom, nullptr);
    if (fault == 0 && !noRoom) fault = GiveOwnershipOf(fromHandle, toHandle, unkept);
    if (fault == 0 && !noRoom) fault = platform::OsCommit(toHandle);
    platform::OsClose(toHandle);
  }
  platform::OsClose(fromHandle);
  if (noRoom) return "no room on the disk for " + to;
  return fault == 0 ? "" : "cannot copy " + from + " to " + to + ": " + DosText(fault);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void KeepEarlierCopies(RepairCopies& copies) {
  copies.earlierKept = true;
  for (size_t i = 0; i < 3; ++i) copies.present[i] = Exists(copies.copies[i]);
}

RepairCopies RepairCopiesOf(const std::string& base) {
  RepairCopies copies;
  copies.files = isam::DatabaseFileNames(base);
  for (size_t i = 0; i < 3; ++i) copies.copies[i] = copies.files[i] + ".before-repair";
  copies.note = base + ".repair-running";
  return copies;
}

std::string SaveRepairCopies(RepairCopies& copies) {
  const std::string directory = DirectoryOf(copies.note);
  const std::string note = ReadNote(copies.note);
  if (note == kCopied) {
    KeepEarlierCopies(copies);
    return "";
  }
  if (note == kNoNote) {
    for (const std::string& copy : copies.copies)
      if (Exists(copy))
        return "a copy from an earlier repair is there, " + copy + ": put it back or move it away first";
  }
  // Any other note ("copying", or one cut short while it was written): the
  // copies of a repair that stopped before its first write, of the database
  // as it still is; they are made again.
  for (const std::string& copy : copies.copies) platform::OsErase(copy);
  int64_t needed = 0;
  for (size_t i = 0; i < 3; ++i) {
    copies.present[i] = Exists(copies.files[i]);
    if (copies.present[i]) needed += SizeOf(copies.files[i]);
  }
  int64_t room = 0;
  if (int fault = platform::OsFreeSpace(directory, room)) return "cannot learn the free space in " + directory + ": " + DosText(fault);
  if (room < needed)
    return "the copies need " + std::to_string(needed) + " bytes, " + directory + " has " + std::to_string(room) + " free";
  if (std::string why = WriteNote(copies.note, kCopying, directory); !why.empty()) return why;
  for (size_t i = 0; i < 3; ++i)
    if (copies.present[i]) {
      std::string unkept;
      if (std::string why = CopyToNewFile(copies.files[i], copies.copies[i], unkept); !why.empty()) return why;
      if (!unkept.empty()) copies.unkeptOwnership.push_back(copies.copies[i] + " has " + unkept);
    }
  if (int fault = platform::OsCommitDirectory(directory)) return "cannot force " + directory + " to disk: " + DosText(fault);
  return WriteNote(copies.note, kCopied, directory);
}

bool EarlierRepairStopped(const RepairCopies& copies) { return ReadNote(copies.note) == kCopied; }

std::string PutCopiesBack(const RepairCopies& copies) {
  for (size_t i = 0; i < 3; ++i) {
    if (!Exists(copies.copies[i])) continue;
    int fromHandle = -1, toHandle = -1;
    if (int fault = platform::OsOpen(copies.copies[i], true, fromHandle))
      return "cannot read " + copies.copies[i] + ": " + DosText(fault);
    int fault = platform::OsOpenNoLink(copies.files[i], toHandle);
    if (fault == platform::kDosFileNotFound) fault = platform::OsCreateNew(copies.files[i], 0600, toHandle);
    int64_t copied = 0;
    bool noRoom = false;
    if (fault == 0) {
      fault = platform::OsTruncate(toHandle, 0);
      if (fault == 0) fault = platform::OsCopyFileData(fromHandle, toHandle, copied, noRoom, nullptr);
      if (fault == 0 && !noRoom) fault = platform::OsCommit(toHandle);
      platform::OsClose(toHandle);
    }
    platform::OsClose(fromHandle);
    if (noRoom) return "no room on the disk to put back " + copies.copies[i];
    if (fault != 0) return "cannot put " + copies.copies[i] + " back: " + DosText(fault);
  }
  return "";
}

void EndRepairNote(const RepairCopies& copies) {
  platform::OsErase(copies.note);
  platform::OsCommitDirectory(DirectoryOf(copies.note));
}

std::vector<std::string> CopiesLines(const RepairCopies& copies) {
  std::vector<std::string> lines;
  std::string list, back;
  for (size_t i = 0; i < 3; ++i) {
    if (!copies.present[i]) continue;
    list += (list.empty() ? "" : ", ") + copies.copies[i];
    back += (back.empty() ? "" : "; ") + std::string("mv ") + copies.copies[i] + " " + copies.files[i];
  }
  lines.push_back(std::string(copies.earlierKept ? "the copies an earlier repair made, kept: " : "the database before the repair: ") + list);
  lines.push_back("to put it back: " + back);
  for (const std::string& unkept : copies.unkeptOwnership)
    lines.push_back(unkept + ": after putting it back, give the file its owner and group again");
  return lines;
}
