// The run from the editor's F10 to the end: nothing is written when nothing
// changed; otherwise the status line, every host file step and the
// completion dialog.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "filedb/file_database.h"
#include "filedb/file_record_add.h"
#include "filedb/file_record_builder.h"
#include "host/action_log.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "isam/engine.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "ui/keys.h"
#include "ui/text.h"

namespace {

using app_test::ShellTest;

using support::FilesIn;

struct ProcessChangesTest : ShellTest {
  support::TempDir home;
  void SetUp() override {
    ShellTest::SetUp();
    host::OverrideActionLogDirectory(work.path);
    app_test::WriteProcessingHost(home.path, 12);
  }
  void TearDown() override {
    host::OverrideActionLogDirectory({});
    ShellTest::TearDown();
  }
  int Run() {
    return app_test::RunShellOn(home.path);
  }
};

TEST_F(ProcessChangesTest, F10WithNothingChangedWritesNothing) {
  auto before = FilesIn(home.path);
  keys.keys = {ui::kKeySpace, ui::kKeyF10};  // a tag alone is no change
  EXPECT_EQ(Run(), 0);
  // Every host file as it was, and no backup or temporary file beside them
  // (the file database, created at start-up when missing, is not looked at).
  auto after = FilesIn(home.path);
  for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
  for (const char* name : {"FILEAREA.DVT", "FILEAREA.$$$", "CONFDESC.DVT", "CONFDESC.$$$"})
    EXPECT_FALSE(support::PathExists(home.path + name)) << name;
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.LOG"));
  EXPECT_EQ(console, "Nothing to process: no area was moved, deleted or cleared.\nThanks for using Dovetal v1.07!\n");
}

TEST_F(ProcessChangesTest, ShowsTheStatusLineAndTheCompletionDialog) {
  std::vector<std::string> rows;
  std::vector<uint8_t> attributes;
  // ALLFILES holds 2 records of area 1, 1 of area 2 and 3 of area 3.
  isam::IsamInit(0, 0x40000000, 0);
  ASSERT_TRUE(isam::RecordBufferAlloc(512));
  host::programValues.homeDir = home.path;
  host::ReadHostConfig();
  filedb::OpenFileDatabase();
  uint32_t seed = 1;
  for (uint16_t area : {1, 1, 2, 3, 3, 3}) {
    filedb::FileRecord record = filedb_test::MakeRecord({"F" + std::to_string(seed), area, {}, {}, 0, 0, seed});
    ASSERT_NE(filedb::AddFileRecord(filedb::fileDb, record), 0);
    ++seed;
  }
  filedb::CloseFileDatabase();
  isam::RecordBufferFree();
  isam::IsamExit();

  keys.keys = {ui::kKeyAltD, ui::kKeyF10};
  keys.whenEmpty = [&] {  // the completion dialog waits for its key
    for (int row = 9; row <= 15; ++row) rows.push_back(ui::RowText(row));
    for (auto [column, row] : {std::pair{22, 9}, {58, 15}, {40, 12}, {30, 11}, {36, 9}, {1, 25}, {80, 25}})
      attributes.push_back(ui::CellAt(column, row).attribute);
    rows.push_back(ui::RowText(25));
    keys.keys.push_back('x');
    keys.whenEmpty = nullptr;
  };
  EXPECT_EQ(Run(), 0);

  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].substr(21, 37), "\xDA" + std::string(13, '\xC4') + " Status " + std::string(14, '\xC4') + "\xBF");
  EXPECT_EQ(rows[2].substr(22, 35), "       Process is complete!        ");
  EXPECT_EQ(rows[4].substr(22, 35), "         Press any key...          ");
  EXPECT_EQ(rows[6].substr(21, 37), "\xC0" + std::string(35, '\xC4') + "\xD9");
  EXPECT_EQ(attributes, (std::vector<uint8_t>{0x1F, 0x1F, 0x1F, 0x1F, 0x2F, 0xB4, 0xB4}));
  EXPECT_EQ(rows[7], ui::PadRight(" Standby....Processing Changes!", 80));

  // Afterwards the status line is empty, red on cyan, and every step has run.
  EXPECT_EQ(ui::RowText(25), std::string(80, ' '));
  EXPECT_EQ(ui::CellAt(1, 25).attribute, 0x34);
  EXPECT_EQ(ui::CellAt(80, 25).attribute, 0x34);
  EXPECT_EQ(ui::OpenWindowCount(), 0);
  for (const char* written : {"FILEAREA.DVT", "CONFDESC.DVT"}) EXPECT_TRUE(support::PathExists(home.path + written));
  EXPECT_TRUE(support::PathExists(work.path + "DOVETAL.LOG"));
  // The closing lines say what the run did, where the log went and where
  // the copies for an undo are.
  EXPECT_EQ(console,
            "Processed: 1 area deleted, 0 areas cleared, 2 areas renumbered.\n"
            "File records: 2 removed, 4 renumbered.\n"
            "Action log: " + work.path + "DOVETAL.LOG\n"
            "Copies for dovetal --undo: " + home.path + "DOVETAL.RUN/\n"
            "Thanks for using Dovetal v1.07!\n");
}

}  // namespace
