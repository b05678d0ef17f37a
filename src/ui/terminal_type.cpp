/*
 * Loads the terminal description as a probe and releases it at once.
 */
#include "ui/terminal_type.h"

#include <ncurses.h>
#include <term.h>
#include <unistd.h>

namespace ui {

bool TerminalTypeKnown() {
  int result = 0;
  // Given a result pointer, setupterm returns an error instead of ending the program.
  if (setupterm(nullptr, STDOUT_FILENO, &result) != OK) return false;
  del_curterm(cur_term);
  return true;
}

}  // namespace ui
