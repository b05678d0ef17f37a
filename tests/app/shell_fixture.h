#pragma once
// A run of the program shell in a fresh current directory, with scripted keys,
// the console captured and a fixed date.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/console.h"
#include "app/shell.h"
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
#include "support/host_fixture.h"
#include "support/rewrite_fixture.h"
#include "support/temp_dir.h"
#include "ui/key_source.h"
#include "ui/screen.h"

namespace app_test {

// The log shows this day as 03/07/2026 and the next as 03/08/2026.
inline platform::DateTime FixedDay() { return {2026, 3, 7, 14, 5, 9, 0}; }
inline platform::DateTime NextDay() { return {2026, 3, 8, 9, 0, 0, 0}; }

// One start of the program shell with `homeDir` as its one argument.
inline int RunShellOn(std::string homeDir) {
  char program[] = "dovetal";
  char* argv[] = {program, homeDir.data(), nullptr};
  return app::RunShell(2, argv);
}

// The host that processing runs change: areas Uploads, Games and Old files,
// `fileCount` files in NODEINFO.DAT, conference Main with access to areas 1
// and 3, and security level New.
inline void WriteProcessingHost(const std::string& homeDir, int32_t fileCount) {
  support::WriteHostHome(homeDir, {"Uploads", "Games", "Old files"}, fileCount);
  support::WriteFileBytes(homeDir + "CONFDESC.DAT", support::ConferenceRecord("Main", 1, {1, 3}));
  support::WriteFileBytes(homeDir + "SECLEVEL.DAT", support::SecurityLevelRecord("New", 2, {1, 2}, {3}));
}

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
