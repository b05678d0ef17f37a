/*
 * Sorts the arguments into standard options, program options and operands, then answers the
 * standard ones. Parsing prints nothing and only records what it found; AnswerStandardOptions
 * turns that record into output and an exit code, so it has to run after ReadCommandLine.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv, std::initializer_list<std::string_view> programOptions) {
  CommandLine line;
  bool optionsEnded = false;
  for (int index = 1; index < argc; ++index) {
    std::string_view argument = argv[index];
    // This test comes first so that after "--" even "--help" is an operand; the size check lets a
    // lone "-" and an empty argument through as operands.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      line.operands.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--version" || argument == "-V") {
      line.version = true;
    } else if (std::find(programOptions.begin(), programOptions.end(), argument) != programOptions.end()) {
      line.options.emplace_back(argument);
    } else if (line.unknownOption.empty()) {
      // Later unknown options are dropped, because the message names just one.
      line.unknownOption = argument;
    }
  }
  return line;
}

bool HasOption(const CommandLine& line, std::string_view option) {
  return std::find(line.options.begin(), line.options.end(), option) != line.options.end();
}

int AnswerStandardOptions(const CommandLine& line, std::string_view program, std::string_view usage,
                          std::string_view version) {
  if (line.help) {
    Print(stdout, usage);
    return 0;
  }
  if (line.version) {
    Print(stdout, version);
    return 0;
  }
  if (!line.unknownOption.empty()) {
    // A string_view need not end in a zero byte, hence the explicit length for the program name.
    std::fprintf(stderr, "%.*s: unknown option %s\n", static_cast<int>(program.size()), program.data(),
                 line.unknownOption.c_str());
    Print(stderr, usage);
    return kUsageErrorExitCode;
  }
  return -1;
}

}  // namespace platform
