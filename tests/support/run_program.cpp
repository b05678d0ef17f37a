/*
 * Starts a program as a child process with its output sent to two temporary files, polls until it
 * ends or its time is up, and then reads the files back. Files rather than pipes mean that a
 * program printing a lot never blocks on a reader.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/temp_dir.h"

namespace support {

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& workDir,
                      const std::vector<std::pair<std::string, std::string>>& environment, int timeoutMs) {
  TempDir output;  // not in workDir, whose contents the caller may check
  const std::string outPath = output.path + "out", errPath = output.path + "err";
  std::vector<char*> arguments;
  // The pointers refer to the caller's strings, which stay alive throughout the call; execv does
  // not change them.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Removed before the caller's variables are set, so WCHOME reaches the program only when the
    // caller passes it.
    unsetenv("WCHOME");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    // execv does not search PATH, and a relative program path is taken from workDir, as chdir has
    // already happened.
    execv(arguments[0], arguments.data());
    _exit(127);
  }
  ProgramRun run;
  if (child < 0) return run;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      // Marks the timeout, so the exit code keeps its default of -1 instead of 137 for SIGKILL.
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (status != -1) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read after the child has ended, so what it printed before a timeout is returned too.
  std::vector<uint8_t> outBytes = ReadFileBytes(outPath), errBytes = ReadFileBytes(errPath);
  run.out.assign(outBytes.begin(), outBytes.end());
  run.err.assign(errBytes.begin(), errBytes.end());
  return run;
}

int RunShellCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace support
