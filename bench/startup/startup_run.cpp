#include "startup/startup_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "startup/pty_screen.h"

extern char** environ;

namespace bench {

namespace {

constexpr int kRunLimitMs = 20000;
constexpr const char* kKeyBarText = "ESC-QUIT";

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::vector<std::string> names = {"WCHOME", "TERM", "LANG", "LC_ALL", "LINES", "COLUMNS", "TMUX"};
  for (const auto& setting : settings) names.push_back(setting.first);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) environment.push_back(text);
  }
  environment.push_back("TERM=xterm");
  environment.push_back("LANG=C.UTF-8");
  for (const auto& setting : settings) environment.push_back(setting.first + "=" + setting.second);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

long StatusKilobytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

bool ShowsKeyBar(const PtyScreen& screen) { return screen.rows[kPtyRows - 1].find(kKeyBarText) != std::string::npos; }

bool ShowsList(const PtyScreen& screen, const std::string& listText) {
  for (int row = 2; row < kPtyRows; ++row)
    if (screen.rows[row - 1].find(listText) != std::string::npos) return true;
  return false;
}

}  // namespace

StartupRun RunToFullScreen(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::string& listText) {
  StartupRun run;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(environment);
  std::vector<char*> argvPointers = Pointers(argv), envpPointers = Pointers(envp);

  // The child sends the time it execs through a pipe that the exec closes.
  int clockPipe[2];
  if (pipe2(clockPipe, O_CLOEXEC) != 0) return {.problem = std::string("pipe: ") + std::strerror(errno)};
  winsize size{};
  size.ws_row = kPtyRows;
  size.ws_col = kPtyColumns;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {.problem = std::string("forkpty: ") + std::strerror(errno)};
  if (pid == 0) {
    close(clockPipe[0]);
    const double execMs = NowMs();
    if (write(clockPipe[1], &execMs, sizeof execMs) != sizeof execMs) _exit(126);
    execve(program.c_str(), argvPointers.data(), envpPointers.data());
    _exit(127);
  }
  close(clockPipe[1]);
  double execMs = 0;
  const bool clockRead = read(clockPipe[0], &execMs, sizeof execMs) == sizeof execMs;
  close(clockPipe[0]);

  PtyScreen screen;
  ClearPtyScreen(screen);
  bool escapeSent = false;
  const double limitMs = NowMs() + kRunLimitMs;
  char buffer[65536];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    const int waitMs = static_cast<int>(limitMs - NowMs());
    if (waitMs <= 0 || poll(&ready, 1, waitMs) == 0) {
      run.problem = escapeSent ? "the program did not end after ESC" : "no full screen within the time limit";
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO: the program has ended and closed its terminal
    const double now = NowMs();
    if (escapeSent) continue;
    FeedPtyScreen(screen, std::string_view(buffer, static_cast<size_t>(got)));
    if (run.firstPaintMs == 0 && ShowsKeyBar(screen)) run.firstPaintMs = now - execMs;
    if (ShowsKeyBar(screen) && ShowsList(screen, listText)) {
      run.fullScreenMs = now - execMs;
      run.residentKb = StatusKilobytes(pid, "VmRSS");
      const char escape = '\x1b';
      escapeSent = write(master, &escape, 1) == 1;
    }
  }
  close(master);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.peakResidentKb = usage.ru_maxrss;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!clockRead && run.problem.empty()) run.problem = "the child did not report its exec";
  if (run.problem.empty() && run.exitCode != 0) run.problem = "the program ended with " + std::to_string(run.exitCode);
  return run;
}

long CarriedOverKilobytes() {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execl("/bin/true", "true", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  return usage.ru_maxrss;
}

}  // namespace bench
