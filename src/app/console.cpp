#include "app/console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "host/program_values.h"
#include "ui/linux_text.h"
#include "ui/key_source.h"
#include "ui/terminal.h"

namespace app {

namespace {
std::string* captured = nullptr;
}

void CaptureConsole(std::string* capture) { captured = capture; }

void ConsoleLine(std::string_view text) {
  if (captured) {
    captured->append(text).append("\n");
    return;
  }
  ui::EndTerminal();
  // A line may carry host bytes (a path in the fault line): shown as glyphs,
  // never as control sequences; the home directory in it is Linux text.
  std::string shown = ui::ConsoleTextWith(text, host::programValues.homeDir);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ConsoleYellowOnBlack(bool on) {
  if (captured) return;
  ui::EndTerminal();
  if (!isatty(STDOUT_FILENO)) return;
  std::fputs(on ? "\x1b[0;1;33;40m" : "\x1b[0m", stdout);
  std::fflush(stdout);
}

void ConsoleWaitKey() {
  if (captured) {
    ui::ReadKey();
    return;
  }
  ui::EndTerminal();
  if (!isatty(STDIN_FILENO)) return;
  termios normal;
  if (tcgetattr(STDIN_FILENO, &normal) != 0) return;
  termios oneKey = normal;
  oneKey.c_lflag &= ~(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
  char byte;
  ssize_t count = read(STDIN_FILENO, &byte, 1);
  (void)count;
  // The rest of a key that sends several bytes (an arrow, F10) is dropped.
  usleep(30000);
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &normal);
}

}  // namespace app
