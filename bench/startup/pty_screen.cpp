#include "startup/pty_screen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace bench {

namespace {

void Clamp(PtyScreen& screen) {
  screen.row = std::clamp(screen.row, 1, kPtyRows);
  screen.column = std::clamp(screen.column, 1, kPtyColumns);
  screen.wrapPending = false;
}

void Blank(PtyScreen& screen, int row, int fromColumn, int toColumn) {
  for (int column = fromColumn; column <= toColumn; ++column) screen.rows[row - 1][column - 1] = ' ';
}

void LineFeed(PtyScreen& screen) {
  if (screen.row < kPtyRows) {
    ++screen.row;
    return;
  }
  std::rotate(screen.rows.begin(), screen.rows.begin() + 1, screen.rows.end());
  Blank(screen, kPtyRows, 1, kPtyColumns);
}

void Print(PtyScreen& screen, char character) {
  if (screen.wrapPending) {
    screen.column = 1;
    LineFeed(screen);
    screen.wrapPending = false;
  }
  screen.rows[screen.row - 1][screen.column - 1] = character;
  screen.lastPrinted = character;
  if (screen.column == kPtyColumns) screen.wrapPending = true;
  else ++screen.column;
}

std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> numbers{0};
  for (char character : parameters) {
    if (character == ';') numbers.push_back(0);
    else if (character >= '0' && character <= '9') numbers.back() = numbers.back() * 10 + (character - '0');
  }
  return numbers;
}

void ControlSequence(PtyScreen& screen, char final) {
  if (!screen.parameters.empty() && (screen.parameters[0] == '?' || screen.parameters[0] == '>')) return;  // modes
  const std::vector<int> numbers = Numbers(screen.parameters);
  const int first = numbers[0];
  const int count = std::max(first, 1);
  const int second = numbers.size() > 1 ? numbers[1] : 0;
  std::string& line = screen.rows[screen.row - 1];
  switch (final) {
    case 'H': case 'f': screen.row = count; screen.column = std::max(second, 1); break;
    case 'A': screen.row -= count; break;
    case 'B': case 'e': screen.row += count; break;
    case 'C': case 'a': screen.column += count; break;
    case 'D': screen.column -= count; break;
    case 'G': case '`': screen.column = count; break;
    case 'd': screen.row = count; break;
    case 'K':
      if (first == 0) Blank(screen, screen.row, screen.column, kPtyColumns);
      else if (first == 1) Blank(screen, screen.row, 1, screen.column);
      else Blank(screen, screen.row, 1, kPtyColumns);
      return;
    case 'J':
      if (first == 0) {
        Blank(screen, screen.row, screen.column, kPtyColumns);
        for (int row = screen.row + 1; row <= kPtyRows; ++row) Blank(screen, row, 1, kPtyColumns);
      } else if (first == 1) {
        for (int row = 1; row < screen.row; ++row) Blank(screen, row, 1, kPtyColumns);
        Blank(screen, screen.row, 1, screen.column);
      } else {
        for (int row = 1; row <= kPtyRows; ++row) Blank(screen, row, 1, kPtyColumns);
      }
      return;
    case 'X': Blank(screen, screen.row, screen.column, std::min(kPtyColumns, screen.column + count - 1)); return;
    case 'b':
      for (int i = 0; i < count; ++i) Print(screen, screen.lastPrinted);
      return;
    case '@':
      line.insert(static_cast<size_t>(screen.column - 1), static_cast<size_t>(count), ' ');
      line.resize(kPtyColumns);
      return;
    case 'P':
      line.erase(static_cast<size_t>(screen.column - 1), static_cast<size_t>(count));
      line.resize(kPtyColumns, ' ');
      return;
    default: return;  // colours, scrolling regions, reports: nothing a cell shows
  }
  Clamp(screen);
}

void Escape(PtyScreen& screen, char character) {
  screen.sequence = 0;
  switch (character) {
    case '[': screen.sequence = '['; screen.parameters.clear(); break;
    case ']': screen.sequence = ']'; break;
    case '(': case ')': case '*': case '+': case '#': screen.sequence = '('; break;
    case '7': screen.savedRow = screen.row; screen.savedColumn = screen.column; break;
    case '8': screen.row = screen.savedRow; screen.column = screen.savedColumn; Clamp(screen); break;
    case 'M':
      if (screen.row > 1) --screen.row;
      break;
    case 'c': ClearPtyScreen(screen); break;
    default: break;  // keypad modes and the like
  }
}

void Control(PtyScreen& screen, char character) {
  switch (character) {
    case '\r': screen.column = 1; screen.wrapPending = false; break;
    case '\n': case '\v': case '\f': LineFeed(screen); screen.wrapPending = false; break;
    case '\b':
      if (screen.column > 1) --screen.column;
      screen.wrapPending = false;
      break;
    case '\t': screen.column = std::min(kPtyColumns, (screen.column - 1) / 8 * 8 + 9); break;
    case '\x1b': screen.sequence = 'e'; break;
    default: break;
  }
}

}  // namespace

void ClearPtyScreen(PtyScreen& screen) {
  screen = PtyScreen{};
  for (std::string& row : screen.rows) row.assign(kPtyColumns, ' ');
}

void FeedPtyScreen(PtyScreen& screen, std::string_view output) {
  for (char character : output) {
    const auto byte = static_cast<unsigned char>(character);
    switch (screen.sequence) {
      case 'e': Escape(screen, character); continue;
      case '(': screen.sequence = 0; continue;
      case ']':  // an OSC ends with BEL or ESC \ (whose backslash then ends an escape)
        if (byte == 0x07) screen.sequence = 0;
        else if (byte == 0x1b) screen.sequence = 'e';
        continue;
      case '[':
        if (byte >= 0x40 && byte <= 0x7e) {
          screen.sequence = 0;
          ControlSequence(screen, character);
        } else {
          screen.parameters.push_back(character);
        }
        continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7f) Control(screen, character);
    else if (byte < 0x80) Print(screen, character);
    else if (byte >= 0xc0) Print(screen, '?');  // the first byte of a UTF-8 character; the rest add no cell
  }
}

std::string PtyScreenText(std::string_view hostText) {
  std::string text(hostText);
  for (char& character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 0x20 || byte >= 0x7f) character = '?';
  }
  return text;
}

}  // namespace bench
