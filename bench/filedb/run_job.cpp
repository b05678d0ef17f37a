#include "run_job.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/shell.h"
#include "bench_records.h"
#include "filedb/file_database.h"
#include "filedb/update_pass.h"
#include "host/action_log.h"
#include "host/area_table.h"
#include "host/check_host_files.h"
#include "host/conference_record.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/security_level_record.h"
#include "host/update_area_counts.h"
#include "isam/engine.h"
#include "platform/counted_string.h"
#include "platform/little_endian.h"
#include "support/process_io.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "runs/run_copies.h"

namespace bench {

namespace {

constexpr int kConferences = 10;
constexpr int kLevels = 10;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose writes out what is still buffered, so a full disk may show up only here; its result
  // counts as much as that of fwrite.
  if (file && std::fclose(file) != 0) written = false;
  if (!written) std::fprintf(stderr, "bench_filedb: cannot write %s\n", path.c_str());
  return written;
}

// A record of `size` filler bytes with every area's bit set in the sets at
// `setOffsets`.
std::vector<uint8_t> WithEveryArea(size_t size, uint8_t filler, std::initializer_list<size_t> setOffsets) {
  std::vector<uint8_t> record(size, filler);
  // 126 bytes hold 1,008 bits, enough for a set with one bit for each of the 1,000 areas.
  for (size_t offset : setOffsets) std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(offset), 126, 0xFF);
  return record;
}

bool WriteHostFiles(const std::string& home, uint32_t count) {
  std::vector<uint8_t> areas, conferences, levels;
  for (int number = 1; number <= kAreaCount; ++number) {
    std::vector<uint8_t> record(host::kFileAreaRecordSize, 0xA5);
    platform::WriteCountedString(record, host::kFileAreaNameOffset, "File area " + std::to_string(number), 30);
    areas.insert(areas.end(), record.begin(), record.end());
  }
  for (int n = 0; n < kConferences; ++n) {
    std::vector<uint8_t> record = WithEveryArea(host::kConferenceRecordSize, 0x5A, {host::kConferenceAccessOffset});
    conferences.insert(conferences.end(), record.begin(), record.end());
  }
  for (int n = 0; n < kLevels; ++n) {
    std::vector<uint8_t> record = WithEveryArea(host::kSecurityLevelRecordSize, 0x3C,
                                                {host::kSecurityLevelDownloadOffset, host::kSecurityLevelUploadOffset});
    levels.insert(levels.end(), record.begin(), record.end());
  }
  std::vector<uint8_t> makewild(host::kMakewildRecordSize, 0);
  // Both directory fields name home, the directory that also receives the five files written
  // below.
  platform::WriteCountedString(makewild, host::kMakewildDatabaseDirOffset, home, host::kMakewildDatabaseDirMaxLength);
  platform::WriteCountedString(makewild, host::kMakewildNodeinfoDirOffset, home, host::kMakewildNodeinfoDirMaxLength);
  platform::WriteU16At(makewild, host::kMakewildAreaCountOffset, kAreaCount);
  std::vector<uint8_t> nodeinfo(host::kNodeinfoRecordSize, 0);
  platform::WriteI32At(nodeinfo, host::kNodeinfoFileCountOffset, static_cast<int32_t>(count));
  return WriteFile(home + "FILEAREA.DAT", areas) && WriteFile(home + "CONFDESC.DAT", conferences) &&
         WriteFile(home + "SECLEVEL.DAT", levels) && WriteFile(home + "MAKEWILD.DAT", makewild) &&
         WriteFile(home + "NODEINFO.DAT", nodeinfo);
}

// The run's steps in the program's order, without the copies.
void StepsWithoutCopies() {
  host::programValues.startTime = ui::NowText();
  host::CheckHostFilesBeforeWriting({});
  filedb::UpdateFileDatabase();
  host::RewriteFileAreas();
  host::RewriteConferenceAccess();
  host::UpdateAreaCounts();
  host::RewriteSecurityLevels();
  host::programValues.finishTime = ui::NowText();
  host::WriteActionLog(host::RunsActionLogEntry());
}

}  // namespace

bool RunProcessing(const std::string& homeDir, uint32_t count, uint16_t frames, RunPart part, JobResult& result) {
  if (!WriteHostFiles(homeDir, count) || !StartEngine(frames)) return false;
  CountReports();
  ui::InitScreen();
  host::OverrideActionLogDirectory(homeDir);
  host::programValues.homeDir = homeDir;
  host::ReadHostConfig();
  filedb::OpenFileDatabase();
  BuildAreaTable(host::areaTable);
  host::programValues.listChanged = true;

  const ProcessIo io = ProcessIoNow();
  auto start = std::chrono::steady_clock::now();
  switch (part) {
    case RunPart::copies: runs::SaveRunCopies(); break;
    case RunPart::without: StepsWithoutCopies(); break;
    case RunPart::with: app::ProcessChanges(); break;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const ProcessIo calls = ProcessIoSince(io);
  result.reads = calls.reads;
  result.writes = calls.writes;
  result.removed = filedb::filesRemoved;
  result.renumbered = filedb::filesRenumbered;
  result.visited = part == RunPart::copies ? 0 : host::programValues.fileCount;
  result.errors = ReportsCounted();
  if (filedb::fileDbOpen) filedb::CloseFileDatabase();
  isam::RecordBufferFree();
  isam::IsamExit();
  return true;
}

}  // namespace bench
