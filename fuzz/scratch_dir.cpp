#include "scratch_dir.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzz {

namespace {

void RemoveScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDir(), ignored);
}

std::string MakeScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/dovetal-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  // A file that would grow past the limit fails to grow, as on a full disk.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kLargestScratchFile)) {
    limit.rlim_cur = kLargestScratchFile;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  return pattern + "/";
}

}  // namespace

// The removal is registered once the name is made, so that it runs before
// the name is destroyed at the end.
const std::string& ScratchDir() {
  static const std::string dir = MakeScratchDir();
  static const bool removedAtExit = std::atexit(RemoveScratchDir) == 0;
  (void)removedAtExit;
  return dir;
}

void WriteScratchFile(const std::string& name, std::span<const uint8_t> bytes) {
  std::ofstream out(ScratchDir() + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void RemoveScratchFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(ScratchDir() + name, ignored);
}

}  // namespace fuzz
