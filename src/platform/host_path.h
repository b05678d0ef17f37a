#pragma once
// Host paths: the DOS-style text the program builds ("C:\HOST\FILEAREA.DAT",
// a directory from MAKEWILD.DAT + "NODEINFO.DAT") turned into a Linux path at
// the system call.
//
//  - `\` becomes `/`.
//  - A leading drive "X:" becomes the directory named by DOVETAL_DRIVE_X (X the
//    upper-case letter); a drive without a mapping is "path not found".
//  - Each component is matched case-insensitively against the entries that
//    exist when there is no exact match, since host file names are not
//    case-sensitive. A component that matches nothing keeps its spelling, so a
//    new file gets the name as written.
#include <string>
#include <string_view>

namespace platform {

struct NativePath {
  bool resolved;     // false: the drive letter has no DOVETAL_DRIVE_X mapping
  std::string path;  // the Linux path when resolved
};

NativePath ResolveHostPath(std::string_view hostPath);

// `hostPath` with its last component spelled as the entry on disk that it
// names (found without regard to case), so a file that is replaced keeps its
// name as the host's nodes know it; unchanged when there is no such entry.
std::string OnDiskSpelling(std::string_view hostPath);

// The path as the operator should read it: the Linux path it resolves to,
// made absolute against the current directory; the host's text itself when
// its drive has no mapping.
std::string ShownPath(std::string_view hostPath);

}  // namespace platform
