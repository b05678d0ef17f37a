#include "startup/startup_hosts.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "host/host_records.h"
#include "platform/counted_string.h"
#include "platform/little_endian.h"
#include "startup/pty_screen.h"

namespace bench {

namespace {

using Bytes = std::vector<uint8_t>;

bool RunTool(const std::string& tool, const std::string& argument) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    execl(tool.c_str(), tool.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// What the host's FILEAREA.DAT holds: its count, and the list's first entry.
bool Describe(StartupHost& host, std::string& problem) {
  const Bytes areas = ReadBytes(host.home + "FILEAREA.DAT");
  if (areas.size() < host::kFileAreaRecordSize) {
    problem = host.home + "FILEAREA.DAT holds no area";
    return false;
  }
  host.areas = static_cast<long>(areas.size() / host::kFileAreaRecordSize);
  const std::string firstName = platform::ReadCountedString(std::span(areas).first(host::kFileAreaRecordSize),
                                                            host::kFileAreaNameOffset, host::kFileAreaNameMaxLength);
  host.listText = PtyScreenText("1. " + firstName);
  return true;
}

// Names of many lengths, most longer than a short string holds in place.
std::string LargeHostAreaName(long number) {
  const std::string name = "Area " + std::to_string(number) + " of the large host";
  return name.substr(0, static_cast<size_t>(10 + number % 21));
}

}  // namespace

bool MakeDemoHost(const std::string& demoTool, const std::string& home, StartupHost& host, std::string& problem) {
  host = StartupHost{};
  host.home = home;
  if (!RunTool(demoTool, home)) {
    problem = demoTool + " could not write " + home;
    return false;
  }
  return Describe(host, problem);
}

bool MakeLargeHost(const std::string& demoTool, const std::string& home, long areas, StartupHost& host,
                   std::string& problem) {
  if (!MakeDemoHost(demoTool, home, host, problem)) return false;
  // Every record is a demo record with a name of its own, so the rest of each
  // definition is what a host would hold.
  const Bytes demoAreas = ReadBytes(home + "FILEAREA.DAT");
  Bytes fileAreas;
  fileAreas.reserve(static_cast<size_t>(areas) * host::kFileAreaRecordSize);
  for (long number = 1; number <= areas; ++number) {
    const size_t from = static_cast<size_t>(number - 1) % (demoAreas.size() / host::kFileAreaRecordSize) *
                        host::kFileAreaRecordSize;
    Bytes record(demoAreas.begin() + static_cast<long>(from),
                 demoAreas.begin() + static_cast<long>(from + host::kFileAreaRecordSize));
    platform::WriteCountedString(record, host::kFileAreaNameOffset, LargeHostAreaName(number),
                                 host::kFileAreaNameMaxLength);
    fileAreas.insert(fileAreas.end(), record.begin(), record.end());
  }
  Bytes makewild = ReadBytes(home + "MAKEWILD.DAT");
  if (makewild.size() < host::kMakewildRecordSize) {
    problem = home + "MAKEWILD.DAT is short";
    return false;
  }
  platform::WriteU16(makewild.data() + host::kMakewildAreaCountOffset, static_cast<uint16_t>(areas));
  if (!WriteBytes(home + "FILEAREA.DAT", fileAreas) || !WriteBytes(home + "MAKEWILD.DAT", makewild)) {
    problem = "cannot write the large host in " + home;
    return false;
  }
  return Describe(host, problem);
}

}  // namespace bench
