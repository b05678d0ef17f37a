#pragma once
// A host home directory with an ALLFILES, the engine started as the program
// starts it, and every setting of the file database layer put back after
// the test. Reports are recorded, not shown.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_record_builder.h"
#include "filedb/file_database.h"
#include "filedb/file_database_check.h"
#include "filedb/file_record_add.h"
#include "filedb/lock_retry.h"
#include "host/area_table.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "isam/engine.h"
#include "platform/clock.h"
#include "platform/file_fault.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace filedb_test {

inline void NoDelay(int) {}

// Every record of the database `base` reachable through key 1 that can be
// read, by file name, with the database opened read-only; `findings`, when
// given, gets what the file database check finds.
inline std::map<std::string, filedb::FileRecord> StoredRecordsOf(const std::string& base,
                                                                 std::vector<std::string>* findings = nullptr) {
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, true, false, false, false);
  EXPECT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
  std::map<std::string, filedb::FileRecord> records;
  if (!isam::IsamStatus.ok) return records;
  if (findings != nullptr) *findings = filedb::CheckFileDatabase(*file);
  isam::IndexClear(file, 1);
  std::string key;
  int32_t dataReference = 0;
  for (;;) {
    isam::IndexNext(file, 1, dataReference, key);
    if (!isam::IsamStatus.ok) break;
    filedb::FileRecord record;
    uint16_t length = static_cast<uint16_t>(record.bytes.size());
    isam::VarRecordGet(file, dataReference, record.bytes.data(), length);
    if (isam::IsamStatus.ok) records[filedb::FileName(record)] = record;
  }
  isam::IsamClose(file);
  return records;
}

struct FileDbTest : ::testing::Test {
  support::TempDir home;
  std::optional<support::ReportRecorder> recorder;

  void SetUp() override {
    ui::InitScreen();
    recorder.emplace();
    platform::ReplaceDelay(NoDelay);
    isam::IsamInit(0, 0x40000000, 0);
    ASSERT_TRUE(isam::IsamStatus.ok);
    ASSERT_TRUE(isam::RecordBufferAlloc(512));
  }

  // The engine started again as station 1 of a host whose nodes share
  // ALLFILES.
  void RestartEngineShared() {
    isam::RecordBufferFree();
    isam::IsamExit();
    isam::engineSettings.stationNumber = 1;
    isam::IsamInit(isam::kFileSharingKind, 0x40000000, 0);
    ASSERT_TRUE(isam::IsamStatus.ok);
    ASSERT_TRUE(isam::RecordBufferAlloc(512));
  }

  void TearDown() override {
    platform::DisarmFileFault();
    if (filedb::fileDbOpen) filedb::CloseFileDatabase();
    filedb::fileDbOpen = false;
    filedb::fileDbLocked = false;
    filedb::fileDb = nullptr;
    filedb::ResetRetryState();
    isam::RecordBufferFree();
    isam::IsamExit();
    isam::ResetEngineSettings();
    host::ResetProgramValues();
    platform::ReplaceDelay(nullptr);
    recorder.reset();
  }

  // A home whose MAKEWILD.DAT names it as the database directory, with
  // `areas` areas named "Area 1" ... and the file count given.
  void MakeHost(int areas, int32_t fileCount) {
    std::vector<std::string> names;
    for (int i = 1; i <= areas; ++i) names.push_back("Area " + std::to_string(i));
    support::WriteHostHome(home.path, names, fileCount);
    host::programValues.homeDir = home.path;
    host::ReadHostConfig();
    host::ReadAreaTable();
  }

  std::string Base() const { return home.path + "ALLFILES"; }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const support::RecordedReport& report : recorder->reports()) messages.push_back(report.message);
    return messages;
  }

  std::map<std::string, filedb::FileRecord> StoredRecords(std::vector<std::string>* findings = nullptr) {
    return StoredRecordsOf(Base(), findings);
  }
};

}  // namespace filedb_test
