// The standard options of the three programs: help and version answer on
// standard output and touch nothing; an unknown option is a usage error that
// is never taken for a directory.
#include <gtest/gtest.h>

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
  // With --help first, the unknown option after it must not turn the answer into an error. With -x
  // first, the operand that follows must not make the command line acceptable.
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
      // A new directory for each run ties the check for created files to that run alone.
      support::TempDir work;
      std::vector<std::string> argv{program};
      argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
      support::ProgramRun run = support::RunProgram(argv, work.path);
      std::string shown = std::string(program) + " " + c.arguments.front();
      EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.out << run.err;
      // An expected text need only occur somewhere in the stream, but nullptr demands that the
      // stream be completely empty.
      if (c.onOutput) EXPECT_NE(run.out.find(c.onOutput), std::string::npos) << shown << "\n" << run.out;
      else EXPECT_EQ(run.out, "") << shown;
      if (c.onError) {
        EXPECT_NE(run.err.find(c.onError), std::string::npos) << shown << "\n" << run.err;
        // A usage error prints the usage text as well, on standard error, while standard output
        // stays empty.
        EXPECT_NE(run.err.find("Usage: "), std::string::npos) << shown << "\n" << run.err;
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

}  // namespace
