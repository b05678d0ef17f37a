// The help window, the preview of F10, the question that Ctrl-P and Alt-0
// ask before processing and the one F10 asks before writing outside the home
// directory.
#include <unistd.h>

#include <filesystem>

#include "editor/preview.h"
#include "editor/request_windows.h"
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

// The rows of the capture from `first` to `last` (screen rows), each cut to
// the window's inside (columns 6 to 75) and trimmed.
std::string InsideText(const Capture& capture, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string inside = capture.rows[row - 1].substr(5, 70);
    text += inside.substr(inside.find_first_not_of(' ') == std::string::npos ? 0 : inside.find_first_not_of(' '));
    text = TrimRight(text);
  }
  return text;
}

TEST_F(PreviewTest, F10AsksBeforeWritingOutsideTheHomeDirectoryNamingEveryFile) {
  // The database directory is another host's; NODEINFO.DAT is in this one.
  MakeAreas({"Uploads", "Games"});
  Run({kKeyAltD, kKeyF10});
  ASSERT_TRUE(capture.taken);
  EXPECT_NE(capture.rows[8].find(" Write Request "), std::string::npos);
  EXPECT_EQ(capture.rows[8].substr(4, 2), "\xDA\xC4");
  EXPECT_NE(capture.rows[10].find("F10 will write outside the home directory:"), std::string::npos);
  // The paths whole, one under the other, and nothing of this home.
  std::vector<std::string> shown;
  for (int row = 12; row <= 14; ++row) shown.push_back(TrimRight(capture.rows[row - 1].substr(5, 70)));
  const size_t column = shown[0].find(database.path);
  ASSERT_NE(column, std::string::npos) << shown[0];
  EXPECT_EQ(shown[0].substr(column), database.path + "ALLFILES.DAT");
  EXPECT_EQ(shown[1].substr(column), database.path + "ALLFILES.IX");
  EXPECT_EQ(shown[2].substr(column), database.path + "ALLFILES.DIA");
  EXPECT_FALSE(CaptureShows("NODEINFO.DAT"));
  EXPECT_NE(capture.rows[15].find("Process and write these files (Y/N) [N]"), std::string::npos);

  // N and Enter (the default) go back to the list with the changes kept; Y
  // processes. With nothing changed F10 writes nothing and asks nothing.
  const struct {
    std::vector<Key> script;
    bool processes;
  } answers[] = {{{kKeyAltD, kKeyF10, 'n'}, false}, {{kKeyAltD, kKeyF10, kKeyEnter}, false},
                 {{kKeyAltD, kKeyF10, 'y'}, true}};
  for (const auto& [script, processes] : answers) {
    Afresh({"Uploads", "Games"});
    EXPECT_EQ(Run(script), processes);
    EXPECT_TRUE(host::AreaAt(host::areaTable, 1)->deleted);
    EXPECT_EQ(OpenWindowCount(), 0);
  }
  Afresh({"Uploads", "Games"});
  EXPECT_TRUE(Run({kKeySpace, kKeyF10}));
  EXPECT_FALSE(capture.taken) << "a question was asked";
}

TEST_F(PreviewTest, TheHomeIsComparedAsTheSystemResolvesIt) {
  // Every file in the home directory, however the home and MAKEWILD.DAT name
  // it; or a directory of the home that is a link to elsewhere.
  std::filesystem::create_directory(home.path + "files");
  std::filesystem::create_directory_symlink(database.path, home.path + "away");
  support::TempDir links;
  std::filesystem::create_directory_symlink(home.path, links.path + "home");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(home.path.c_str()), 0);
  const struct {
    const char* what;
    std::string homeDir, databaseDir, nodeinfoDir;
    bool asks;
  } cases[] = {
      {"the home given as \".\"", "./", home.path + "files/", home.path, false},
      {"MAKEWILD.DAT naming it relative to \".\"", "./", "./files/", "./", false},
      {"the home given through a link", links.path + "home/", home.path + "files/", home.path, false},
      {"MAKEWILD.DAT naming it through a link", home.path, links.path + "home/files/", links.path + "home/", false},
      {"a directory of the home that leads elsewhere", home.path, home.path + "away/", home.path, true},
      {"a name that only starts as the home does", home.path, home.path.substr(0, home.path.size() - 1) + "x/", home.path,
       true},
  };
  std::filesystem::create_directory(home.path.substr(0, home.path.size() - 1) + "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Afresh({"Uploads", "Games"});
    host::programValues.homeDir = c.homeDir;
    host::makewildRecord = support::MakewildRecord({c.databaseDir, c.nodeinfoDir, 0, 0, 2});
    EXPECT_TRUE(Run({kKeyAltD, kKeyF10}));
    EXPECT_EQ(capture.taken && CaptureShows(" Write Request "), c.asks);
  }
  std::filesystem::remove_all(home.path.substr(0, home.path.size() - 1) + "x");
  ASSERT_EQ(chdir(previous), 0);
}

TEST_F(EditorTest, TheWriteRequestWrapsLongPathsAndKeepsWithinTheScreen) {
  // A path longer than a line is broken after a '/'; the window grows upwards
  // for many paths and says when it cannot show them all.
  const std::string deep = "/srv/" + std::string(40, 'a') + "/" + std::string(40, 'b') + "/";
  EXPECT_TRUE(editor::WriteOutsideRequested({deep + "ALLFILES.DAT"}));
  ASSERT_TRUE(capture.taken);
  EXPECT_EQ(InsideText(capture, 12, 12), "/srv/" + std::string(40, 'a') + "/");
  EXPECT_EQ(InsideText(capture, 12, 13), deep + "ALLFILES.DAT");
  EXPECT_NE(capture.rows[14].find("Process and write these files (Y/N) [N]"), std::string::npos);

  Afresh({});
  std::vector<std::string> many(8, deep + "NODEINFO.DAT");
  EXPECT_TRUE(editor::WriteOutsideRequested(many));
  ASSERT_TRUE(capture.taken);
  EXPECT_NE(capture.rows[1].find(" Write Request "), std::string::npos);
  EXPECT_NE(capture.rows[18].find("... and more: F2 lists every file"), std::string::npos);
  EXPECT_NE(capture.rows[20].find("Process and write these files (Y/N) [N]"), std::string::npos);
  EXPECT_EQ(capture.rows[22].substr(4, 2), "\xC0\xC4");
  EXPECT_EQ(capture.rows[24], ui::RowText(25)) << "the key bar is covered";
}

}  // namespace
}  // namespace editor_test
