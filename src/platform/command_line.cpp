#include "platform/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform {

namespace {

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
}

// The synopsis lines of `usage` that name operands: those before the first
// empty line, but for the one of --help and --version, which the hint after
// them names.
std::string ShortUsage(std::string_view usage) {
  std::string lines;
  while (!usage.empty()) {
    size_t end = usage.find('\n');
    std::string_view line = usage.substr(0, end);
    if (line.empty()) break;
    if (line.find("--help") == std::string_view::npos) lines.append(line).append("\n");
    if (end == std::string_view::npos) break;
    usage.remove_prefix(end + 1);
  }
  return lines;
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
  if (!line.unknownOption.empty()) return ReportUsageError(program, usage, "unknown option " + line.unknownOption);
  return -1;
}

int ReportUsageError(std::string_view program, std::string_view usage, std::string_view problem) {
  const std::string name(program);
  std::string text = name + ": " + std::string(problem) + "\n" + ShortUsage(usage) + "Try '" + name +
                     " --help' for more information.\n";
  std::fputs(text.c_str(), stderr);
  return kUsageErrorExitCode;
}

}  // namespace platform
