#pragma once
// The command line of every Dovetal program: the standard options --help (-h)
// and --version (-V), the program's own options, and its operands.
//
// Arguments are read from left to right. "--" ends the options, so an operand
// after it may start with '-'; a lone "-" is an operand. Any other argument
// that starts with '-' and is not an option the program knows is a usage
// error: it is never taken for a directory or a file name.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kUsageErrorExitCode = 2;

struct CommandLine {
  bool help = false;
  bool version = false;
  std::vector<std::string> options;   // the program's own options that were given
  std::vector<std::string> operands;  // everything else, in order
  std::string unknownOption;          // the first argument that is no known option; empty when none
};

CommandLine ReadCommandLine(int argc, char** argv, std::initializer_list<std::string_view> programOptions = {});

bool HasOption(const CommandLine& line, std::string_view option);

// What the program says to the standard options, before it touches any file:
// --help prints `usage` on standard output (exit code 0), --version prints
// `version` (0), an unknown option is a usage error (below). Returns the exit
// code, or -1 when the program is to go on. Help wins over version, and both
// over an unknown option.
//
// `usage` begins with its synopsis: the lines up to the first empty one, the
// first starting "Usage: ".
int AnswerStandardOptions(const CommandLine& line, std::string_view program, std::string_view usage,
                          std::string_view version);

// A usage error: "PROGRAM: PROBLEM" on standard error, then the synopsis of
// `usage` without its --help line, and "Try 'PROGRAM --help' for more
// information.". Returns kUsageErrorExitCode.
int ReportUsageError(std::string_view program, std::string_view usage, std::string_view problem);

}  // namespace platform
