/*
 * Tests windows, text output, the cursor and saved rectangles by writing to the screen model and
 * reading single cells or whole rows back. Tests of restoring fill the screen with a pattern, take
 * a copy with AllCells, and compare it after the windows are closed. Screen columns and rows count
 * from 1, while strings from RowText are indexed from 0, so column 22 is index 21. The heap size,
 * window state and open-failure switch are shared, so the fixture sets them anew for each test.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include "platform/free_memory.h"

namespace {

struct ScreenTest : ::testing::Test {
  void SetUp() override {
    platform::SetNotionalHeap(1 << 20);
    ui::InitScreen();
    ui::FailWindowOpens(false);
  }
  void TearDown() override {
    ui::InitScreen();
    platform::SetNotionalHeap(std::nullopt);
  }
};

// Fills the screen with a pattern no window draws, so every cell a window
// touches shows and every cell it gives back can be compared.
void FillPattern() {
  // Neighbouring cells differ in both character and attribute, so a cell put back in the wrong
  // place shows up too.
  for (int row = 1; row <= ui::kScreenRows; ++row)
    for (int column = 1; column <= ui::kScreenColumns; ++column)
      ui::WriteAbsolute(column, row, std::string(1, static_cast<char>('a' + (row + column) % 26)),
                        static_cast<uint8_t>(row * 3 + column));
}

// Goes row by row, so the cell at a column and row has index (row - 1) * 80 + column - 1.
std::vector<ui::Cell> AllCells() {
  std::vector<ui::Cell> cells;
  for (int row = 1; row <= ui::kScreenRows; ++row)
    for (int column = 1; column <= ui::kScreenColumns; ++column) cells.push_back(ui::CellAt(column, row));
  return cells;
}

bool SameCells(const std::vector<ui::Cell>& a, const std::vector<ui::Cell>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].character != b[i].character || a[i].attribute != b[i].attribute) return false;
  return a.size() == b.size();
}

TEST_F(ScreenTest, FramedWindowWithTitleAndShadowIsDrawnAndPutBack) {
  FillPattern();
  std::vector<ui::Cell> before = AllCells();
  ui::SetShadow(true);
  ASSERT_TRUE(ui::OpenWindow({22, 9, 58, 15, true, 0x1F, 0x1E, 0x2F, " Status "}));
  EXPECT_EQ(ui::OpenWindowCount(), 1);
  // Frame corners and edges in the frame attribute, title centred in its own.
  EXPECT_EQ(ui::CellAt(22, 9).character, 218);
  EXPECT_EQ(ui::CellAt(58, 15).character, 217);
  EXPECT_EQ(ui::CellAt(22, 12).character, 179);
  EXPECT_EQ(ui::CellAt(22, 12).attribute, 0x1E);
  std::string top = ui::RowText(9).substr(21, 37);
  EXPECT_EQ(top.find(" Status "), 14u);  // (35 - 8) / 2 inside the corners
  // The title fills columns 36 to 43: index 14 in a string that begins at column 22.
  EXPECT_EQ(ui::CellAt(37, 9).attribute, 0x2F);
  // Inner area cleared in the window attribute.
  EXPECT_EQ(ui::CellAt(23, 10).character, ' ');
  EXPECT_EQ(ui::CellAt(23, 10).attribute, 0x1F);
  EXPECT_EQ(ui::CurrentAttribute(), 0x1F);
  // Shadow: two columns right, one row below, characters kept.
  EXPECT_EQ(ui::CellAt(59, 10).attribute, 0x08);
  EXPECT_EQ(ui::CellAt(60, 16).attribute, 0x08);
  EXPECT_EQ(ui::CellAt(24, 16).attribute, 0x08);
  EXPECT_EQ(ui::CellAt(59, 10).character, before[(10 - 1) * 80 + 58].character);
  // The shadow is shifted, so it leaves out the first two columns below the window and the top row
  // beside it. The pattern's attributes there are 16 * 3 + 23 = 71 and 9 * 3 + 59 = 86, neither of
  // them the shadow's 0x08.
  EXPECT_NE(ui::CellAt(23, 16).attribute, 0x08);
  EXPECT_NE(ui::CellAt(59, 9).attribute, 0x08);

  ui::CloseWindow();
  EXPECT_EQ(ui::OpenWindowCount(), 0);
  // The comparison covers the whole screen, so the shadow's cells outside the frame must be
  // restored as well.
  EXPECT_TRUE(SameCells(before, AllCells()));
}

TEST_F(ScreenTest, NestedWindowsRestoreInOrderAndShadowAtScreenEdgeIsCut) {
  FillPattern();
  std::vector<ui::Cell> before = AllCells();
  ui::SetShadow(true);
  ui::SetAttribute(0x34);
  ASSERT_TRUE(ui::OpenWindow({1, 1, 80, 24, true, 0x1F, 0x1F, 0x1F, ""}));
  ui::WriteAt(1, 1, "first", 0x1F);
  std::vector<ui::Cell> withFirst = AllCells();
  // This window ends in the last column and row, so its whole shadow would lie off the screen.
  ASSERT_TRUE(ui::OpenWindow({70, 20, 80, 25, true, 0x4E, 0x4E, 0x4F, " Error! "}));
  ui::CloseWindow();
  EXPECT_TRUE(SameCells(withFirst, AllCells()));
  // Closing a window also brings back the attribute that was current when it was opened: 0x1F
  // here, 0x34 after the outer one.
  EXPECT_EQ(ui::CurrentAttribute(), 0x1F);
  ui::CloseWindow();
  EXPECT_TRUE(SameCells(before, AllCells()));
  EXPECT_EQ(ui::CurrentAttribute(), 0x34);
}

TEST_F(ScreenTest, OpenFailsWithTestHookOrWithoutMemoryAndMemoryIsGivenBack) {
  ui::FailWindowOpens(true);
  EXPECT_FALSE(ui::OpenWindow(ui::WindowSpec{10, 5, 30, 10, true, 0x1F, 0x1F, 0x2F, ""}));
  ui::FailWindowOpens(false);

  // Without a shadow only the window's own cells count: columns 10 to 30 and rows 5 to 10, which
  // is 21 by 6.
  ui::SetShadow(false);
  // 21 x 6 cells of 2 bytes: just enough, then nothing left for a second one.
  platform::SetNotionalHeap(21 * 6 * sizeof(ui::Cell));
  ASSERT_TRUE(ui::OpenWindow(ui::WindowSpec{10, 5, 30, 10, true, 0x1F, 0x1F, 0x2F, ""}));
  EXPECT_EQ(platform::FreeMemory(), 0u);
  EXPECT_FALSE(ui::OpenWindow(ui::WindowSpec{10, 5, 30, 10, true, 0x1F, 0x1F, 0x2F, ""}));
  // The failed open must not count as a window, or the next CloseWindow would not match the one
  // that did open.
  EXPECT_EQ(ui::OpenWindowCount(), 1);
  ui::CloseWindow();
  EXPECT_EQ(platform::FreeMemory(), 21 * 6 * sizeof(ui::Cell));
}

TEST_F(ScreenTest, WritesAreRelativeToTheWindowAndCutAtItsEdge) {
  ASSERT_TRUE(ui::OpenWindow({11, 9, 69, 15, true, 0x4E, 0x4E, 0x4F, " Error! "}));  // inner 57 wide
  ui::WriteCentered(2, "Press any key to continue..", 0x4F);  // 27 long: starts at inner column 16
  // The centred text has (57 - 27) / 2 = 15 blanks before it. Inner column 16 is screen column 11
  // + 16 = 27, which is index 26.
  EXPECT_EQ(ui::RowText(11).substr(11 + 15, 27), "Press any key to continue..");
  EXPECT_EQ(ui::CellAt(11 + 15 + 1, 11).attribute, 0x4F);
  EXPECT_EQ(ui::CellAt(11 + 15, 11).character, ' ');

  ui::WriteRightAligned(3, "end", 0x4E);
  // The last inner column is 68, so the three letters end there, at indexes 65 to 67.
  EXPECT_EQ(ui::RowText(12).substr(65, 3), "end");
  EXPECT_EQ(ui::CellAt(69, 12).character, 179);  // the frame is untouched

  ui::WriteAt(55, 4, "cut here", 0x4E);  // inner columns 55..57 only
  // Inner column 55 is screen column 66, index 65. After the three letters that fit comes \xB3,
  // character 179, the frame's right edge.
  EXPECT_EQ(ui::RowText(13).substr(65, 4), "cut" "\xB3");

  // The markers switch the attribute and take up no cell, so a to d lie side by side in columns 12
  // to 15, with b and c in the second attribute.
  ui::WriteMarked(1, 5, "a~bc~d", 0x4E, 0x4F, '~');
  EXPECT_EQ(ui::RowText(14).substr(11, 4), "abcd");
  EXPECT_EQ(ui::CellAt(12, 14).attribute, 0x4E);
  EXPECT_EQ(ui::CellAt(13, 14).attribute, 0x4F);
  EXPECT_EQ(ui::CellAt(14, 14).attribute, 0x4F);
  EXPECT_EQ(ui::CellAt(15, 14).attribute, 0x4E);

  ui::SetAttribute(0x1F);
  ui::GotoXY(3, 1);
  ui::WriteText("ab");
  // Continues where the first call left the cursor. Three characters from inner column 3 leave it
  // at inner column 6, screen column 17.
  ui::WriteText("c");
  EXPECT_EQ(ui::RowText(10).substr(13, 3), "abc");
  int column, row;
  ui::CursorScreenPosition(column, row);
  EXPECT_EQ(column, 17);
  EXPECT_EQ(row, 10);
  // Clears as far as the last inner column, 68, and stops short of the frame in 69.
  ui::ClearToEndOfLine();
  EXPECT_EQ(ui::CellAt(68, 10).attribute, 0x1F);
  EXPECT_EQ(ui::CellAt(69, 10).character, 179);
}

TEST_F(ScreenTest, ClearCharacterBelongsToItsWindowLevel) {
  ui::SetClearCharacter(177);
  ui::SetAttribute(0x17);
  ui::ClearWindow();
  EXPECT_EQ(ui::CellAt(1, 1).character, 177);
  EXPECT_EQ(ui::CellAt(80, 25).attribute, 0x17);
  // A new window starts with a blank as its clear character, whatever the level below has set.
  ASSERT_TRUE(ui::OpenWindow(ui::WindowSpec{5, 5, 20, 10, true, 0x1F, 0x1F, 0x2F, ""}));
  ui::ClearWindow();
  EXPECT_EQ(ui::CellAt(6, 6).character, ' ');
  ui::CloseWindow();
  // With the window closed the whole screen is cleared again, and with 177, because the outer
  // level kept its own character.
  ui::ClearWindow();
  EXPECT_EQ(ui::CellAt(6, 6).character, 177);
}

TEST_F(ScreenTest, StatusLineOnRowTwentyFiveAndSavedRectangles) {
  // No window is open, so these coordinates are those of the screen itself.
  ui::GotoXY(1, 25);
  ui::SetAttribute(0xB4);
  ui::ClearToEndOfLine();
  ui::WriteText(" Standby....Processing Changes!");
  EXPECT_EQ(ui::RowText(25).substr(0, 31), " Standby....Processing Changes!");
  EXPECT_EQ(ui::CellAt(80, 25).attribute, 0xB4);

  ui::SavedRectangle saved = ui::SaveRectangle(1, 24, 80, 25);
  // Columns 75 to 80 hold six characters, so "ghij" is dropped and does not wrap to another row.
  ui::WriteAbsolute(75, 25, "abcdefghij", 0x70);  // cut at the screen edge
  EXPECT_EQ(ui::RowText(25).substr(74), "abcdef");
  ui::RestoreRectangle(saved);
  EXPECT_EQ(ui::RowText(25).substr(0, 31), " Standby....Processing Changes!");
  // This cell held f after the overwrite; the blank shows that the restore reaches the last
  // column.
  EXPECT_EQ(ui::CellAt(80, 25).character, ' ');

  ui::HideCursor();
  EXPECT_TRUE(ui::CursorHidden());
  ui::RestoreCursor();
  EXPECT_FALSE(ui::CursorHidden());
}

}  // namespace
