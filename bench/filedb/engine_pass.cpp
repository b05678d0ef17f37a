#include "engine_pass.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "app/page_stack_size.h"
#include "bench_records.h"
#include "filedb/file_database.h"
#include "filedb/file_database_check.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/update_pass.h"
#include "host/area_table.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "isam/engine.h"
#include "platform/counted_string.h"
#include "platform/error_report.h"
#include "platform/file_fault.h"
#include "support/process_io.h"
#include "ui/screen.h"

namespace bench {

namespace {

constexpr uint16_t kRecordBufferBytes = 512;
constexpr uint8_t kJournalModeByte = 2;

long syncs = 0;
void CountSync(std::string_view) { ++syncs; }

int errorsReported = 0;

void CountError(std::string_view message, bool fatal, std::string_view reason) {
  ++errorsReported;
  // A string_view need not end in a zero byte, so the lengths are passed along with the text.
  std::fprintf(stderr, "bench_filedb: %s error: %.*s %.*s\n", fatal ? "fatal" : "non-fatal",
               static_cast<int>(message.size()), message.data(), static_cast<int>(reason.size()), reason.data());
}

bool EngineFailed(const char* what, uint32_t index) {
  std::fprintf(stderr, "bench_filedb: %s failed at %u with status %d\n", what, index, isam::IsamStatus.code);
  return false;
}

// The MAKEWILD record as ReadHostConfig would leave it: the file database in
// `databaseDir`, not shared, in journal mode or not.
void SetMakewildRecord(const std::string& databaseDir, bool journalMode) {
  // Clears the whole record first, so every field not written below reads as zero.
  host::makewildRecord.assign(host::kMakewildRecordSize, 0);
  platform::WriteCountedString(host::makewildRecord, host::kMakewildDatabaseDirOffset, databaseDir,
                               host::kMakewildDatabaseDirMaxLength);
  if (journalMode) host::makewildRecord[host::kMakewildJournalModeOffset] = kJournalModeByte;
}

int CheckFindings(const std::string& base) {
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, true, false, false, false);
  if (!isam::IsamStatus.ok) {
    EngineFailed("opening for the check", 0);
    // Counts as one finding, so that a check that could not run is not taken for a database
    // without findings.
    return 1;
  }
  std::vector<std::string> findings = filedb::CheckFileDatabase(*file);
  for (const std::string& finding : findings) std::fprintf(stderr, "bench_filedb: check: %s\n", finding.c_str());
  isam::IsamClose(file);
  return static_cast<int>(findings.size());
}

}  // namespace

void CountReports() { platform::InstallErrorHandler(CountError); }

int ReportsCounted() { return errorsReported; }

bool StartEngine(uint16_t frames) {
  isam::engineSettings.stationNumber = 1;
  app::StartEngine(frames);
  if (!isam::IsamStatus.ok) return EngineFailed("IsamInit", frames);
  if (isam::frameCount != frames) {
    std::fprintf(stderr, "bench_filedb: %u page frames asked for, %u built\n", frames, isam::frameCount);
    return false;
  }
  if (!isam::RecordBufferAlloc(kRecordBufferBytes)) return EngineFailed("RecordBufferAlloc", 0);
  return true;
}

bool BuildEngineDatabase(const std::string& databaseDir, uint32_t count, uint16_t frames) {
  if (!StartEngine(frames)) return false;
  // The name is appended directly, so databaseDir must end in a separator: "/tmp/x/" gives
  // "/tmp/x/ALLFILES".
  const std::string base = databaseDir + "ALLFILES";
  isam::IsamCreate(base, filedb::kSectionLength, filedb::kFileKeyCount, filedb::kFileKeyTable);
  if (!isam::IsamStatus.ok) return EngineFailed("IsamCreate", 0);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, false, false);
  if (!isam::IsamStatus.ok) return EngineFailed("IsamOpen", 0);
  for (uint32_t index = 0; index < count; ++index)
    if (filedb::AddFileRecord(file, BenchRecord(index)) == 0) return EngineFailed("AddFileRecord", index);
  isam::IsamClose(file);
  // A failed close fails the build even though every record was added.
  if (!isam::IsamStatus.ok) return EngineFailed("IsamClose", 0);
  isam::IsamExit();
  return true;
}

bool RunEnginePass(const std::string& databaseDir, uint32_t count, uint16_t frames, bool check, bool journalMode,
                   JobResult& result) {
  if (!StartEngine(frames)) return false;
  CountReports();
  ui::InitScreen();
  SetMakewildRecord(databaseDir, journalMode);
  filedb::OpenFileDatabase();
  BuildAreaTable(host::areaTable);
  host::programValues.areaCount = kAreaCount;
  host::programValues.fileCount = count;
  host::programValues.listChanged = true;

  platform::SetCommitObserver(CountSync);
  const ProcessIo io = ProcessIoNow();
  auto start = std::chrono::steady_clock::now();
  filedb::UpdateFileDatabase();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const ProcessIo calls = ProcessIoSince(io);
  platform::SetCommitObserver({});
  result.syncs = syncs;
  result.reads = calls.reads;
  result.writes = calls.writes;
  result.removed = filedb::filesRemoved;
  result.renumbered = filedb::filesRenumbered;
  result.visited = host::programValues.fileCount;
  result.errors = errorsReported;
  if (check) result.findings = CheckFindings(databaseDir + "ALLFILES");
  isam::RecordBufferFree();
  isam::IsamExit();
  return true;
}

}  // namespace bench
