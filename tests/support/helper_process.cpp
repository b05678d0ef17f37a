/*
 * Runs this same test binary again as child processes and collects their exit codes. The child
 * sends its output to a file and sets its variables before it replaces itself, so the chosen test
 * sees them from its start. The parent then polls all the children against one shared deadline.
 */
#include "support/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace support {

pid_t StartHelperProcess(const std::string& testName, const Environment& environment, const std::string& outputPath) {
  const std::string filter = "--gtest_filter=" + testName;
  pid_t child = fork();
  // The parent leaves here with the child's id, or with -1 when fork failed; the lines below run
  // in the child.
  if (child != 0) return child;
  int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // _exit ends the child without running the parent's exit handlers or flushing its copied
  // buffers.
  if (output < 0) _exit(126);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  execl("/proc/self/exe", "helper", filter.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

std::vector<int> WaitForHelpers(const std::vector<pid_t>& helpers, int timeoutMs) {
  std::vector<int> codes(helpers.size(), -1);
  std::vector<bool> done(helpers.size(), false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    bool running = false;
    for (size_t i = 0; i < helpers.size(); ++i) {
      int status = 0;
      // An id of -1 from a failed start is skipped and keeps the code -1; passed to waitpid, it
      // would mean any child.
      if (done[i] || helpers[i] <= 0) continue;
      if (waitpid(helpers[i], &status, WNOHANG) == helpers[i]) {
        codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        done[i] = true;
      } else {
        running = true;
      }
    }
    if (!running) return codes;
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (size_t i = 0; i < helpers.size(); ++i)
    if (!done[i] && helpers[i] > 0) {
      kill(helpers[i], SIGKILL);
      // Collects the killed child so that no zombie stays behind; its code remains -1.
      waitpid(helpers[i], nullptr, 0);
    }
  return codes;
}

std::string HelperSetting(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace support
