// The help window, the preview of F10 and the question that Ctrl-P and Alt-0
// ask before processing.
#include "editor/preview.h"
#include "editor_fixture.h"
#include "filedb/file_database.h"
#include "filedb/file_record_add.h"
#include "filedb/file_record_builder.h"
#include "host/action_log.h"
#include "host/host_config.h"
#include "isam/engine.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"
#include "ui/text.h"

namespace editor_test {
namespace {

using namespace ui;

TEST_F(EditorTest, F1AndQuestionMarkShowEveryKeyAndAnyKeyCloses) {
  for (Key key : {kKeyF1, kKeyQuestionMark}) {
    SCOPED_TRACE(key);
    Afresh({"A", "B"});
    EXPECT_FALSE(Run({key}));
    EXPECT_TRUE(CaptureShows(" Keys "));
    for (const char* shown :
         {"Space", "Alt-I", "Alt-A", "Alt-D", "Alt-C", "/, F3", "F2 ", "F10", "Ctrl-P, Alt-0", "ESC, Ctrl-C", "F1, ?"})
      EXPECT_TRUE(CaptureShows(shown)) << shown;
    // Whole lines, none cut at the frame.
    for (const char* shown : {"mark the area for deletion (again: unmark) ", "mark the area for clearing (again: unmark) ",
                              "quit (asks first when something is tagged ", "preview what F10 will do, and every file ",
                              "find an area by name; n, F3: the next one ", " works as well. "})
      EXPECT_TRUE(CaptureShows(shown)) << shown;
    EXPECT_TRUE(CaptureShows(" Press any key "));
    // The help window took the first fed key (ESC); the second ESC quit.
    EXPECT_EQ(OpenWindowCount(), 0);
  }
  // Any key closes it and the list is back as it was; nothing changes.
  Afresh({"A", "B"});
  EXPECT_FALSE(Run({kKeyF1, 'x'}));
  EXPECT_FALSE(CaptureShows(" Keys "));
  EXPECT_EQ(capture.highlighted, "(  )  1. A");
  EXPECT_FALSE(host::programValues.listChanged);
}

TEST_F(EditorTest, CtrlPAndAlt0AskBeforeProcessingAndNKeepsEditing) {
  for (Key key : {kKeyCtrlP, kKeyAlt0}) {
    SCOPED_TRACE(key);
    Afresh({"A", "B"});
    // Y processes, as F10 does.
    EXPECT_TRUE(Run({kKeyAltD, key, 'y'}));
    EXPECT_TRUE(host::programValues.listChanged);
    EXPECT_EQ(OpenWindowCount(), 0);

    // N (and Enter, the default) go back to the list with nothing lost.
    for (Key answer : {Key('N'), kKeyEnter}) {
      Afresh({"A", "B"});
      EXPECT_FALSE(Run({kKeyAltD, key, answer}));  // then the fixture's ESC, Y quit
      ASSERT_TRUE(capture.taken);
      EXPECT_FALSE(CaptureShows(" Process Request "));
      EXPECT_EQ(capture.highlighted, "(  )  2. B");
      EXPECT_TRUE(host::AreaAt(host::areaTable, 1)->deleted);
    }
  }
  // The question, in the style of the exit request.
  Afresh({"A", "B"});
  Run({kKeyAltD, kKeyCtrlP});
  EXPECT_NE(capture.rows[8].find(" Process Request "), std::string::npos);
  EXPECT_EQ(capture.rows[8].substr(21, 2), "\xDA\xC4");
  EXPECT_NE(capture.rows[10].find("The host files will be rewritten!"), std::string::npos);
  EXPECT_EQ(capture.rows[12].substr(23, 32), "  Process the changes (Y/N) [N] ");
}

struct PreviewTest : EditorTest {
  support::TempDir home, database, programDir;
  void SetUp() override {
    EditorTest::SetUp();
    host::programValues.homeDir = home.path;
    host::makewildRecord = support::MakewildRecord({database.path, home.path, 0, 0, 5});
    host::OverrideActionLogDirectory(programDir.path);
  }
  void TearDown() override {
    host::OverrideActionLogDirectory({});
    EditorTest::TearDown();
  }
  // Tag area 5 and insert it before area 2, delete area 3, clear area 4:
  // 1, 5 (now 2), 2 (now 3), 3 deleted, 4 cleared (stays 4).
  const std::vector<Key> kEdits{kKeyEnd, kKeySpace, kKeyRight, kKeyAltI, kKeyRight, kKeyRight, kKeyAltD, kKeyAltC};
};

TEST_F(PreviewTest, ListsEveryChangeAndEveryFileF10WillWrite) {
  MakeAreas({"Uploads", "Games", "Old files", "Utilities", "Text files"});
  std::vector<Key> script = kEdits;
  script.push_back(kKeyF2);
  Run(script);
  std::vector<std::string> expected = {
      "",
      " Areas to delete: 1 (the area and its file records go)",
      "     Old    New  Name",
      "       3      -  Old files",
      " Areas to clear: 1 (its file records go; the area stays, named \"Cleared by",
      "  Dovetal v1.07\")",
      "     Old    New  Name",
      "       4      4  Utilities",
      " Areas to renumber: 2 (the area keeps its file records under the new",
      "  number)",
      "     Old    New  Name",
      "       5      2  Text files",
      "       2      3  Games",
      "",
      " Files F10 will write (home directory " + home.path + "):",
      "   the file database ALLFILES, with its .IX and .DIA files",
      "     " + database.path + "ALLFILES.DAT",
      "     !! outside the home directory",
      "   FILEAREA.DAT, written as FILEAREA.$$$; the old one is kept as",
      "     FILEAREA.DVT",
      "     " + home.path + "FILEAREA.DAT",
      "   CONFDESC.DAT, written as CONFDESC.$$$; the old one is kept as",
      "     CONFDESC.DVT",
      "     " + home.path + "CONFDESC.DAT",
      "   MAKEWILD.DAT (the number of areas)",
      "     " + home.path + "MAKEWILD.DAT",
      "   NODEINFO.DAT (the number of file records)",
      "     " + home.path + "NODEINFO.DAT",
      "   SECLEVEL.DAT",
      "     " + home.path + "SECLEVEL.DAT",
      "   DOVETAL.RUN, copies of these files as they are now (dovetal --undo puts",
      "     them back)",
      "     " + home.path + "DOVETAL.RUN/",
      "   DOVETAL.LOG, the action log",
      "     " + programDir.path + "DOVETAL.LOG",
      "   DOVETAL.ERR, only when an error is reported",
  };
  std::vector<std::string> lines = editor::PreviewLines(74);
  ASSERT_GE(lines.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  EXPECT_TRUE(lines[expected.size()].ends_with("DOVETAL.ERR")) << lines[expected.size()];

  // On the screen: the first 19 lines inside the frame, which says how many
  // there are; the editor's changes are untouched.
  ASSERT_TRUE(capture.taken);
  EXPECT_NE(capture.rows[2].find(" Preview: what F10 will do "), std::string::npos);
  for (int row = 0; row < 19; ++row) EXPECT_EQ(TrimRight(capture.rows[3 + row].substr(3, 74)), lines[row]) << row;
  EXPECT_NE(capture.rows[22].find(" Lines 1-19 of " + std::to_string(lines.size()) + " "), std::string::npos);
  EXPECT_NE(capture.rows[22].find(" ESC-Close "), std::string::npos);
  EXPECT_EQ(AllItems(), (std::vector<std::string>{"(  )  1. Uploads", "(  )  2. Text files", "(  )  3. Games",
                                                  "(*D)  4. Old files", "(*C)  5. "}));
}

TEST_F(PreviewTest, ScrollsAndOnlyEscCloses) {
  MakeAreas({"Uploads", "Games", "Old files", "Utilities", "Text files"});
  std::vector<Key> script = kEdits;
  script.insert(script.end(), {kKeyF2, kKeyPgDn, kKeyDown, 'x', kKeySpace, kKeyF10});
  Run(script);  // ESC, then the exit request
  std::vector<std::string> lines = editor::PreviewLines(74);
  size_t first = std::min<size_t>(19 + 1, lines.size() - 19);  // PgDn, then one line on, never past the last page
  ASSERT_TRUE(capture.taken);
  for (size_t row = 0; row < 19; ++row)
    EXPECT_EQ(TrimRight(capture.rows[3 + row].substr(3, 74)), lines[first + row]) << row;
  EXPECT_EQ(OpenWindowCount(), 0);
  EXPECT_TRUE(host::programValues.listChanged);  // x, Space and F10 were shown the window, not the list
  EXPECT_EQ(editor::tagList.count, 0);
}

TEST_F(PreviewTest, NothingChangedSaysF10WritesNothing) {
  MakeAreas({"Uploads", "Games"});
  Run({kKeySpace, kKeyF2});
  EXPECT_TRUE(CaptureShows(" Nothing has been changed: F10 now ends Dovetal without writing anything."));
  EXPECT_FALSE(CaptureShows("Files F10 will write"));
}

TEST_F(PreviewTest, CountsEachAreasFileRecordsInTheOpenFileDatabase) {
  MakeAreas({"Uploads", "Games", "Old files", "Utilities", "Text files"});
  isam::IsamInit(0, 0x40000000, 0);
  ASSERT_TRUE(isam::RecordBufferAlloc(512));
  filedb::OpenFileDatabase();
  ASSERT_TRUE(filedb::fileDbOpen);
  // Old area n holds n * 2 records, area 2 none.
  uint32_t seed = 1;
  for (uint16_t area : {1, 3, 4, 5})
    for (int i = 0; i < area * 2; ++i, ++seed)
      ASSERT_NE(filedb::AddFileRecord(filedb::fileDb, filedb_test::MakeRecord({"F" + std::to_string(seed), area, {}, {}, 0, 0, seed})), 0);

  Run(kEdits);
  std::vector<std::string> lines = editor::PreviewLines(74);
  filedb::CloseFileDatabase();
  isam::RecordBufferFree();
  isam::IsamExit();

  // The counts stand right-aligned under their head.
  const std::string heads = "     Old    New  Name                            File records";
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(at(heads));
  EXPECT_TRUE(at("       3      -  Old files                                  6"));
  EXPECT_TRUE(at("       4      4  Utilities                                  8"));
  EXPECT_TRUE(at("       5      2  Text files                                10"));
  EXPECT_TRUE(at("       2      3  Games                                      0"));
  EXPECT_TRUE(at("     " + database.path + "ALLFILES.DAT"));
}

}  // namespace
}  // namespace editor_test
