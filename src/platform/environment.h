#pragma once
// The process environment as the program sees it.
#include <string>
#include <string_view>

namespace platform {

// The value of an environment variable; empty when unset.
std::string GetEnvironment(const std::string& name);

// True for an existing host path that is a file, not a directory.
bool FileExists(std::string_view hostPath);
bool DirectoryExists(std::string_view hostPath);
// Something other than a regular file or a directory is at `hostPath` (a
// named pipe, a device, a socket; a symbolic link is followed): what every
// open refuses with kDosNotRegularFile. Looked at without opening it.
bool SpecialFileExists(std::string_view hostPath);
// True when anything at all stands at `hostPath`, looked at without following
// a symbolic link: a link that leads nowhere counts.
bool PathEntryExists(std::string_view hostPath);

// True when this process could append to the file at `hostPath`, or, when
// there is no such file, create it in its directory.
bool CanWriteFile(std::string_view hostPath);

// The directory `hostPath` belongs to this process's effective user and no
// one else may add, remove or rename entries in it: no group or other write
// bit. A file the program makes there cannot be put in place by another user.
bool DirectoryOnlyOwnUserWrites(std::string_view hostPath);

// The directory of the program's own executable, ending in '/'.
std::string OwnDirectory();

}  // namespace platform
