/*
 * Tests the two-column pick list by feeding it scripted keys and then checking the result, the
 * list's position and the cells on the screen. The fixture opens one framed window, and the lists
 * are drawn inside it. Key bindings belong to no single list and outlast a run, so the fixture
 * resets them before and after each test.
 */
#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include "ui/key_source.h"
#include "ui/screen.h"

namespace {

struct PickListTest : ::testing::Test {
  ui::ScriptedKeys keys;
  void SetUp() override {
    ui::InitScreen();
    ui::ResetPickKeys();
    ui::InstallKeySource(&keys);
    // The editor's window: inner area 78 x 20 at columns 2..79, rows 3..22.
    ASSERT_TRUE(ui::OpenWindow({1, 2, 80, 23, true, 0x1F, 0x1F, 0x1F, ""}));
  }
  // The key source is a member of the fixture, so it has to be uninstalled before the fixture is
  // destroyed.
  void TearDown() override {
    ui::InstallKeySource(nullptr);
    ui::ResetPickKeys();
    ui::InitScreen();
  }
  static ui::PickList List(int count) {
    ui::PickList list;
    list.itemText = [](int item) { return "Area " + std::to_string(item); };
    list.itemCount = count;
    return list;
  }
  ui::PickResult Run(ui::PickList& list, std::initializer_list<ui::Key> script) {
    keys.keys.assign(script);
    // The added Escape ends the list when nothing in the script does.
    keys.keys.push_back(ui::kKeyEscape);
    return ui::RunPickList(list);
  }
};

TEST_F(PickListTest, TwoColumnsAcrossEachRowHalfTheWidthWithHighlight) {
  ui::PickList list = List(45);
  list.itemText = [](int item) { return item == 2 ? std::string(50, 'x') : "Area " + std::to_string(item); };
  ui::DrawPickList(list);
  // Row 1: items 1 and 2, 39 columns each; item 2 cut to 39.
  EXPECT_EQ(ui::RowText(3).substr(1, 39), "Area 1" + std::string(33, ' '));
  // RowText counts from 0, so index 40 is column 41, where the right-hand item starts.
  EXPECT_EQ(ui::RowText(3).substr(40, 39), std::string(39, 'x'));
  // The cut text stops at column 79 and leaves the window's frame in column 80 whole.
  EXPECT_EQ(ui::CellAt(80, 3).character, 179);
  EXPECT_EQ(ui::RowText(4).substr(1, 6), "Area 3");
  EXPECT_EQ(ui::RowText(4).substr(40, 6), "Area 4");
  EXPECT_EQ(ui::CellAt(2, 3).attribute, 0x70);
  // The highlight fills the item's full 39 columns, 2 to 40, not just its text.
  EXPECT_EQ(ui::CellAt(40, 3).attribute, 0x70);
  EXPECT_EQ(ui::CellAt(41, 3).attribute, 0x1F);
  EXPECT_EQ(ui::CellAt(2, 4).attribute, 0x1F);
  // 20 rows of 2 show items 1..40; row 22 holds 39 and 40.
  EXPECT_EQ(ui::RowText(22).substr(1, 7), "Area 39");
}

TEST_F(PickListTest, MovementKeysAndPaging) {
  struct Case {
    int startCurrent, startFirst;
    std::vector<ui::Key> keys;
    int current, firstVisible;
  };
  // 45 items make 23 rows of two, of which 20 show, so the last page starts with row 4, item 7. A
  // page is 40 items: PgDn from 1 gives 41, and the next would give 81, which stops at 45. PgUp
  // from 45 gives 5. Down from 39 reaches 41 in row 21, so the first visible item moves from 1 to
  // 3.
  const Case cases[] = {
      {1, 1, {ui::kKeyRight}, 2, 1},
      {1, 1, {ui::kKeyLeft}, 1, 1},
      {1, 1, {ui::kKeyDown}, 3, 1},
      {2, 1, {ui::kKeyUp}, 2, 1},
      {45, 7, {ui::kKeyDown}, 45, 7},
      {44, 7, {ui::kKeyDown}, 44, 7},      // 46 does not exist
      {39, 1, {ui::kKeyDown}, 41, 3},      // scrolls one row
      {1, 1, {ui::kKeyPgDn}, 41, 7},       // the last page ends with the last row
      {41, 7, {ui::kKeyPgDn}, 45, 7},
      {1, 1, {ui::kKeyPgDn, ui::kKeyPgUp}, 1, 1},
      {45, 7, {ui::kKeyPgUp}, 5, 1},
      {20, 1, {ui::kKeyEnd}, 45, 7},
      {45, 7, {ui::kKeyHome}, 1, 1},
      {0, 1, {}, 1, 1},                    // out of range: item 1 from the top
      {46, 9, {}, 1, 1},
      {-3, 41, {ui::kKeyRight}, 2, 1},
  };
  for (const Case& c : cases) {
    ui::PickList list = List(45);
    list.current = c.startCurrent;
    list.firstVisible = c.startFirst;
    keys.keys.assign(c.keys.begin(), c.keys.end());
    keys.keys.push_back(ui::kKeyEscape);
    ui::PickResult result = ui::RunPickList(list);
    EXPECT_EQ(result.end, ui::PickEnd::Escape);
    EXPECT_EQ(list.current, c.current) << "start " << c.startCurrent;
    EXPECT_EQ(list.firstVisible, c.firstVisible) << "start " << c.startCurrent;
  }
}

TEST_F(PickListTest, ShowsThePageOfTheCurrentItem) {
  ui::PickList list = List(45);
  Run(list, {ui::kKeyEnd});
  EXPECT_EQ(ui::RowText(3).substr(1, 7), "Area 7 ");
  EXPECT_EQ(ui::RowText(22).substr(1, 7), "Area 45");
  // 45 is odd, so the last row has no right-hand item and that half stays blank without a
  // highlight.
  EXPECT_EQ(ui::RowText(22).substr(40, 39), std::string(39, ' '));
  EXPECT_EQ(ui::CellAt(2, 22).attribute, 0x70);
  EXPECT_EQ(ui::CellAt(41, 22).attribute, 0x1F);
}

TEST_F(PickListTest, EnterSelectsUntilUnboundAndBoundKeysReturnTheirCommand) {
  ui::PickList list = List(10);
  ui::PickResult result = Run(list, {ui::kKeyDown, ui::kKeyEnter});
  EXPECT_EQ(result.end, ui::PickEnd::Select);
  EXPECT_EQ(list.current, 3);

  ui::BindPickKey(ui::kKeySpace, 1);
  ui::BindPickKey(ui::kKeyF10, 5);
  ui::UnbindPickKey(ui::kKeyEnter);
  // The list keeps its position between runs: the unbound Enter is passed over, Right moves from 3
  // to 4, and Space ends the run with its command.
  result = Run(list, {ui::kKeyEnter, ui::kKeyRight, ui::kKeySpace});
  EXPECT_EQ(result.end, ui::PickEnd::Command);
  EXPECT_EQ(result.command, 1);
  EXPECT_EQ(result.key, ui::kKeySpace);
  EXPECT_EQ(list.current, 4);

  result = Run(list, {ui::kKeyF10});
  EXPECT_EQ(result.command, 5);
  ui::UnbindPickKey(ui::kKeyF10);
  // Neither the unbound F10 nor x ends the list, so the Escape added by Run does.
  result = Run(list, {ui::kKeyF10, 'x'});
  EXPECT_EQ(result.end, ui::PickEnd::Escape);

  // Brings back the default meaning of Enter, which was unbound above.
  ui::ResetPickKeys();
  EXPECT_EQ(Run(list, {ui::kKeyEnter}).end, ui::PickEnd::Select);
}

}  // namespace
