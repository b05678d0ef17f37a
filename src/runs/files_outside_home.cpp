#include "runs/files_outside_home.h"

#include "host/program_values.h"
#include "platform/host_path.h"
#include "runs/run_files.h"

namespace runs {

namespace {

// The resolved home directory, ending in '/': the directory of a file in it
// (the file need not exist).
std::string CanonicalHome() {
  const std::string file = CanonicalPath(host::programValues.homeDir + "FILEAREA.DAT");
  return file.empty() ? file : file.substr(0, file.rfind('/') + 1);
}

bool Within(const std::string& path, const std::string& directory) {
  return !directory.empty() && path.starts_with(directory);
}

bool Outside(const std::string& hostPath, const std::string& canonical, const std::string& home) {
  if (!canonical.empty() && !home.empty()) return !Within(canonical, home);
  return !Within(platform::ShownPath(hostPath), platform::ShownPath(host::programValues.homeDir));
}

}  // namespace

bool OutsideHome(const std::string& hostPath) { return Outside(hostPath, CanonicalPath(hostPath), CanonicalHome()); }

std::vector<std::string> FilesOutsideHome() {
  const std::string home = CanonicalHome();
  std::vector<std::string> outside;
  for (const RunFile& file : FilesOfARun()) {
    const std::string canonical = CanonicalPath(file.path);
    if (Outside(file.path, canonical, home)) outside.push_back(canonical.empty() ? platform::ShownPath(file.path) : canonical);
  }
  return outside;
}

}  // namespace runs
