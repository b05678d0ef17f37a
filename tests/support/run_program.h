#pragma once
// Runs a program without a terminal (standard input from /dev/null), in a
// given current directory, and collects what it printed and its exit code.
// The run is limited in time: a program still running after `timeoutMs` is
// killed and reported with exit code -1.
#include <string>
#include <utility>
#include <vector>

namespace support {

struct ProgramRun {
  int exitCode = -1;  // 128 + n when ended by signal n
  std::string out;    // standard output
  std::string err;    // standard error
};

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& workDir,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      int timeoutMs = 10000);

// Runs a shell command line (std::system), output where the line sends it;
// its exit code, or -1 when it did not end by itself.
int RunShellCommand(const std::string& command);

}  // namespace support
