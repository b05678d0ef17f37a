#include "ui/terminal_type.h"

#include <ncurses.h>
#include <term.h>
#include <unistd.h>

namespace ui {

namespace {

// The terminal description's string for `name`; nullptr when it has none.
const char* Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

}  // namespace

TerminalTypeFit CheckTerminalType() {
  int result = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &result) != OK) return TerminalTypeFit::kUnknown;
  const bool placesCursor = Capability("cup") != nullptr;
  del_curterm(cur_term);
  return placesCursor ? TerminalTypeFit::kFits : TerminalTypeFit::kCannotPlaceCursor;
}

void ClearScreenLeftDrawn() {
  if (Capability("smcup")) return;
  if (const char* clear = Capability("clear")) putp(clear);
}

}  // namespace ui
