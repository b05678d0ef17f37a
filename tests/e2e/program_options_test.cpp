// The standard options of the three programs: help and version answer on
// standard output and touch nothing; an unknown option is a usage error that
// is never taken for a directory, answered with the short usage. Dovetal's
// own operand cases: a second home directory is a usage error, none at all
// is said before the closing line.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// All three programs run through the same table, so a case added there has to hold for each of
// them.
const char* const kPrograms[] = {DOVETAL_BINARY, DOVETAL_CHECK_BINARY, DOVETAL_DEMO_HOST_BINARY};

TEST(ProgramOptions, HelpVersionAndUnknownOptionsTouchNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* onOutput;  // expected on standard output; nullptr: standard output empty
    const char* onError;   // expected on standard error; nullptr: standard error empty
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: ", nullptr},
      {{"-h"}, 0, "Usage: ", nullptr},
      {{"--version"}, 0, "Dovetal v1.07", nullptr},
      {{"-V"}, 0, "Dovetal v1.07", nullptr},
      {{"--help", "--bogus"}, 0, "Usage: ", nullptr},
      {{"--bogus"}, 2, nullptr, "unknown option --bogus"},
      {{"-x", "dir"}, 2, nullptr, "unknown option -x"},
  };
  for (const char* program : kPrograms) {
    for (const Case& c : cases) {
      support::TempDir work;
      std::vector<std::string> argv{program};
      argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
      support::ProgramRun run = support::RunProgram(argv, work.path);
      std::string shown = std::string(program) + " " + c.arguments.front();
      EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.out << run.err;
      if (c.onOutput) EXPECT_NE(run.out.find(c.onOutput), std::string::npos) << shown << "\n" << run.out;
      else EXPECT_EQ(run.out, "") << shown;
      if (c.onError) {
        // The problem, the synopsis and where the whole help is; not the help itself.
        const std::string name = std::filesystem::path(program).filename();
        EXPECT_EQ(run.err.rfind(name + ": " + c.onError + "\nUsage: " + name + " ", 0), 0u) << shown << "\n" << run.err;
        EXPECT_TRUE(run.err.ends_with("\nTry '" + name + " --help' for more information.\n")) << shown << "\n" << run.err;
        EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 4) << shown << "\n" << run.err;
      } else {
        EXPECT_EQ(run.err, "") << shown;
      }
      EXPECT_TRUE(support::FilesIn(work.path).empty()) << shown << " created a file";
    }
  }
}

TEST(ProgramOptions, AnOperandAfterTheEndOfOptionsMayStartWithADash) {
  support::TempDir work;
  // Without the "--", -demo would be taken as an option. As an operand it is a relative path, so
  // the demo host is expected under the working directory.
  support::ProgramRun run = support::RunProgram({DOVETAL_DEMO_HOST_BINARY, "--", "-demo"}, work.path);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(support::PathExists(work.path + "-demo/FILEAREA.DAT"));
}

TEST(ProgramOptions, AHomeDirectoryLongerThanAPathCanBeIsRefusedNotCut) {
  support::TempDir work;
  std::string tooLong = "/" + std::string(5000, 'h');
  // The same path is given in two ways: first as the operand with no extra environment, then
  // through WCHOME with no operand. Both must end in the same refusal.
  for (auto environment : {std::vector<std::pair<std::string, std::string>>{}, {{"WCHOME", tooLong}}}) {
    std::vector<std::string> argv{DOVETAL_BINARY};
    if (environment.empty()) argv.push_back(tooLong);
    support::ProgramRun run = support::RunProgram(argv, work.path, environment);
    EXPECT_EQ(run.exitCode, 2);
    // The path given has 5001 characters, the slash and 5000 letters, and the reported length is
    // one more. A change to the 5000 above must be carried over to this text.
    EXPECT_NE(run.err.find("the home directory is 5002 characters long"), std::string::npos) << run.err;
    EXPECT_TRUE(support::FilesIn(work.path).empty());
  }
}

TEST(ProgramOptions, DovetalTakesOneHomeDirectoryAndSaysWhenThereIsNone) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string onOutput;
    std::string errorStart;
  };
  const Case cases[] = {
      {{"a", "b"}, 2, "", "dovetal: one home directory at most: \"b\" is one too many\nUsage: dovetal [HOME-DIRECTORY]\n"},
      {{"--undo", "a", "b"}, 2, "", "dovetal: one home directory at most: \"b\" is one too many\n"},
      {{"--", "-a", "-b"}, 2, "", "dovetal: one home directory at most: \"-b\" is one too many\n"},
      {{}, 0, "Thanks for using Dovetal v1.07!\n", "dovetal: no home directory was given, so there is nothing to do."},
  };
  for (const Case& c : cases) {
    support::TempDir work;
    std::vector<std::string> argv{DOVETAL_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    support::ProgramRun run = support::RunProgram(argv, work.path);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.onOutput);
    EXPECT_EQ(run.err.rfind(c.errorStart, 0), 0u);
    EXPECT_TRUE(support::FilesIn(work.path).empty());
  }
  // Without a home directory it says how to give one.
  support::TempDir work;
  support::ProgramRun none = support::RunProgram({DOVETAL_BINARY}, work.path, {{"WCHOME", ""}});
  EXPECT_NE(none.err.find("as the argument,\ndovetal /srv/bbs, or in the environment variable WCHOME."),
            std::string::npos)
      << none.err;
}

// Every environment variable of the program's own that the sources name,
// and the two it shares with other programs, are in --help.
TEST(ProgramOptions, HelpNamesEveryEnvironmentVariableTheProgramReads) {
  support::TempDir work;
  const std::string help = support::RunProgram({DOVETAL_BINARY, "--help"}, work.path).out;
  std::set<std::string> names{"WCHOME", "TERM"};
  const std::regex ownVariable("\"(DOVETAL_[A-Z_]+)\"");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(DOVETAL_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file()) continue;
    const std::string source = support::ReadFileText(entry.path().string());
    for (std::sregex_iterator found(source.begin(), source.end(), ownVariable), end; found != end; ++found)
      names.insert((*found)[1]);
  }
  EXPECT_GT(names.size(), 6u);  // the scan found the sources
  for (std::string name : names) {
    if (name.ends_with("_")) name += "X";  // DOVETAL_DRIVE_X, one per drive letter
    EXPECT_TRUE(std::regex_search(help, std::regex(" " + name + "[ ,]"))) << name;
  }
}

}  // namespace
