// The number of items: areaCount, never more than the table holds; an empty
// list still ends; entries beyond the count keep their place.
#include "editor_fixture.h"

namespace editor_test {
namespace {

using namespace ui;

TEST_F(EditorTest, NothingToListStillEnds) {
  struct Case {
    std::vector<std::string> names;
    int areaCount;
  } cases[] = {{{}, 0}, {{}, 5}, {{"A", "B"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.areaCount);
    TearDown();
    SetUp();
    MakeAreas(c.names, c.areaCount);
    // Commands on no item do nothing; Alt-I reports the empty tag list.
    EXPECT_FALSE(Run({kKeySpace, kKeyAltD, kKeyAltC, kKeyDown, kKeyEnd, kKeyAltI, 'x', kKeyEscape, 'Y'}));
    EXPECT_EQ(keys.keys.size(), 1u);  // ESC quit without asking
    EXPECT_FALSE(host::programValues.listChanged);
    EXPECT_EQ(editor::tagList.count, 0);
    EXPECT_EQ(HighlightedItem(), "");
    for (const host::AreaNode* area = host::areaTable.head; area; area = area->next)
      EXPECT_FALSE(area->tagged || area->deleted || area->cleared);
    EXPECT_TRUE(Run({kKeyF10}));
  }
}

TEST_F(EditorTest, AnAreaCountBeyondTheTableIsBoundedByIt) {
  MakeAreas({"A", "B", "C"}, 40);
  EXPECT_EQ(editor::ItemCount(), 3);
  Run({kKeyEnd, kKeyAltD});  // the last item is C, and the highlight wraps to A
  EXPECT_EQ(ShownItems().size(), 0u);
  EXPECT_EQ(capture.highlighted, "(  )  1. A");
  EXPECT_TRUE(host::AreaAt(host::areaTable, 3)->deleted);
}

TEST_F(EditorTest, EntriesBeyondTheCountAreNotListedAndKeepTheirPlace) {
  MakeAreas({"A", "B", "C", "D", "E"}, 3);
  // End is C; tag it (the highlight wraps to A) and insert it before A.
  EXPECT_FALSE(Run({kKeyEnd, kKeySpace, kKeyAltI, kKeyEnd, kKeyAltC}));
  EXPECT_EQ(AllItems(), (std::vector<std::string>{"(  )  1. C", "(  )  2. A", "(*C)  3. ", "D", "E"}));
  EXPECT_EQ(host::AreaName(*host::areaTable.tail), "E");
  EXPECT_EQ(host::AreaName(*host::areaTable.tail->prev), "D");

  // Behind the last item is still before the entries beyond the count.
  Afresh({"A", "B", "C", "D", "E"});
  host::programValues.areaCount = 3;
  EXPECT_FALSE(Run({kKeySpace, kKeyEnd, kKeyAltA}));
  EXPECT_EQ(AllItems(), (std::vector<std::string>{"(  )  1. B", "(  )  2. C", "(  )  3. A", "D", "E"}));
  EXPECT_EQ(capture.highlighted, "(  )  2. C");
  EXPECT_EQ(host::AreaName(*host::areaTable.tail), "E");
}

}  // namespace
}  // namespace editor_test
