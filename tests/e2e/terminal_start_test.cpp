// Starting the real program where a terminal is missing, unknown or cannot
// place the cursor, every navigation key on the common terminal types, and
// how it shows a home directory given as Linux text.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "support/host_fixture.h"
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
  EXPECT_EQ(closing.output.rfind("dovetal: no home directory was given", 0), 0u) << closing.output;
  EXPECT_TRUE(closing.output.ends_with("WCHOME.\nThanks for using Dovetal v1.07!\n")) << closing.output;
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
      {"dumb", "Dovetal cannot start: the terminal type \"dumb\" (TERM) cannot place the cursor."},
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

// Every navigation key and F1, F2, F3 and F10, sent as tmux sends them, whatever
// the terminal description holds (vt100 has no PgUp, PgDn, Home, End or F10;
// linux has other F1 to F5). Space tags the highlighted area and moves on,
// so each tag number shows where the highlight was.
struct TerminalKeysTest : ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeysTest, EveryNavigationKeyMovesTheHighlight) {
  support::TempDir home, work;
  std::vector<std::string> names;
  for (int area = 1; area <= 100; ++area) names.push_back("Area " + std::to_string(area));
  support::WriteHostHome(home.path, names);
  support::TmuxTerminal terminal;
  support::TmuxOptions options;
  options.environment = {{"TERM", GetParam()}, {"DOVETAL_LOG", work.path}};
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, home.path}, work.path, options));
  ASSERT_TRUE(support::WaitForText(terminal, "42. Area 42")) << support::CapturePane(terminal);
  struct Step {
    std::vector<std::string> keys;
    std::string shown;
  } steps[] = {
      {{"Right", "Space"}, "( 1)  2. Area 2"},           // on 3 after the tag
      {{"Down", "Space"}, "( 2)  5. Area 5"},            // on 6
      {{"Left", "Left", "Space"}, "( 3)  4. Area 4"},    // on 5
      {{"Up", "Space"}, "( 4)  3. Area 3"},              // on 4
      {{"PageDown", "Space"}, "( 5) 46. Area 46"},       // on 47
      {{"PageUp", "Right", "Space"}, "( 6)  6. Area 6"},  // on 7
      {{"End", "Left", "Space"}, "( 7) 99. Area 99"},    // on 100
      {{"End", "Home", "Space"}, "( 8)  1. Area 1"},     // on 2
      {{"F1"}, " Keys "},
      {{"Escape", "F2"}, " Preview: what F10 will do "},
      // With modifiers: the plain keys.
      {{"Escape", "S-Down", "C-Right", "C-Right", "C-Right", "Space"}, "( 9)  7. Area 7"},
      // F3 before any search asks for a name, on row 25.
      {{"F3", "4", "4"}, "Find area: 44"},
      {{"Enter", "Space"}, "(10) 44. Area 44"},
  };
  for (const Step& step : steps) {
    support::SendKeys(terminal, step.keys);
    ASSERT_TRUE(support::WaitForText(terminal, step.shown)) << step.shown << "\n" << support::CapturePane(terminal);
  }
  // Sequences with no key (a paste's start, a focus report, an unknown
  // function key) are swallowed whole: no ESC, which would ask the exit
  // request's question now, and no characters after it.
  support::SendText(terminal, "\x1b[200~");
  support::SendText(terminal, "\x1b[I");
  support::SendText(terminal, "\x1b[99;5~");
  support::SendKeys(terminal, {"Space"});
  ASSERT_TRUE(support::WaitForText(terminal, "(11) 45. Area 45")) << support::CapturePane(terminal);
  // The preview closed with ESC and nothing else: still in the editor, no
  // quit question. F10 with only tags ends without processing.
  EXPECT_EQ(support::CapturePane(terminal).find("Exit Request"), std::string::npos);
  auto before = support::FilesIn(home.path);
  support::SendKeys(terminal, {"F10"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode)) << support::CapturePane(terminal);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(support::CapturePane(terminal),
            "Nothing to process: no area was moved, deleted or cleared.\nThanks for using Dovetal v1.07!");
  EXPECT_EQ(support::FilesIn(home.path), before);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysTest, ::testing::Values("xterm-256color", "vt100", "linux", "screen"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& character : name)
                             if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
                           return name;
                         });

}  // namespace
