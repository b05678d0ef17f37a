#pragma once
// What an 80 x 25 terminal shows of a program's output, as far as the
// start-up benchmark needs it: the characters of every cell, not their
// colours. It follows the cursor through the xterm sequences a curses
// program sends (cursor moves, erases, repeats, line wrap) and ignores the
// rest (colours, modes, titles). A character outside printable ASCII is kept
// as '?', so a row compares with text in which the same characters are '?'
// (PtyScreenText).
#include <array>
#include <string>
#include <string_view>

namespace bench {

constexpr int kPtyColumns = 80;
constexpr int kPtyRows = 25;

struct PtyScreen {
  std::array<std::string, kPtyRows> rows;  // each kPtyColumns characters
  int row = 1, column = 1;                 // 1-based
  int savedRow = 1, savedColumn = 1;
  bool wrapPending = false;                // a character was written in the last column
  char lastPrinted = ' ';
  // The sequence being read: 0 none, 'e' after ESC, '[' a CSI, ']' an OSC,
  // '(' an ESC with one more byte to skip.
  char sequence = 0;
  std::string parameters;
};

void ClearPtyScreen(PtyScreen& screen);
void FeedPtyScreen(PtyScreen& screen, std::string_view output);
// Host text as the screen keeps it: bytes outside printable ASCII become '?'.
std::string PtyScreenText(std::string_view hostText);

}  // namespace bench
