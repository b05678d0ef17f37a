#pragma once
// A run of the program shell in a fresh current directory, with scripted keys,
// the console captured and a fixed date.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/console.h"
#include "app/shell_state.h"
#include "filedb/file_database.h"
#include "filedb/file_record_add.h"
#include "filedb/file_record_builder.h"
#include "filedb/lock_retry.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "isam/engine.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "support/temp_dir.h"
#include "ui/key_source.h"
#include "ui/screen.h"

namespace app_test {

inline platform::DateTime FixedDay() { return {2026, 3, 7, 14, 5, 9, 0}; }
inline platform::DateTime NextDay() { return {2026, 3, 8, 9, 0, 0, 0}; }

struct ShellTest : ::testing::Test {
  support::TempDir work;
  std::string console;
  ui::ScriptedKeys keys;
  char previousDirectory[4096] = {};

  void SetUp() override {
    ASSERT_NE(getcwd(previousDirectory, sizeof previousDirectory), nullptr);
    ASSERT_EQ(chdir(work.path.c_str()), 0);
    unsetenv("WCHOME");
    platform::ReplaceDateTimeSource(FixedDay);
    app::ResetShellState();
    app::CaptureConsole(&console);
    ui::InitScreen();
    ui::InstallKeySource(&keys);
  }
  void TearDown() override {
    ui::InstallKeySource(nullptr);
    ui::FailWindowOpens(false);
    app::CaptureConsole(nullptr);
    platform::InstallErrorHandler(nullptr);
    platform::ReplaceDateTimeSource(nullptr);
    ASSERT_EQ(chdir(previousDirectory), 0);
  }
  std::string ErrorLog() { return support::ReadFileText(work.path + "DOVETAL.ERR"); }
};

// ALLFILES of the host in `homeDir` with one record (UPLOAD.ZIP in area 1),
// made and used once by a node (station 9) in the mode its MAKEWILD.DAT
// names, so that its DIA file is as the nodes leave it.
inline void WriteNodesFileDatabase(const std::string& homeDir) {
  host::programValues.homeDir = homeDir;
  host::ReadHostConfig();
  isam::engineSettings.stationNumber = 9;
  isam::IsamInit(host::MultiUser() ? isam::kFileSharingKind : isam::kSingleUserKind, 0x40000000, 0);
  ASSERT_TRUE(isam::RecordBufferAlloc(512));
  filedb::OpenFileDatabase();
  filedb::LockFileDatabase();
  ASSERT_NE(filedb::AddFileRecord(filedb::fileDb, filedb_test::MakeRecord({"UPLOAD.ZIP", 1})), 0);
  filedb::UnlockFileDatabase();
  filedb::CloseFileDatabase();
  filedb::ResetRetryState();
  isam::RecordBufferFree();
  isam::IsamExit();
  isam::ResetEngineSettings();
}

}  // namespace app_test
