// Host files the program cannot use at start-up, in a real terminal: a file
// that cannot be opened gives the fatal report naming it and exit code 0; a
// file shorter than one record, or FILEAREA.DAT ending in a partial record,
// gives the fault box and the fault number as exit code. Either way every
// host file is left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "platform/failures.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

using support::FilesIn;

void Truncate(const std::string& path, size_t size) {
  std::vector<uint8_t> bytes = support::ReadFileBytes(path);
  bytes.resize(size);
  support::WriteFileBytes(path, bytes);
}

TEST(EndToEnd, UnusableHostFilesAtStartUp) {
  struct Case {
    const char* what;
    std::function<void(const std::string& home)> spoil;
    std::string shown;  // what the screen shows before the key
    int exitCode;
  } cases[] = {
      {"no NODEINFO.DAT", [](const std::string& home) { std::remove((home + "NODEINFO.DAT").c_str()); },
       "Error opening: ", 0},
      {"short MAKEWILD.DAT", [](const std::string& home) { Truncate(home + "MAKEWILD.DAT", 801); },
       "Code = " + std::to_string(platform::kFaultShortRead), platform::kFaultShortRead},
      {"FILEAREA.DAT ending in a partial record",
       [](const std::string& home) { Truncate(home + "FILEAREA.DAT", 303 * 2 + 31); },
       "Code = " + std::to_string(platform::kFaultPartialRecord), platform::kFaultPartialRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir home;
    support::TempDir work;
    support::WriteHostHome(home.path, {"Uploads", "Games", "Old files"}, 3);
    c.spoil(home.path);
    auto before = FilesIn(home.path);

    support::TmuxTerminal terminal;
    ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path));
    ASSERT_TRUE(support::WaitForText(terminal, c.shown)) << support::CapturePane(terminal);
    if (c.exitCode == 0) {
      EXPECT_TRUE(support::WaitForText(terminal, "Error opening: " + home.path + "NODEINFO.DAT", 1000));
    }
    support::SendKeys(terminal, {"Space"});
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
    EXPECT_EQ(exitCode, c.exitCode);

    auto after = FilesIn(home.path);
    for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name << " changed";
  }
}

}  // namespace
