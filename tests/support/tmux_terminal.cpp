#include "support/tmux_terminal.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace support {

namespace {

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again, so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char character : text) {
    if (character == '\'')
      quoted += "'\\''";
    else
      quoted += character;
  }
  return quoted + "'";
}

// Runs one tmux command on the terminal's own server and returns its output.
std::string Tmux(const TmuxTerminal& terminal, const std::string& arguments) {
  // `arguments` is pasted in as shell text: callers quote the values in it themselves, and may add
  // shell operators, as StartInTmux does with "&& echo yes".
  std::string command = "env -u TMUX LANG=C.UTF-8 tmux -u -L " + Quoted(terminal.socket) + " " + arguments + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    // The exit status is dropped, so callers can judge a command only by what it printed.
    pclose(pipe);
  }
  return output;
}

std::string CutTrailingBlanks(const std::string& screen) {
  std::stringstream in(screen), out;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // For a row of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole row is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out << (first ? "" : "\n") << line;
    first = false;
  }
  std::string text = out.str();
  text.erase(text.find_last_not_of('\n') + 1);
  return text;
}

}  // namespace

TmuxTerminal::TmuxTerminal() {
  // The process id keeps test processes running side by side apart, the counter the terminals
  // within one process.
  static std::atomic<int> counter{0};
  socket = "dovetal-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

TmuxTerminal::~TmuxTerminal() { KillTmux(*this); }

bool StartInTmux(TmuxTerminal& terminal, const std::vector<std::string>& argv, const std::string& workDir,
                 const TmuxOptions& options) {
  // The start script runs the program, then records its exit code and the
  // terminal's modes; the pane stays open so the closing lines can be read.
  std::string script = "cd " + Quoted(workDir) + " || exit 99\nunset WCHOME TMUX\n";
  script += "export LANG=C.UTF-8\n";
  // These follow the unset and LANG lines, so a test's own WCHOME or LANG wins.
  for (const auto& [name, value] : options.environment) script += "export " + name + "=" + Quoted(value) + "\n";
  for (const std::string& argument : argv) script += Quoted(argument) + " ";
  // $? has to be saved before stty runs, which would replace it with its own status.
  script += "\ncode=$?\nstty -a > " + Quoted(terminal.scratch.path + "stty") + " 2>&1\n";
  script += "echo $code > " + Quoted(terminal.scratch.path + "exit.tmp") + "\n";
  // The rename lets WaitForExit see either no file or the complete code. The stty file is written
  // earlier, so it is there once WaitForExit has returned true.
  script += "mv " + Quoted(terminal.scratch.path + "exit.tmp") + " " + Quoted(terminal.scratch.path + "exit") + "\n";
  script += "exec sleep 600\n";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before tmux starts it.
  std::ofstream(terminal.scratch.path + "run.sh") << script;

  // The script's path is quoted twice: once for the shell that tmux starts, once for the shell
  // that popen starts.
  Tmux(terminal, "new-session -d -s main -x " + std::to_string(options.columns) + " -y " +
                     std::to_string(options.rows) + " " + Quoted("sh " + Quoted(terminal.scratch.path + "run.sh")));
  terminal.started = Tmux(terminal, "has-session -t main && echo yes").find("yes") != std::string::npos;
  if (terminal.started) {
    // Asked while the server is alive, because KillTmux needs the path after the server has gone.
    terminal.socketPath = Tmux(terminal, "display-message -p -t main '#{socket_path}'");
    while (!terminal.socketPath.empty() && terminal.socketPath.back() == '\n') terminal.socketPath.pop_back();
  }
  return terminal.started;
}

void SendKeys(TmuxTerminal& terminal, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    Tmux(terminal, "send-keys -t main " + Quoted(key));
    // Separate keys as a person's typing would, so ESC + letter pairs and
    // single keys are not merged by the program's escape timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
}

void SendText(TmuxTerminal& terminal, const std::string& literalText) {
  // With -l tmux looks up no key names: "Enter" arrives as five letters.
  Tmux(terminal, "send-keys -t main -l " + Quoted(literalText));
}

void ResizeTmux(TmuxTerminal& terminal, int columns, int rows) {
  Tmux(terminal, "resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string CapturePane(TmuxTerminal& terminal) {
  return CutTrailingBlanks(Tmux(terminal, "capture-pane -p -t main"));
}

std::string CapturePaneWithAttributes(TmuxTerminal& terminal) { return Tmux(terminal, "capture-pane -p -e -t main"); }

std::string PaneRow(TmuxTerminal& terminal, int row) {
  std::stringstream screen(CapturePane(terminal));
  std::string line;
  // A row below the last one with text gives an empty string, since CapturePane cuts those rows.
  for (int index = 1; std::getline(screen, line); ++index)
    if (index == row) return line;
  return {};
}

bool WaitForText(TmuxTerminal& terminal, const std::string& text, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The screen is read before the clock, so even a timeout of 0 looks once.
  do {
    if (CapturePane(terminal).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool WaitForExit(TmuxTerminal& terminal, int& exitCode, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    std::string code = ReadFileText(terminal.scratch.path + "exit");
    if (!code.empty()) {
      exitCode = std::stoi(code);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string TerminalSettingsAfterExit(TmuxTerminal& terminal) { return ReadFileText(terminal.scratch.path + "stty"); }

int ProgramPid(TmuxTerminal& terminal) {
  std::string shell = Tmux(terminal, "display-message -p -t main '#{pane_pid}'");
  if (shell.empty()) return 0;
  // The start script runs the program as its one child (the sleep after it
  // replaces the script itself).
  std::string children = ReadFileText("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                                  std::to_string(std::stoi(shell)) + "/children");
  return children.empty() ? 0 : std::stoi(children);
}

// Clearing `started` lets a test call this itself; the destructor's later call then returns at
// once.
void KillTmux(TmuxTerminal& terminal) {
  if (!terminal.started) return;
  Tmux(terminal, "kill-server");
  if (!terminal.socketPath.empty()) unlink(terminal.socketPath.c_str());  // the server leaves it behind
  terminal.started = false;
}

}  // namespace support
