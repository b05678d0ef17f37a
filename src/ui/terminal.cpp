#include "ui/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <ncurses.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/failures.h"
#include "ui/cp437.h"
#include "ui/ending_signals.h"
#include "ui/key_source.h"
#include "ui/screen.h"
#include "ui/terminal_keys.h"
#include "ui/terminal_type.h"

namespace ui {

namespace {

constexpr int kEscapeDelayMs = 25;   // a lone ESC answers at once; ESC + letter within this is Alt+letter
constexpr int kReadFailuresUntilGone = 1000;

// PC colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 grey) in ncurses' numbering.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

struct TerminalState {
  SCREEN* screen = nullptr;
  void (*tooSmallQuit)() = nullptr;
  bool (*somethingToLose)() = nullptr;
  volatile sig_atomic_t active = 0;
  Cell shown[kScreenRows][kScreenColumns];
  bool shownValid = false;  // false: the next Show draws every cell
  bool drawnOn = false;     // something was drawn since full-screen mode started
  short pairOf[16][8] = {};  // colour pair per (foreground, background), 0 = not made yet
  short nextPair = 1;
  int readFailures = 0;
};

TerminalState terminal;

bool TooSmall() { return LINES < kScreenRows || COLS < kScreenColumns; }

// A terminal larger than the screen shows it in the middle.
int OriginColumn() { return COLS > kScreenColumns ? (COLS - kScreenColumns) / 2 : 0; }
int OriginRow() { return LINES > kScreenRows ? (LINES - kScreenRows) / 2 : 0; }

attr_t AttributesFor(uint8_t attribute, short& pair) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  attr_t extra = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (!has_colors()) {
    if (background == 7) extra |= A_REVERSE;
    if (foreground & 8) extra |= A_BOLD;
    return extra;
  }
  short& made = terminal.pairOf[foreground][background];
  if (made == 0 && terminal.nextPair < COLOR_PAIRS) {
    short colour = kCursesColour[foreground & 7];
    if ((foreground & 8) && COLORS >= 16) colour = static_cast<short>(colour + 8);
    if (init_pair(terminal.nextPair, colour, kCursesColour[background]) == OK) made = terminal.nextPair++;
  }
  pair = made;
  // Eight-colour terminals show the bright half in bold.
  if ((foreground & 8) && COLORS < 16) extra |= A_BOLD;
  return extra;
}

void DrawCell(int column, int row, const Cell& cell) {
  short pair;
  attr_t attributes = AttributesFor(cell.attribute, pair);
  wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.character)), 0};
  cchar_t drawn;
  setcchar(&drawn, glyph, attributes, pair, nullptr);
  mvadd_wch(OriginRow() + row - 1, OriginColumn() + column - 1, &drawn);
}

bool TooSmallEscapeQuits() {
  return terminal.tooSmallQuit && !(terminal.somethingToLose && terminal.somethingToLose());
}

void ShowTooSmallNotice() {
  erase();
  std::vector<std::string> lines = {
      "Dovetal needs a terminal of at least 80 columns and 25 rows.",
      "This one has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) + " rows.",
      "Please enlarge it; the screen comes back as soon as it fits.",
  };
  if (TooSmallEscapeQuits()) {
    lines.push_back("ESC or Ctrl-C ends Dovetal; nothing has been written.");
  } else if (terminal.tooSmallQuit) {
    lines.push_back("Changes were made, so ESC and Ctrl-C do nothing here;");
    lines.push_back("once it fits, ESC asks before the changes are lost.");
  }
  int row = 0;
  for (const std::string& line : lines) mvaddnstr(row++, 0, line.c_str(), COLS);
  curs_set(0);
  terminal.shownValid = false;
  terminal.drawnOn = true;
  refresh();
}

void ShowModel() {
  if (TerminalHungUp()) return;  // nobody is there to see it
  if (TooSmall()) {
    ShowTooSmallNotice();
    return;
  }
  if (!terminal.shownValid) erase();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = CellAt(column, row);
      Cell& shown = terminal.shown[row - 1][column - 1];
      if (terminal.shownValid && shown.character == cell.character && shown.attribute == cell.attribute) continue;
      DrawCell(column, row, cell);
      shown = cell;
    }
  }
  terminal.shownValid = true;
  terminal.drawnOn = true;
  if (CursorHidden()) {
    curs_set(0);
  } else {
    int column, row;
    CursorScreenPosition(column, row);
    curs_set(1);
    move(OriginRow() + row - 1, OriginColumn() + column - 1);
  }
  refresh();
}

// What follows an ESC, read within the escape delay until it makes a key,
// a sequence to swallow, or a lone ESC. nullopt: nothing to hand on.
std::optional<Key> ReadAfterEscape() {
  std::wstring tail;
  EscapeDecoding decoding;
  timeout(kEscapeDelayMs);
  while (decoding.outcome == EscapeOutcome::kNeedMore) {
    wint_t next;
    int kind = get_wch(&next);
    if (kind == KEY_CODE_YES) {
      // A key the terminal description knows, right after ESC: Alt with a
      // cursor key is that key.
      timeout(-1);
      if (tail.empty() && next != KEY_RESIZE) return KeyFromKeypad(static_cast<int>(next));
      ungetch(static_cast<int>(next));
      decoding = DecodeEscapeTail(tail, true);
      break;
    }
    if (kind == OK) tail.push_back(static_cast<wchar_t>(next));
    decoding = DecodeEscapeTail(tail, kind != OK);
  }
  timeout(-1);
  if (decoding.lastReadAgain) unget_wch(tail.back());
  if (decoding.outcome == EscapeOutcome::kKey) return decoding.key;
  if (decoding.outcome == EscapeOutcome::kEscape) return kKeyEscape;
  return std::nullopt;
}

// Reads one key: a keypad code, a character, or what an ESC starts.
Key ReadTerminalKey() {
  for (;;) {
    wint_t character;
    int kind = get_wch(&character);
    if (kind == ERR) {
      // Blocking reads fail only when the terminal is gone.
      if (++terminal.readFailures > kReadFailuresUntilGone) {
        EndTerminal();
        throw platform::ProgramEnd{0};
      }
      continue;
    }
    terminal.readFailures = 0;
    if (kind == KEY_CODE_YES && character == KEY_RESIZE) {
      terminal.shownValid = false;
      ShowModel();
      continue;
    }
    std::optional<Key> key;
    if (kind == KEY_CODE_YES) key = KeyFromKeypad(static_cast<int>(character));
    else if (character == 27) key = ReadAfterEscape();
    else key = KeyFromCharacter(static_cast<wchar_t>(character));
    if (TooSmall()) {  // keys wait until the screen can be seen; ESC may end the program
      if (key == kKeyEscape && TooSmallEscapeQuits()) terminal.tooSmallQuit();
      ShowModel();
      continue;
    }
    if (key) return *key;
  }
}

// A key already typed, decoded as ReadTerminalKey decodes it; nothing when
// none is waiting, for a key the program has no use for, or while the
// terminal is too small to show the screen (keys wait then). Never waits
// longer than the escape delay.
std::optional<Key> TerminalKeyIfWaiting() {
  if (TooSmall() || TerminalHungUp()) return std::nullopt;
  timeout(0);
  wint_t character;
  const int kind = get_wch(&character);
  std::optional<Key> key;
  if (kind == KEY_CODE_YES && character == KEY_RESIZE) {
    terminal.shownValid = false;
    ShowModel();
  } else if (kind == KEY_CODE_YES) {
    key = KeyFromKeypad(static_cast<int>(character));
  } else if (kind == OK && character == 27) {
    key = ReadAfterEscape();
  } else if (kind == OK) {
    key = KeyFromCharacter(static_cast<wchar_t>(character));
  }
  timeout(-1);
  return key;
}

struct TerminalKeys : KeySource {
  void Show() override { ShowModel(); }
  Key NextKey() override { return ReadTerminalKey(); }
  std::optional<Key> KeyIfWaiting() override { return TerminalKeyIfWaiting(); }
};

TerminalKeys terminalKeys;

void EndOnTerminate() {
  EndTerminal();
  std::abort();
}

// ncursesw shows code page 437 glyphs only in a UTF-8 locale; the C locale a
// service or a bare shell gives is widened to C.UTF-8.
void UseUtf8Locale() {
  setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

TerminalStart StartTerminal() {
  if (terminal.active) return TerminalStart::kStarted;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return TerminalStart::kNotATerminal;
  UseUtf8Locale();
  set_escdelay(kEscapeDelayMs);
  // Keys with modifiers that only extended descriptions name (ESC [1;5A)
  // reach the program's own decoding, which takes them as the plain key.
  use_extended_names(FALSE);
  switch (CheckTerminalType()) {
    case TerminalTypeFit::kFits: break;
    case TerminalTypeFit::kUnknown: return TerminalStart::kUnknownType;
    case TerminalTypeFit::kCannotPlaceCursor: return TerminalStart::kCannotPlaceCursor;
  }
  terminal.screen = newterm(nullptr, stdout, stdin);
  if (!terminal.screen) return TerminalStart::kUnknownType;
  set_term(terminal.screen);
  terminal.active = 1;
  static bool exitHandlersInstalled = false;
  if (!exitHandlersInstalled) {
    InstallEndingSignalHandlers();
    std::atexit(EndTerminal);
    std::set_terminate(EndOnTerminate);
    exitHandlersInstalled = true;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  if (has_colors()) start_color();
  terminal.shownValid = false;
  terminal.drawnOn = false;
  terminal.nextPair = 1;
  std::memset(terminal.pairOf, 0, sizeof terminal.pairOf);
  InstallKeySource(&terminalKeys);
  return TerminalStart::kStarted;
}

void SetTooSmallQuit(void (*quit)(), bool (*somethingToLose)()) {
  terminal.tooSmallQuit = quit;
  terminal.somethingToLose = somethingToLose;
}

void EndTerminal() {
  if (!terminal.active) return;
  terminal.active = 0;
  curs_set(1);
  endwin();
  if (terminal.drawnOn) ClearScreenLeftDrawn();
  fflush(stdout);
  InstallKeySource(nullptr);
}

}  // namespace ui
