// Finding an area by name: "/" asks on row 25, Enter finds the first match
// at or after the highlight, "n" and F3 the next; case folds in code page
// 437; no match is said on row 25; the key bar comes back as it was.
#include "editor/area_search.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using namespace ui;

// "Café Music" and "Spiele für Kinder" in code page 437.
const std::vector<std::string> kNames = {"Uploads", "Games", "Caf\x82 Music", "Old games", "Spiele f\x81r Kinder",
                                         "Windows"};

std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> keys;
  for (char character : text) keys.push_back(static_cast<uint8_t>(character));
  return keys;
}

std::vector<Key> Script(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (const std::vector<Key>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

TEST_F(EditorTest, SearchFindsTheFirstMatchAtOrAfterTheHighlightAndTheNext) {
  struct Case {
    const char* what;
    std::vector<Key> script;
    std::string highlighted;
  };
  const std::vector<Key> findGame = Script({{kKeySlash}, Typed("game"), {kKeyEnter}});
  const Case cases[] = {
      {"the first match", findGame, "(  )  2. Games"},
      {"n finds the next", Script({findGame, {'n'}}), "(  )  4. Old games"},
      {"F3 past the last match wraps to the first", Script({findGame, {'N', kKeyF3}}), "(  )  2. Games"},
      {"from the highlight on", Script({{kKeyRight, kKeyRight}, findGame}), "(  )  4. Old games"},
      {"the highlighted area itself counts", Script({{kKeyRight}, findGame}), "(  )  2. Games"},
      {"past the last item from the first", Script({{kKeyEnd}, findGame}), "(  )  2. Games"},
      {"without regard to case", Script({{kKeySlash}, Typed("OLD G"), {kKeyEnter}}), "(  )  4. Old games"},
      {"an accented capital finds its small letter", Script({{kKeySlash}, Typed("CAF\x90"), {kKeyEnter}}),
       "(  )  3. Caf\x82 Music"},
      {"and the other way", Script({{kKeySlash}, Typed("F\x81R"), {kKeyEnter}}), "(  )  5. Spiele f\x81r Kinder"},
      {"Backspace takes back a character", Script({{kKeySlash}, Typed("x"), {kKeyBackspace}, Typed("win"), {kKeyEnter}}),
       "(  )  6. Windows"},
      {"F3 before any search asks", Script({{kKeyF3}, Typed("win"), {kKeyEnter}}), "(  )  6. Windows"},
      {"n before any search does nothing", {kKeyRight, 'n'}, "(  )  2. Games"},
      {"ESC cancels", Script({{kKeySlash}, Typed("win"), {kKeyEscape, 'n'}}), "(  )  1. Uploads"},
      {"Enter with nothing typed finds nothing", {kKeyRight, kKeySlash, kKeyEnter, 'n'}, "(  )  2. Games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Afresh(kNames);
    editor::DrawMainScreen();
    const std::string keyBar = RowText(25);
    EXPECT_FALSE(Run(c.script));
    EXPECT_EQ(capture.highlighted, c.highlighted);
    EXPECT_EQ(capture.rows[24], keyBar);  // the search line is closed again
    EXPECT_FALSE(host::programValues.listChanged);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

TEST_F(EditorTest, SearchShowsWhatIsTypedAndWhenNothingMatchesOnRow25) {
  MakeAreas(kNames);
  editor::DrawMainScreen();
  std::vector<Cell> keyBar;
  for (int column = 1; column <= kScreenColumns; ++column) keyBar.push_back(CellAt(column, 25));

  Run(Script({{kKeySlash}, Typed("Caf\x82")}));
  EXPECT_EQ(capture.rows[24],
            " Find area: Caf\x82" + std::string(41, ' ') + "Enter-Find  ESC-Cancel ");
  EXPECT_EQ(CellAt(2, 25).attribute, 0x30);  // after the run: the key bar again, cell by cell
  for (int column = 1; column <= kScreenColumns; ++column) {
    EXPECT_EQ(CellAt(column, 25).character, keyBar[column - 1].character) << column;
    EXPECT_EQ(CellAt(column, 25).attribute, keyBar[column - 1].attribute) << column;
  }

  // No match: said on row 25 until a key comes; the highlight stays. "n"
  // says it again.
  for (const std::vector<Key>& script : {Script({{kKeyRight, kKeySlash}, Typed("zzz"), {kKeyEnter}}),
                                         Script({{kKeyRight, kKeySlash}, Typed("zzz"), {kKeyEnter, 'x', 'n'}})}) {
    Afresh(kNames);
    editor::DrawMainScreen();
    Run(script);
    EXPECT_EQ(capture.rows[24].substr(0, 34), " Find area: no area matches \"zzz\" ");
    EXPECT_NE(capture.rows[24].find("Press any key"), std::string::npos);
    EXPECT_EQ(capture.highlighted, "(  )  2. Games");
    EXPECT_EQ(OpenWindowCount(), 0);
  }
}

TEST_F(EditorTest, SearchScrollsToAMatchFarDownAThousandsLongList) {
  std::vector<std::string> names;
  for (int area = 1; area <= 3000; ++area) names.push_back("Area " + std::to_string(area));
  names[2499] = "Needle";
  MakeAreas(names);
  Run(Script({{kKeySlash}, Typed("needle"), {kKeyEnter}}));
  EXPECT_EQ(capture.highlighted, "(  )2500. Needle");
  EXPECT_EQ(editor::FindArea("needle", 2501), 2500);  // wrapping past item 3000
  EXPECT_EQ(editor::FindArea("", 1), 0);
  EXPECT_EQ(editor::FindArea("haystack", 1), 0);
}

}  // namespace
}  // namespace editor_test
