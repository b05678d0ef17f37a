// The main screen, the list window, the memory figure, the exit request and
// the editor's ends.
#include "editor_fixture.h"
#include "ui/text.h"

namespace editor_test {
namespace {

using namespace ui;

TEST_F(EditorTest, MainScreenLayout) {
  platform::SetNotionalHeap(640 * 1024 + 1023);
  editor::DrawMainScreen();
  EXPECT_EQ(RowText(1).substr(0, 16), " Dovetal v1.07, ");
  EXPECT_EQ(CellAt(1, 1).attribute, 0x30);
  EXPECT_EQ(CellAt(80, 1).attribute, 0x30);
  EXPECT_EQ(RowText(25), "  Alt-C-Clear  Alt-D-Delete  Alt-I-Insert  SPACE-Tag  F10-Process     ESC-QUIT" +
                             std::string(2, ' '));
  // Keys red on cyan, meanings black on cyan.
  std::string attributes;
  for (int column = 1; column <= 80; ++column) attributes += CellAt(column, 25).attribute == 0x34 ? 'K' : '.';
  auto keyCells = [](int n) { return std::string(n, 'K'); };
  auto barCells = [](int n) { return std::string(n, '.'); };
  EXPECT_EQ(attributes, barCells(2) + keyCells(5) + barCells(8) + keyCells(5) + barCells(9) + keyCells(5) +
                            barCells(9) + keyCells(6) + barCells(5) + keyCells(3) + barCells(10) + keyCells(6) +
                            barCells(7));
  // The hatched background, and the memory figure in whole kilobytes.
  EXPECT_EQ(CellAt(1, 2).character, 177);
  EXPECT_EQ(CellAt(40, 13).character, 177);
  EXPECT_EQ(CellAt(40, 13).attribute, 0x1F);
  EXPECT_EQ(RowText(24).substr(65), " Memory: 640k " + std::string(1, '\xB1'));
  EXPECT_EQ(CellAt(66, 24).attribute, 0x1F);
}

TEST_F(EditorTest, TheMemoryFigureNeverRunsPastColumnEighty) {
  for (uint64_t kilobytes : {uint64_t{0}, uint64_t{9999}, uint64_t{10000}, uint64_t{64} << 20}) {
    platform::SetNotionalHeap(kilobytes * 1024);
    InitScreen();
    editor::DrawMainScreen();
    std::string expected = kilobytes > 9999 ? "9999" : std::to_string(kilobytes);
    std::string figure = " Memory: " + expected + "k ";
    EXPECT_EQ(RowText(24).substr(65, figure.size()), figure);
  }
  // A figure that shrinks leaves no digits of the longer one behind.
  platform::SetNotionalHeap(9999 * 1024);
  editor::DrawMainScreen();
  platform::SetNotionalHeap(5 * 1024);
  editor::ShowMemoryFigure();
  EXPECT_EQ(RowText(24).substr(65), " Memory: 5k    ");
}

TEST_F(EditorTest, TheListWindowAndTheFigureOverItsFrame) {
  platform::SetNotionalHeap(2000 * 1024);
  std::vector<std::string> names;
  for (int i = 1; i <= 50; ++i) names.push_back("Area " + std::to_string(i));
  MakeAreas(names);
  editor::DrawMainScreen();
  std::vector<std::string> before;
  for (int row = 1; row <= 25; ++row) before.push_back(RowText(row));
  Run({kKeyRight, kKeySpace});
  ASSERT_TRUE(capture.taken);
  // Two items of 39 columns a row, 42 a page; the current one in 0x70.
  EXPECT_EQ(capture.rows[2].substr(1, 78), PadRight("(  )  1. Area 1", 39) + PadRight("( 1)  2. Area 2", 39));
  EXPECT_EQ(capture.rows[22].substr(1, 78), PadRight("(  ) 41. Area 41", 39) + PadRight("(  ) 42. Area 42", 39));
  EXPECT_EQ(capture.highlighted, "(  )  3. Area 3");
  // The figure is redrawn over the lower frame; open windows are charged to the heap.
  std::string figure = capture.rows[23].substr(65, 15);
  ASSERT_EQ(figure.substr(0, 9), " Memory: ");
  size_t digits = figure.find("k ", 9);
  ASSERT_NE(digits, std::string::npos);
  EXPECT_LE(std::stoi(figure.substr(9, digits - 9)), 2000);
  EXPECT_EQ(figure.substr(digits + 2), std::string(15 - digits - 2, '\xC4'));  // the frame goes on
  // After the editor the main screen is back as it was.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), before[row - 1]) << row;

  // The figure stands over the frame before the first command too.
  TearDown();
  SetUp();
  MakeAreas(names);
  Run({});
  EXPECT_EQ(capture.rows[23].substr(65, 9), " Memory: ");
}

TEST_F(EditorTest, MessageWindows) {
  struct Case {
    std::vector<Key> script;
    std::string title;
    std::vector<std::string> lines;  // window rows 2.. (screen rows 10..), from column 4
  } cases[] = {
      {{kKeyAltI},
       " Insert Error! ",
       {" You will have to tag something in order to do an insert!", "",
        "                            Press any key....."}},
      {{kKeySpace, kKeyLeft, kKeyAltI},
       " Insert Error! ",
       {" Uh, I don't think I'll do that!   Please select another insert position.", "",
        "                            Press any key....."}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    MakeAreas({"A", "B"});
    Run(c.script);
    ASSERT_TRUE(capture.taken);
    EXPECT_NE(capture.rows[7].find(c.title), std::string::npos);
    EXPECT_EQ(capture.rows[8].substr(3, 73), std::string(73, ' '));
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(TrimRight(capture.rows[9 + i].substr(3, 73)), c.lines[i]);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

TEST_F(EditorTest, EscQuitsAtOnceWhenThereIsNothingToLose) {
  MakeAreas({"A", "B"});
  EXPECT_FALSE(Run({kKeyRight, kKeyEscape, 'Y'}));
  EXPECT_EQ(keys.keys.size(), 1u);  // the Y was never asked for
  EXPECT_FALSE(host::programValues.listChanged);
}

TEST_F(EditorTest, EscAfterTaggingAsksTheExitRequest) {
  MakeAreas({"A", "B"});
  EXPECT_FALSE(Run({kKeySpace, kKeyEscape}));
  EXPECT_TRUE(CaptureShows(" Exit Request "));
  EXPECT_TRUE(CaptureShows("All changes will be lost!"));
  EXPECT_TRUE(CaptureShows("    Abort program (Y/N) [N] "));
  EXPECT_EQ(OpenWindowCount(), 0);

  // N and Enter go back to the list; F10 then ends it with the tags dropped.
  for (Key answer : {Key('N'), Key('n'), kKeyEnter}) {
    SCOPED_TRACE(answer);
    TearDown();
    SetUp();
    MakeAreas({"A", "B"});
    EXPECT_TRUE(Run({kKeySpace, kKeyEscape, answer, kKeyAltD, kKeyF10}));
    EXPECT_TRUE(host::AreaAt(host::areaTable, 2)->deleted);
    EXPECT_TRUE(host::programValues.listChanged);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

TEST_F(EditorTest, F10WithOnlyTagsReturnsWithNothingChanged) {
  MakeAreas({"A", "B", "C"});
  EXPECT_TRUE(Run({kKeySpace, kKeySpace, kKeyF10}));
  EXPECT_FALSE(host::programValues.listChanged);
  EXPECT_EQ(AllItems(), (std::vector<std::string>{"( 1)  1. A", "( 2)  2. B", "(  )  3. C"}));
  EXPECT_EQ(OpenWindowCount(), 0);
}

TEST_F(EditorTest, ARunStartsAfresh) {
  MakeAreas({"A", "B", "C"});
  host::programValues.listChanged = true;
  host::AreaNode* c = host::AreaAt(host::areaTable, 3);
  editor::AppendTag(*c);
  EXPECT_FALSE(Run({kKeyEscape}));  // nothing tagged, nothing changed: no question
  EXPECT_FALSE(c->tagged);
  EXPECT_EQ(editor::tagList.count, 0);
}

TEST_F(EditorTest, WindowsThatCannotOpen) {
  MakeAreas({"A", "B"});
  FailWindowOpens(true);
  EXPECT_TRUE(Run({kKeySpace}));  // no list window: end, with nothing changed
  EXPECT_FALSE(host::programValues.listChanged);
  EXPECT_EQ(editor::tagList.count, 0);
  FailWindowOpens(false);

  // A message or exit window that cannot open drops the command.
  int step = 0;
  keys.whenEmpty = [&] {
    if (step++ == 0) {
      FailWindowOpens(true);
      keys.keys.insert(keys.keys.end(), {kKeyAltI, kKeyEscape, kKeyEscape, kKeyAltD});
    } else {
      FailWindowOpens(false);
      keys.keys.push_back(kKeyF10);
    }
  };
  EXPECT_TRUE(Run({kKeySpace, kKeyLeft}));  // A tagged and current: Alt-I is refused
  EXPECT_TRUE(host::AreaAt(host::areaTable, 1)->deleted);
  EXPECT_EQ(editor::tagList.count, 0);
  EXPECT_TRUE(host::programValues.listChanged);
  EXPECT_EQ(OpenWindowCount(), 0);
}

}  // namespace
}  // namespace editor_test
