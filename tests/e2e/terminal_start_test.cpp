// Starting the real program where a terminal is missing or unknown, and how
// it shows a home directory given as Linux text.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

struct Ended {
  std::string output;  // standard output and error
  int exitCode = -1;
};

// Runs the program in `workDir` with no terminal at all: standard input from
// /dev/null, output into a pipe.
Ended RunWithoutTerminal(const std::string& workDir, const std::string& arguments) {
  const std::string command = "cd '" + workDir + "' && env -u WCHOME '" + DOVETAL_BINARY + "' " + arguments +
                              " </dev/null 2>&1";
  Ended ended;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return ended;
  char buffer[4096];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ended.output.append(buffer, count);
  const int status = pclose(pipe);
  ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ended;
}

TEST(TerminalStart, WithoutAHomeDirectoryNoTerminalIsNeeded) {
  support::TempDir work, home;
  Ended closing = RunWithoutTerminal(work.path, "");
  EXPECT_EQ(closing.exitCode, 0);
  EXPECT_EQ(closing.output, "Thanks for using Dovetal v1.07!\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));

  // With one, the program needs its terminal and starts nothing.
  Ended refused = RunWithoutTerminal(work.path, "'" + home.path + "'");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.output, "Dovetal runs in a terminal: its standard input and output must be a terminal.\n");
}

TEST(TerminalStart, AnUnknownTerminalTypeIsNamed) {
  struct Case {
    std::string type;
    std::string message;
  } cases[] = {
      {"no-such-terminal", "Dovetal cannot start: the terminal type \"no-such-terminal\" (TERM) is unknown."},
      {"", "Dovetal cannot start: the terminal type is unknown (TERM is not set)."},
  };
  for (const Case& c : cases) {
    support::TempDir work, home;
    support::TmuxTerminal terminal;
    support::TmuxOptions options;
    options.environment = {{"TERM", c.type}};
    ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path, options));
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(support::CapturePane(terminal), c.message);
  }
}

// The home directory holds no host files, so the first one read is reported
// with the directory in it: its characters, not its UTF-8 bytes as glyphs.
TEST(TerminalStart, AHomeDirectoryInUtf8IsShownAsItsCharacters) {
  struct Case {
    std::string directory;
    std::string shown;
  } cases[] = {
      {"h\u00F6", "h\u00F6"},   // in code page 437
      {"h\u20AC", "h?"},        // not in code page 437
  };
  for (const Case& c : cases) {
    support::TempDir work, parent;
    const std::string home = parent.path + c.directory + "/";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    support::TmuxTerminal terminal;
    ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home}, work.path));
    EXPECT_TRUE(support::WaitForText(terminal, "Error opening: " + parent.path + c.shown + "/MAKEWILD.DAT"))
        << support::CapturePane(terminal);
    support::SendKeys(terminal, {"Space"});
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
    EXPECT_EQ(exitCode, 0);
  }
}

}  // namespace
