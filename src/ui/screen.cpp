#include "ui/screen.h"

#include <algorithm>
#include <utility>

#include "platform/free_memory.h"
#include "ui/key_source.h"

namespace ui {

namespace {

// What a window level remembers: its output area and the console state that
// belongs to it, so closing a window hands the level below back unchanged.
struct Level {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // output area
  int cursorColumn = 1, cursorRow = 1;
  uint8_t attribute = kConsoleText;
  uint8_t clearCharacter = ' ';
};

struct OpenedWindow {
  Level below;            // the level that was current before the window opened
  SavedRectangle covered; // the cells under the window and its shadow
};

struct ScreenState {
  Cell cells[kScreenRows][kScreenColumns];
  Level current;
  std::vector<OpenedWindow> windows;
  bool cursorHidden = false;
  bool shadow = false;
  bool growing = false;
  bool failOpens = false;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

// Turns 1-based screen positions into 0-based array indexes without a range check, so callers test
// OnScreen first or pass clipped bounds.
Cell& At(int column, int row) { return State().cells[row - 1][column - 1]; }

// Drops positions off the screen, so callers may draw past an edge.
void Put(int column, int row, uint8_t character, uint8_t attribute) {
  if (OnScreen(column, row)) At(column, row) = Cell{character, attribute};
}

// Writes `text` from (column, row) of the current level, cut at its right edge.
void PutInLevel(int column, int row, std::string_view text, uint8_t attribute) {
  const Level& level = State().current;
  // Row 1 is the level's top row: with top 5, row 3 lands on screen row 7.
  int screenRow = level.top + row - 1;
  if (screenRow < level.top || screenRow > level.bottom) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int screenColumn = level.left + column - 1 + static_cast<int>(i);
    if (screenColumn > level.right) break;
    // A column below 1 hides only the characters left of the level; the rest of the text still
    // appears in its place.
    if (screenColumn >= level.left) Put(screenColumn, screenRow, static_cast<uint8_t>(text[i]), attribute);
  }
  ShowScreenSoon();
}

int LevelWidth() { return State().current.right - State().current.left + 1; }

// Derived from the saved cells, so the amount given back equals the amount OpenWindow charged for
// the same rectangle.
uint64_t SaveBufferBytes(const SavedRectangle& rectangle) {
  return static_cast<uint64_t>(rectangle.cells.size()) * sizeof(Cell);
}

// Single-line frame in code page 437.
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHorizontal = 196, kVertical = 179;

void DrawFrame(const WindowSpec& spec) {
  for (int column = spec.left + 1; column < spec.right; ++column) {
    Put(column, spec.top, kHorizontal, spec.frameAttribute);
    Put(column, spec.bottom, kHorizontal, spec.frameAttribute);
  }
  for (int row = spec.top + 1; row < spec.bottom; ++row) {
    Put(spec.left, row, kVertical, spec.frameAttribute);
    Put(spec.right, row, kVertical, spec.frameAttribute);
  }
  Put(spec.left, spec.top, kTopLeft, spec.frameAttribute);
  Put(spec.right, spec.top, kTopRight, spec.frameAttribute);
  Put(spec.left, spec.bottom, kBottomLeft, spec.frameAttribute);
  Put(spec.right, spec.bottom, kBottomRight, spec.frameAttribute);
  if (spec.title.empty()) return;
  int innerWidth = spec.right - spec.left - 1;
  std::string_view title = spec.title;
  // An overlong title loses its end and so never overwrites the corners.
  if (static_cast<int>(title.size()) > innerWidth) title = title.substr(0, std::max(innerWidth, 0));
  // With left 10, right 31 and a 5-character title, the inner width is 20 and the title starts at
  // column 18; an odd spare cell falls on the right.
  int start = spec.left + 1 + (innerWidth - static_cast<int>(title.size())) / 2;
  for (size_t i = 0; i < title.size(); ++i)
    Put(start + static_cast<int>(i), spec.top, static_cast<uint8_t>(title[i]), spec.titleAttribute);
}

// The shadow falls one row below and two columns to the right.
void DrawShadow(const WindowSpec& spec) {
  for (int row = spec.top + 1; row <= spec.bottom + 1; ++row)
    for (int column = spec.right + 1; column <= spec.right + 2; ++column)
      if (OnScreen(column, row)) At(column, row).attribute = kShadow;
  for (int column = spec.left + 2; column <= spec.right; ++column)
    if (OnScreen(column, spec.bottom + 1)) At(column, spec.bottom + 1).attribute = kShadow;
}

}  // namespace

void InitScreen() {
  ScreenState& state = State();
  // The charges must be returned before the reset below, which discards the stack that records
  // their sizes.
  for (const OpenedWindow& window : state.windows) platform::GiveBackMemory(SaveBufferBytes(window.covered));
  // The test hook outlives the reset; shadow, cursor and window settings do not.
  bool failOpens = state.failOpens;
  state = ScreenState{};
  state.failOpens = failOpens;
}

const Cell& CellAt(int column, int row) {
  // Positions off the screen read as a default blank cell, so RowText gives 80 spaces for a row
  // that does not exist.
  static const Cell outside{};
  return OnScreen(column, row) ? At(column, row) : outside;
}

std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(CellAt(column, row).character);
  return text;
}

uint8_t CurrentAttribute() { return State().current.attribute; }
void SetAttribute(uint8_t attribute) { State().current.attribute = attribute; }
void SetClearCharacter(uint8_t character) { State().current.clearCharacter = character; }

void GotoXY(int column, int row) {
  State().current.cursorColumn = column;
  State().current.cursorRow = row;
}

void WriteText(std::string_view text) {
  Level& level = State().current;
  PutInLevel(level.cursorColumn, level.cursorRow, text, level.attribute);
  // The cursor advances by the full length even when the text was clipped; nothing wraps to the
  // next row.
  level.cursorColumn += static_cast<int>(text.size());
}

void ClearWindow() {
  Level& level = State().current;
  for (int row = level.top; row <= level.bottom; ++row)
    for (int column = level.left; column <= level.right; ++column)
      Put(column, row, level.clearCharacter, level.attribute);
  level.cursorColumn = 1;
  level.cursorRow = 1;
}

void ClearToEndOfLine() {
  const Level& level = State().current;
  // Counts the cursor's own cell: in a level 20 wide with the cursor at column 15, 6 blanks cover
  // columns 15-20. The cursor stays put, and blanks are used whatever the clear character is.
  int width = LevelWidth() - level.cursorColumn + 1;
  if (width > 0) PutInLevel(level.cursorColumn, level.cursorRow, std::string(width, ' '), level.attribute);
}

void HideCursor() { State().cursorHidden = true; }
void RestoreCursor() { State().cursorHidden = false; }
bool CursorHidden() { return State().cursorHidden; }

void CursorScreenPosition(int& column, int& row) {
  const Level& level = State().current;
  column = level.left + level.cursorColumn - 1;
  row = level.top + level.cursorRow - 1;
}

int WindowInnerWidth() { return LevelWidth(); }
int WindowInnerHeight() { return State().current.bottom - State().current.top + 1; }

void SetShadow(bool on) { State().shadow = on; }
void SetGrowing(bool on) { State().growing = on; }
void FailWindowOpens(bool fail) { State().failOpens = fail; }
int OpenWindowCount() { return static_cast<int>(State().windows.size()); }

WindowSpec FramedWindow(int left, int top, int right, int bottom, std::string title) {
  return {left, top, right, bottom, true, kNormalText, kNormalText, kWindowTitle, std::move(title)};
}

bool OpenWindow(const WindowSpec& spec) {
  ScreenState& state = State();
  if (state.failOpens) return false;
  if (spec.left < 1 || spec.top < 1 || spec.right > kScreenColumns || spec.bottom > kScreenRows ||
      spec.left > spec.right || spec.top > spec.bottom)
    return false;
  // A frame takes one cell on each side, so at least 3 by 3 is needed to leave an inner cell.
  if (spec.framed && (spec.right - spec.left < 2 || spec.bottom - spec.top < 2)) return false;
  int coverRight = spec.right, coverBottom = spec.bottom;
  if (state.shadow) {
    // The saved area grows by the shadow's two columns and one row, but stops at the screen edge,
    // where DrawShadow stops too.
    coverRight = std::min(spec.right + 2, kScreenColumns);
    coverBottom = std::min(spec.bottom + 1, kScreenRows);
  }
  // For columns 10-20, rows 5-8 with a shadow, the area is 13 by 5 cells, or 130 bytes at 2 bytes
  // a cell.
  uint64_t bytes = static_cast<uint64_t>(coverRight - spec.left + 1) * (coverBottom - spec.top + 1) * sizeof(Cell);
  // Charging comes before any change to the model, so a refusal leaves nothing to undo.
  if (!platform::TakeMemory(bytes)) return false;
  // The cells must be saved before the frame and shadow are drawn, or closing would put those back
  // instead of the old contents.
  state.windows.push_back(OpenedWindow{state.current, SaveRectangle(spec.left, spec.top, coverRight, coverBottom)});

  // The growing effect is cosmetic and shown at once: the window appears whole.
  if (spec.framed) DrawFrame(spec);
  if (state.shadow) DrawShadow(spec);
  int inset = spec.framed ? 1 : 0;
  // From here on coordinates count from the inner area, and the cursor, attribute and clear
  // character start afresh for ClearWindow to use.
  state.current = Level{spec.left + inset, spec.top + inset, spec.right - inset, spec.bottom - inset,
                        1, 1, spec.windowAttribute, ' '};
  ClearWindow();
  ShowScreen();
  return true;
}

void CloseWindow() {
  ScreenState& state = State();
  // Closing with no window open does nothing.
  if (state.windows.empty()) return;
  OpenedWindow window = std::move(state.windows.back());
  state.windows.pop_back();
  RestoreRectangle(window.covered);
  // Brings back the lower level's cursor, attribute and clear character along with its area.
  state.current = window.below;
  platform::GiveBackMemory(SaveBufferBytes(window.covered));
  ShowScreen();
}

void WriteCentered(int row, std::string_view text, uint8_t attribute) {
  // Width 78 and 10 characters give column 35. Text one character too long still gives column 1
  // and is cut by PutInLevel; longer text gives a column below 1 and is cut here, keeping its
  // beginning.
  int column = (LevelWidth() - static_cast<int>(text.size())) / 2 + 1;
  if (column < 1) {
    text = text.substr(0, LevelWidth());
    column = 1;
  }
  PutInLevel(column, row, text, attribute);
}

void WriteAt(int column, int row, std::string_view text, uint8_t attribute) {
  PutInLevel(column, row, text, attribute);
}

void WriteRightAligned(int row, std::string_view text, uint8_t attribute) {
  int width = LevelWidth();
  // Overlong text loses its beginning, so its end stays visible at the right edge.
  if (static_cast<int>(text.size()) > width) text = text.substr(text.size() - width);
  PutInLevel(width - static_cast<int>(text.size()) + 1, row, text, attribute);
}

void WriteMarked(int column, int row, std::string_view text, uint8_t attribute, uint8_t markedAttribute,
                 char marker) {
  // Each piece between two markers is put at once.
  bool marked = false;
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find(marker, start), text.size());
    PutInLevel(column, row, text.substr(start, end - start), marked ? markedAttribute : attribute);
    column += static_cast<int>(end - start);
    marked = !marked;
    start = end + 1;
  }
}

// Ignores the current level, so it can reach a window's frame; only the screen edges clip it.
void WriteAbsolute(int column, int row, std::string_view text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i)
    Put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attribute);
  ShowScreenSoon();
}

SavedRectangle SaveRectangle(int left, int top, int right, int bottom) {
  // Bounds are clipped first, and the clipped values are stored so that RestoreRectangle walks the
  // same cells.
  SavedRectangle saved{std::max(left, 1), std::max(top, 1), std::min(right, kScreenColumns),
                       std::min(bottom, kScreenRows), {}};
  for (int row = saved.top; row <= saved.bottom; ++row)
    for (int column = saved.left; column <= saved.right; ++column) saved.cells.push_back(At(column, row));
  return saved;
}

// Reads the cells back row by row, in the order SaveRectangle stored them. The bounds must lie on
// the screen, as SaveRectangle ensures, and a short cell list ends the copying early.
void RestoreRectangle(const SavedRectangle& saved) {
  size_t index = 0;
  for (int row = saved.top; row <= saved.bottom; ++row)
    for (int column = saved.left; column <= saved.right && index < saved.cells.size(); ++column)
      At(column, row) = saved.cells[index++];
}

}  // namespace ui
