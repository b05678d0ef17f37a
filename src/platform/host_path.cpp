/*
 * Resolves DOS-style paths against the disk, one component at a time from the left, since each
 * directory's real spelling must be known before the next name can be looked up in it. The other
 * two functions build on that result, one for naming files and one for display.
 */
#include "platform/host_path.h"

#include <dirent.h>
#include <strings.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

#include "platform/environment.h"

namespace platform {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a symbolic link with no target still counts as an existing
  // entry.
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that equals `name` ignoring case, or `name` itself.
std::string MatchComponent(const std::string& directory, const std::string& name) {
  // The directory is either empty or ends in a slash, so the two can simply be joined.
  std::string exact = directory + name;
  if (name == "." || name == ".." || Exists(exact)) return name;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return name;
  std::string match = name;
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      // When several entries differ only in case, the first one the directory yields wins.
      match = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return match;
}

}  // namespace

NativePath ResolveHostPath(std::string_view hostPath) {
  std::string text(hostPath);
  for (char& c : text)
    if (c == '\\') c = '/';

  std::string resolved;
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    std::string mapping = GetEnvironment(std::string("DOVETAL_DRIVE_") + drive);
    if (mapping.empty()) return {false, {}};
    resolved = mapping;
    if (resolved.back() != '/') resolved += '/';
    // The drive and any slashes after it go, so C:\HOST and C:HOST both land under the mapped
    // directory.
    text.erase(0, 2);
    while (!text.empty() && text.front() == '/') text.erase(0, 1);
  } else if (!text.empty() && text.front() == '/') {
    resolved = "/";
    text.erase(0, 1);
  }

  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string component = text.substr(start, end - start);
    if (!component.empty()) {
      resolved += MatchComponent(resolved, component);
      // A slash is added only where the text had one. Empty components are skipped, so HOST//A.DAT
      // becomes HOST/A.DAT and a trailing slash survives.
      if (end < text.size()) resolved += '/';
    }
    start = end + 1;
  }
  return {true, resolved};
}

std::string OnDiskSpelling(std::string_view hostPath) {
  std::string text(hostPath);
  NativePath native = ResolveHostPath(text);
  if (!native.resolved || !Exists(native.path)) return text;
  size_t nameStart = text.find_last_of("/\\:") + 1;  // npos + 1 is 0: the whole text is the name
  // With FILEAREA.DAT on disk, C:\HOST\filearea.dat becomes C:\HOST\FILEAREA.DAT; the directory
  // part keeps the caller's spelling.
  return text.substr(0, nameStart) + native.path.substr(native.path.rfind('/') + 1);
}

std::string ShownPath(std::string_view hostPath) {
  NativePath native = ResolveHostPath(hostPath);
  if (!native.resolved) return std::string(hostPath);
  if (!native.path.empty() && native.path.front() == '/') return native.path;
  char directory[PATH_MAX];
  if (!getcwd(directory, sizeof directory)) return native.path;
  std::string shown = directory;
  if (shown.back() != '/') shown += '/';
  return shown + native.path;
}

}  // namespace platform
