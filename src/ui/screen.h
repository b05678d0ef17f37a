#pragma once
// The 80 x 25 PC text screen every part of the program draws on.
//
// The screen is a model: one cell (code-page-437 character, attribute) per
// position, a stack of windows, the cursor and the current attribute. Every
// drawing operation writes into the model; the key source (the terminal
// backend, or a script in tests) shows it and supplies keys. Attributes are PC
// text attributes: high nibble background, low nibble foreground, bit 7 blink.
// Columns and rows count from 1.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keys.h"
#include "ui/palette.h"

namespace ui {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kConsoleText;
};

struct WindowSpec {
  int left, top, right, bottom;  // screen columns and rows, frame included
  bool framed = true;
  uint8_t windowAttribute = kNormalText;
  uint8_t frameAttribute = kNormalText;
  uint8_t titleAttribute = kWindowTitle;
  std::string title;  // may be empty
};

// The framed window of the main screen's colours, the title on green: the
// editor's list, its help and preview, and the status windows.
WindowSpec FramedWindow(int left, int top, int right, int bottom, std::string title = {});

// --- the model ------------------------------------------------------------
void InitScreen();  // empty model, no windows, attribute 0x07, clear character ' '
const Cell& CellAt(int column, int row);
std::string RowText(int row);  // the 80 characters of a screen row

// --- console state ----------------------------------------------------------
uint8_t CurrentAttribute();
void SetAttribute(uint8_t attribute);
// The character ClearWindow fills with. It belongs to the current window: a
// new window starts with ' ', and closing it brings back the setting of the
// window below (so the main screen's 177 never hatches a dialog).
void SetClearCharacter(uint8_t character);
void GotoXY(int column, int row);  // within the current window (the whole screen when none)
void WriteText(std::string_view text);  // at the cursor, current attribute; the cursor moves on
void ClearWindow();                     // the current window's inner area
void ClearToEndOfLine();                // from the cursor, current attribute
void HideCursor();
void RestoreCursor();
bool CursorHidden();
void CursorScreenPosition(int& column, int& row);  // the cursor in screen columns and rows
int WindowInnerWidth();   // columns of the current window's inner area (80 when none)
int WindowInnerHeight();  // rows of the current window's inner area (25 when none)

// --- windows ----------------------------------------------------------------
void SetShadow(bool on);
void SetGrowing(bool on);
// Opens a window that becomes the output area; false when it cannot be opened
// (memory, or the test hook below). The window's inner area is cleared and the
// current attribute becomes its window attribute. The cells it covers, shadow
// included, are saved and charged to the notional heap (platform/free_memory.h)
// until the window closes. The growing effect is shown at once.
bool OpenWindow(const WindowSpec& spec);
// Closes the current window and puts back what it covered, shadow included.
void CloseWindow();
int OpenWindowCount();
void FailWindowOpens(bool fail);  // test hook: every OpenWindow fails while set

// --- writes in the current window (rows and columns of its inner area) -------
void WriteCentered(int row, std::string_view text, uint8_t attribute);
void WriteAt(int column, int row, std::string_view text, uint8_t attribute);
void WriteRightAligned(int row, std::string_view text, uint8_t attribute);
// `marker` toggles between the two attributes and is not shown.
void WriteMarked(int column, int row, std::string_view text, uint8_t attribute, uint8_t markedAttribute,
                 char marker);

// --- absolute writes and saved rectangles ------------------------------------
void WriteAbsolute(int column, int row, std::string_view text, uint8_t attribute);
struct SavedRectangle {
  int left, top, right, bottom;
  std::vector<Cell> cells;
};
SavedRectangle SaveRectangle(int left, int top, int right, int bottom);
void RestoreRectangle(const SavedRectangle& saved);

}  // namespace ui
