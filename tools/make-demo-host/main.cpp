// dovetal-make-demo-host DIR: writes a demo host home directory into DIR
// (created when missing) for trying Dovetal out. It refuses a directory that
// already holds host files, so it never overwrites a real host.
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_areas.h"
#include "demo_host.h"
#include "host/host_config.h"
#include "host/program_identity.h"
#include "platform/command_line.h"
#include "platform/environment.h"
#include "platform/failures.h"

namespace {

constexpr const char* kHostFiles[] = {"FILEAREA.DAT", "MAKEWILD.DAT", "NODEINFO.DAT",
                                     "CONFDESC.DAT", "SECLEVEL.DAT", "ALLFILES.DAT"};

constexpr const char* kUsage =
    "Usage: dovetal-make-demo-host DIR\n"
    "       dovetal-make-demo-host --help | --version\n"
    "\n"
    "Writes a demo host home directory into DIR (created when missing) for trying\n"
    "Dovetal out: file areas, conferences, security levels and a file database\n"
    "of file records over the areas. A directory that already holds host files\n"
    "is refused, so a real host is never overwritten. Then start: dovetal DIR/\n"
    "\n"
    "Exit status: 0 written, 1 refused or failed, 2 usage error.\n"
    "\n"
    "See dovetal-make-demo-host(1).";

int Fail(const std::string& message) {
  std::fprintf(stderr, "dovetal-make-demo-host: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::CommandLine line = platform::ReadCommandLine(argc, argv);
  std::string version = "dovetal-make-demo-host, from " + std::string(host::kProgramTitle);
  if (int answered = platform::AnswerStandardOptions(line, "dovetal-make-demo-host", kUsage, version); answered >= 0)
    return answered;
  if (line.operands.size() != 1)
    return platform::ReportUsageError("dovetal-make-demo-host", kUsage, "name one directory");
  std::error_code error;
  std::filesystem::path dirPath = std::filesystem::absolute(line.operands.front(), error);
  std::string dir = dirPath.lexically_normal().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  // MAKEWILD.DAT names the directory twice, as counted strings of limited width.
  if (dir.size() > host::kMakewildDatabaseDirMaxLength)
    return Fail("the path " + dir + " is too long for MAKEWILD.DAT (at most " +
                std::to_string(host::kMakewildDatabaseDirMaxLength) + " characters)");
  std::filesystem::create_directories(dir, error);
  if (error) return Fail("cannot create " + dir + ": " + error.message());
  for (const char* name : kHostFiles)
    if (platform::FileExists(dir + name)) return Fail(dir + " already holds " + name + "; choose an empty directory");

  size_t fileRecords = 0;
  try {
    fileRecords = demo::WriteDemoHost(dir);
  } catch (const platform::RunTimeFault& fault) {
    return Fail("writing the demo host failed (code " + std::to_string(fault.number) + ", " + fault.where + ")");
  }
  std::printf("Demo host written to %s: %zu file areas, %zu conferences, %zu security levels, %zu file records.\n",
              dir.c_str(), demo::DemoAreas().size(), demo::DemoConferences().size(), demo::DemoLevels().size(),
              fileRecords);
  return 0;
}
