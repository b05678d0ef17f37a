#include "support/child_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

ChildRun RunInChild(const std::string& program, const std::vector<std::string>& arguments) {
  ChildRun run;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return run;
  pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (child > 0) {
    char chunk[4096];
    ssize_t got;
    while ((got = read(fds[0], chunk, sizeof chunk)) > 0) run.output.append(chunk, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  bool waited = child > 0 && wait4(child, &status, 0, &usage) == child;
  run.peakKilobytes = usage.ru_maxrss;
  run.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace bench
