#pragma once
// A job run in a child process (a program exec'd with its arguments), with
// what the child wrote to standard output and its peak resident size as the
// kernel reports it to the parent through wait4: from outside the child, so
// nothing of the parent's own peak is counted.
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  bool ok = false;  // the child ran and exited with status 0
  std::string output;
  long peakKilobytes = 0;
};

// Runs `program` with `arguments` (the first is the child's argv[0]).
ChildRun RunInChild(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace bench
