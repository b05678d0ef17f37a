// Host files the program cannot use at start-up, in a real terminal: a file
// that cannot be opened gives the fatal report naming it and exit code 0; a
// file shorter than one record, or FILEAREA.DAT ending in a partial record,
// gives the fault box and the fault number as exit code. Either way every
// host file is left as it was. A file of a run that is not a regular file
// stops the run with a fatal report before it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "e2e/demo_host.h"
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

// A named pipe, or a link to a device, among the files a run copies and
// writes: F10 does not hang in an open or copy without end, but stops with
// the fatal report naming the file, before anything is written. One of the
// file database's files is met when it is opened at start-up, before
// anything could be created over it.
TEST(EndToEnd, ARunsFileThatIsNotARegularFileStopsTheRunBeforeItWrites) {
  const struct {
    const char* name;
    const char* device;  // the link's target; nullptr for a named pipe
    const char* kind;
    bool atStartUp;
  } cases[] = {
      {"CONFDESC.DVT", nullptr, "a named pipe", false},
      {"FILEAREA.DVT", "/dev/zero", "a symbolic link to /dev/zero, which is a character device", false},
      {"SECLEVEL.DAT", "/dev/null", "a symbolic link to /dev/null, which is a character device", false},
      {"ALLFILES.IX", nullptr, "a named pipe", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir parent;
    support::TempDir work;
    const std::string home = parent.path + "host/";
    ASSERT_TRUE(e2e_test::MakeDemoHost(home));
    const std::string special = home + c.name;
    std::filesystem::remove(special);
    if (c.device) {
      std::filesystem::create_symlink(c.device, special);
    } else {
      ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
    }
    const auto before = support::HostFilesIn(home);

    support::TmuxTerminal terminal;
    support::TmuxOptions options;
    options.environment = {{"DOVETAL_LOG", work.path}};
    ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home}, work.path, options));
    if (!c.atStartUp) {
      ASSERT_TRUE(support::WaitForText(terminal, " 1. ")) << support::CapturePane(terminal);
      support::SendKeys(terminal, {"M-d"});
      ASSERT_TRUE(support::WaitForText(terminal, "(*D)"));
      support::SendKeys(terminal, {"F10"});
    }
    ASSERT_TRUE(support::WaitForText(terminal, "Reason: it is not a regular file")) << support::CapturePane(terminal);
    support::SendKeys(terminal, {"Space"});
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
    EXPECT_EQ(exitCode, 0);

    const std::vector<uint8_t> log = support::ReadFileBytes(work.path + "DOVETAL.ERR");
    EXPECT_NE(std::string(log.begin(), log.end()).find("\r\n" + special + " is not a regular file\r\nReason: it is not a regular file but " +
                                                            c.kind + "\r\n"),
              std::string::npos)
        << std::string(log.begin(), log.end());
    EXPECT_EQ(support::HostFilesIn(home), before) << "a file was written";
    EXPECT_EQ(std::filesystem::symlink_status(special).type(),
              c.device ? std::filesystem::file_type::symlink : std::filesystem::file_type::fifo);
    EXPECT_FALSE(support::PathExists(home + "DOVETAL.RUN"));
    EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.LOG"));
  }
}

}  // namespace
