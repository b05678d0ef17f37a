#pragma once
// The host files a processing run would write outside the home directory. A
// copy of a host whose MAKEWILD.DAT still names the live host's database or
// NODEINFO.DAT directory would otherwise have F10 change the live files.
//
// Paths are compared as the system resolves them (the home given as "." or
// through a symbolic link is still the home, and a directory of the home
// reached through a link that leads elsewhere is not).
#include <string>
#include <vector>

namespace runs {

// True when the file `hostPath` does not lie in the home directory or a
// directory below it. A path that cannot be resolved (its directory is not
// there) is judged by its text.
bool OutsideHome(const std::string& hostPath);

// The files of FilesOfARun() for which OutsideHome holds, in that order, each
// as its full resolved path (its shown path when it cannot be resolved).
std::vector<std::string> FilesOutsideHome();

}  // namespace runs
