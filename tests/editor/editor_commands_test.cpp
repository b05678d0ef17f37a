// The editor's commands as key sequences on the list A B C D E: the items
// afterwards (order, marks, tag numbers), the highlight, listChanged.
#include "editor_fixture.h"

namespace editor_test {
namespace {

using namespace ui;

// One row of the table below: the keys to press on a fresh list A B C D E and what the list must
// look like afterwards.
struct CommandCase {
  const char* what;
  // A script that raises an error message ends with 'x', which closes the message, so the capture
  // shows the list and not the message.
  std::vector<Key> script;
  // Compared with the table after the run has ended: order, marks and tag numbers outlive quitting
  // with ESC.
  std::vector<std::string> items;
  // Taken from the screen when the script ran out, with trailing blanks cut: a cleared item 2 is
  // "(*C)  2." here but "(*C)  2. " in items.
  std::string highlighted;
  // Tagging and untagging alone leave this false; marking an area and then unmarking it still
  // leaves it true.
  bool listChanged;
};

const CommandCase kCommandCases[] = {
    {"tag D then E, insert before B",
     {kKeyRight, kKeyRight, kKeyRight, kKeySpace, kKeySpace, kKeyRight, kKeyAltI},
     {"(  )  1. A", "(  )  2. D", "(  )  3. E", "(  )  4. B", "(  )  5. C"},
     "(  )  2. D",
     true},
    {"tag E then B, insert before D",
     {kKeyEnd, kKeySpace, kKeyRight, kKeySpace, kKeyRight, kKeyAltI},
     {"(  )  1. A", "(  )  2. C", "(  )  3. E", "(  )  4. B", "(  )  5. D"},
     "(  )  4. B",
     true},
    {"insert onto a tagged area is refused but counts as a change",
     {kKeyRight, kKeySpace, kKeyLeft, kKeyAltI, 'x'},
     {"(  )  1. A", "( 1)  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "( 1)  2. B",
     true},
    {"insert with nothing tagged changes nothing",
     {kKeyRight, kKeyAltI, 'x'},
     {"(  )  1. A", "(  )  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "(  )  2. B",
     false},
    {"tag A then B, insert after the last area",
     {kKeySpace, kKeySpace, kKeyEnd, kKeyAltA},
     {"(  )  1. C", "(  )  2. D", "(  )  3. E", "(  )  4. A", "(  )  5. B"},
     "(  )  3. E",
     true},
    {"tag E then B, insert after C",
     {kKeyEnd, kKeySpace, kKeyRight, kKeySpace, kKeyAltA},
     {"(  )  1. A", "(  )  2. C", "(  )  3. E", "(  )  4. B", "(  )  5. D"},
     "(  )  2. C",
     true},
    {"insert after a tagged area is refused but counts as a change",
     {kKeySpace, kKeyLeft, kKeyAltA, 'x'},
     {"( 1)  1. A", "(  )  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "( 1)  1. A",
     true},
    {"insert after with nothing tagged changes nothing",
     {kKeyRight, kKeyAltA, 'x'},
     {"(  )  1. A", "(  )  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "(  )  2. B",
     false},
    {"insert before a deleted area moves only the tagged one",
     {kKeyRight, kKeyRight, kKeyRight, kKeyAltD, kKeyHome, kKeySpace, kKeyRight, kKeyRight, kKeyAltI},
     {"(  )  1. B", "(  )  2. C", "(  )  3. A", "(*D)  4. D", "(  )  5. E"},
     "(*D)  4. D",
     true},
    {"untagging keeps the highlight and closes the gap",
     {kKeySpace, kKeySpace, kKeySpace, kKeyLeft, kKeyLeft, kKeySpace},
     {"( 1)  1. A", "(  )  2. B", "( 2)  3. C", "(  )  4. D", "(  )  5. E"},
     "(  )  2. B",
     false},
    {"tagging the last item brings the highlight back to item 1",
     {kKeyEnd, kKeySpace},
     {"(  )  1. A", "(  )  2. B", "(  )  3. C", "(  )  4. D", "( 1)  5. E"},
     "(  )  1. A",
     false},
    {"Alt-D twice moves on both times",
     {kKeyAltD, kKeyLeft, kKeyAltD},
     {"(  )  1. A", "(  )  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "(  )  2. B",
     true},
    {"Alt-D on a tagged area drops its tag and keeps the highlight",
     {kKeySpace, kKeySpace, kKeySpace, kKeyLeft, kKeyLeft, kKeyAltD},
     {"( 1)  1. A", "(*D)  2. B", "( 2)  3. C", "(  )  4. D", "(  )  5. E"},
     "(*D)  2. B",
     true},
    {"Alt-C on a deleted area makes it cleared only",
     {kKeyAltD, kKeyLeft, kKeyAltC},
     {"(*C)  1. ", "(  )  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "(  )  2. B",
     true},
    {"Alt-C twice, Alt-D on a cleared area",
     {kKeyAltC, kKeyLeft, kKeyAltC, kKeyAltC, kKeyLeft, kKeyAltD},
     {"(  )  1. A", "(*D)  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "(  )  3. C",
     true},
    {"Space on a deleted or cleared area does nothing, not even move",
     {kKeyAltD, kKeyLeft, kKeySpace, kKeyRight, kKeyAltC, kKeyLeft, kKeySpace},
     {"(*D)  1. A", "(*C)  2. ", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "(*C)  2.",
     true},
    {"Enter does nothing",
     {kKeyRight, kKeyEnter},
     {"(  )  1. A", "(  )  2. B", "(  )  3. C", "(  )  4. D", "(  )  5. E"},
     "(  )  2. B",
     false},
};

TEST_F(EditorTest, CommandSequences) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    MakeAreas({"A", "B", "C", "D", "E"});
    EXPECT_FALSE(Run(c.script));  // ended by ESC (and Y) after the script
    EXPECT_EQ(AllItems(), c.items);
    EXPECT_EQ(capture.highlighted, c.highlighted);
    EXPECT_EQ(host::programValues.listChanged, c.listChanged);
    // oldNumber never changes: the names A..E were records 1..5.
    for (const host::AreaNode* area = host::areaTable.head; area; area = area->next)
      EXPECT_EQ(area->oldNumber, host::AreaName(*area)[0] - 'A' + 1);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

// Tag numbers are padded to two places and item numbers to three, so names line up up to item 999.
TEST_F(EditorTest, ItemTextsPadNumbersAndShowNamesAsStored) {
  std::vector<std::string> names;
  for (int i = 1; i <= 120; ++i) names.push_back("Area " + std::to_string(i));
  names[2] = "Old files";
  names[11] = "Games";
  // The length is given as 8; with the 9 characters of "(  )100. " before it, the item fills the
  // 17 columns compared below.
  names[99] = std::string("Caf\x82\x01\x1B[2J", 8);
  MakeAreas(names);
  // tag 11 and 12, delete 3, clear 4, then show item 100.
  std::vector<Key> script{kKeyRight, kKeyRight, kKeyAltD, kKeyAltC};
  // The highlight is on 5 after the delete and the clear, since both move on; six Rights bring it
  // to 11. The two Spaces leave it on 13, End goes to 120 and two Lefts to 118.
  script.insert(script.end(), 6, kKeyRight);
  script.insert(script.end(), {kKeySpace, kKeySpace, kKeyEnd, kKeyLeft, kKeyLeft});
  Run(script);
  EXPECT_EQ(editor::ItemText(3), "(*D)  3. Old files");
  EXPECT_EQ(editor::ItemText(4), "(*C)  4. ");
  EXPECT_EQ(editor::ItemText(11), "( 1) 11. Area 11");
  EXPECT_EQ(editor::ItemText(12), "( 2) 12. Games");
  EXPECT_EQ(editor::ItemText(100), "(  )100. " + names[99]);
  // One past the last item gives an empty text.
  EXPECT_EQ(editor::ItemText(121), "");
  EXPECT_EQ(capture.highlighted, TrimRight("(  )118. Area 118"));
  // The odd bytes reach the model as they are; the terminal shows them as glyphs.
  bool found = false;
  // The captured rows are searched because the list window is closed once Run returns. Both
  // indexes are one less than the screen position, which counts from 1.
  for (int row = 3; row <= 23 && !found; ++row)
    for (int column : {2, 41})
      if (capture.rows[row - 1].substr(column - 1, 17) == "(  )100. " + names[99]) found = true;
  EXPECT_TRUE(found);
}

TEST_F(EditorTest, TheTagListHoldsNinetyNine) {
  std::vector<std::string> names;
  // 99 areas fill the tag list, the 100th is refused, and the 101st later takes the freed place.
  for (int i = 1; i <= 101; ++i) names.push_back("Area " + std::to_string(i));
  MakeAreas(names);
  std::vector<Key> script(99, kKeySpace);  // tags 1..99, the highlight on 100
  script.push_back(kKeySpace);             // the tagging error
  // The keys run out while the error is showing, so the capture holds it; the first ESC fed only
  // closes that window.
  Run(script);
  EXPECT_TRUE(CaptureShows(" Tagging Error! "));
  EXPECT_TRUE(CaptureShows(" Sorry, you will have to untag a previous selection.  Our tag limit is"));
  EXPECT_TRUE(CaptureShows(" set at 99 areas."));
  EXPECT_EQ(editor::tagList.count, 99);
  EXPECT_EQ(editor::ItemText(99), "(99) 99. Area 99");
  EXPECT_EQ(editor::ItemText(100), "(  )100. Area 100");

  // Untagging one of the 99 makes room; the numbers behind it shrink.
  TearDown();
  SetUp();
  MakeAreas(names);
  script.assign(99, kKeySpace);
  // The 100th Space is refused and 'x' closes the error. Home and Space untag area 1, so the tags
  // of areas 2 to 99 drop to 1 to 98; End and Space then give area 101 the tag 99.
  script.insert(script.end(), {kKeySpace, 'x', kKeyHome, kKeySpace, kKeyEnd, kKeySpace});
  Run(script);
  EXPECT_EQ(editor::tagList.count, 99);
  EXPECT_EQ(editor::ItemText(1), "(  )  1. Area 1");
  EXPECT_EQ(editor::ItemText(2), "( 1)  2. Area 2");
  EXPECT_EQ(editor::ItemText(101), "(99)101. Area 101");
}

}  // namespace
}  // namespace editor_test
