// Two Dovetals on one demo host: while the first sits at the area list,
// every later start on that host, whatever the spelling of its home
// directory and --undo too, is refused on the normal terminal with the
// first one's pid and machine, and changes no byte and no modification time
// in the host's directory. Once the first has ended, by ESC or by SIGKILL, a
// new start gets the host.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "e2e/demo_host.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

constexpr int kHostInUseExitCode = 75;

struct FileState {
  std::vector<uint8_t> bytes;
  int64_t modifiedNs;
  bool operator==(const FileState&) const = default;
};

int64_t ModifiedNs(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return -1;
  return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

// Every entry of the directory with its bytes and modification time, and
// the directory's own time under ".".
std::map<std::string, FileState> DirectoryState(const std::string& dir) {
  std::map<std::string, FileState> state{{".", {{}, ModifiedNs(dir)}}};
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string path = entry.path().string();
    state[entry.path().filename().string()] = {
        entry.is_regular_file() ? support::ReadFileBytes(path) : std::vector<uint8_t>{}, ModifiedNs(path)};
  }
  return state;
}

std::string MachineName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// Wide enough that the refusal is not wrapped.
support::TmuxOptions Wide(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  support::TmuxOptions options;
  options.columns = 200;
  options.environment = environment;
  return options;
}

struct DemoHost {
  support::TempDir parent, work;
  std::string home = parent.path + "host/";
  support::TmuxOptions options = Wide({{"DOVETAL_LOG", work.path}});
};

// Starts Dovetal on the host and waits for the area list; "" when it came.
std::string StartAtAreaList(support::TmuxTerminal& terminal, const DemoHost& host) {
  if (!support::StartInTmux(terminal, {DOVETAL_BINARY, host.home}, host.work.path, host.options))
    return "tmux did not start";
  if (!support::WaitForText(terminal, " 1. ")) return "no area list: " + support::CapturePane(terminal);
  return "";
}

TEST(OneDovetalPerHost, ASecondStartIsRefusedWithTheFirstsPidAndChangesNothingUntilTheFirstEnds) {
  DemoHost host;
  ASSERT_TRUE(e2e_test::MakeDemoHost(host.home));
  support::TmuxTerminal first;
  ASSERT_EQ(StartAtAreaList(first, host), "");
  const int firstPid = support::ProgramPid(first);
  ASSERT_GT(firstPid, 0);
  const std::map<std::string, FileState> before = DirectoryState(host.home);
  ASSERT_TRUE(before.count("DOVETAL.LCK")) << "the first start made no lock file";

  const std::string absolute = host.home;
  const std::string withoutSlash = absolute.substr(0, absolute.size() - 1);
  struct Spelling {
    const char* what;
    std::vector<std::string> arguments;
    std::string workDir;
    std::vector<std::pair<std::string, std::string>> environment;
  } spellings[] = {
      {"absolute", {absolute}, host.work.path, {}},
      {"absolute without the slash", {withoutSlash}, host.work.path, {}},
      {"\".\" in the home directory", {"."}, host.home, {}},
      {"\"host\" from its parent", {"host"}, host.parent.path, {}},
      {"\"host/\" from its parent", {"host/"}, host.parent.path, {}},
      {"through WCHOME", {}, host.work.path, {{"WCHOME", withoutSlash}}},
      {"--undo", {"--undo", absolute}, host.work.path, {}},
      {"--undo with \".\"", {"--undo", "."}, host.home, {}},
  };
  for (const Spelling& spelling : spellings) {
    SCOPED_TRACE(spelling.what);
    std::vector<std::string> argv{DOVETAL_BINARY};
    argv.insert(argv.end(), spelling.arguments.begin(), spelling.arguments.end());
    support::TmuxTerminal second;
    ASSERT_TRUE(support::StartInTmux(second, argv, spelling.workDir, Wide(spelling.environment)));
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(second, exitCode)) << support::CapturePane(second);
    EXPECT_EQ(exitCode, kHostInUseExitCode);
    const std::string screen = support::CapturePane(second);
    EXPECT_NE(screen.find("Another Dovetal is working on the host in "), std::string::npos) << screen;
    EXPECT_NE(screen.find("(process " + std::to_string(firstPid) + " on machine " + MachineName() + ")."),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Nothing was read or written."), std::string::npos) << screen;
    EXPECT_TRUE(DirectoryState(host.home) == before) << "the refused start changed the host's directory";
    EXPECT_FALSE(support::PathExists(spelling.workDir + "DOVETAL.ERR"));
  }
  // The first one still works on the host as it was.
  EXPECT_NE(support::CapturePane(first).find(" 1. "), std::string::npos);

  // Killed, it lets the host go: the next start gets it, and once that one
  // has quit so does the one after.
  ASSERT_EQ(kill(firstPid, SIGKILL), 0);
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(first, exitCode));
  EXPECT_EQ(exitCode, 128 + SIGKILL);
  for (const char* after : {"the first was killed", "the second quit"}) {
    SCOPED_TRACE(after);
    support::TmuxTerminal next;
    ASSERT_EQ(StartAtAreaList(next, host), "");
    support::SendKeys(next, {"Escape"});
    ASSERT_TRUE(support::WaitForExit(next, exitCode));
    EXPECT_EQ(exitCode, 0) << support::CapturePane(next);
  }
}

}  // namespace
