#pragma once
// What the host's nodes rely on to open a file besides its name: its
// permission bits, its owner and its group. A file the program replaces by a
// new one is given these of the file it replaces.
//
// Each operation returns 0 or the DOS error number of the failure (see
// dos_error.h).
#include <cstdint>

namespace platform {

struct FileOwnership {
  uint32_t mode = 0;   // permission bits with set-user-id, set-group-id and sticky (07777)
  uint32_t owner = 0;  // user id
  uint32_t group = 0;  // group id
};

constexpr uint32_t kUnchangedId = static_cast<uint32_t>(-1);

int OsGetOwnership(int handle, FileOwnership& ownership);
// Sets the owner and the group; kUnchangedId leaves one as it is. Only a
// privileged process may give a file to another user; any process may give
// its own file to a group it belongs to.
int OsSetOwner(int handle, uint32_t owner, uint32_t group);
int OsSetMode(int handle, uint32_t mode);

// True when no write permission bit is set: such a file counts as one that
// cannot be opened for writing, even for a process that could open it.
inline bool WithoutWritePermission(const FileOwnership& ownership) { return (ownership.mode & 0222) == 0; }

}  // namespace platform
