// bench_run_copies: what the copies that make a processing run undoable cost
// the run. On a host with N file records in ALLFILES (default 1,000,000) over
// 1,000 areas, of which the operator deletes 100 (10% of the records), clears
// 50 (5%) and so moves 200 others to new numbers (20%), it times
//
//   copies    making the copies and the run record alone (undo::SaveRunCopies),
//   without   the run's steps in the program's order without the copies,
//   with      the whole run as F10 makes it (app::ProcessChanges), copies,
//             record upkeep and all,
//
// each on a fresh copy of the host, with the program's own smallest page
// stack, and prints the copies' share of the run. Goal: the copies add at
// most 10% to a run. Building the host is not timed.
//
// Usage: bench_run_copies [--repeat R] [N ...]   (the fastest of R runs is shown)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/update_pass.h"
#include "host/action_log.h"
#include "host/area_table.h"
#include "host/check_host_files.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "host/update_area_counts.h"
#include "isam/engine.h"
#include "platform/counted_string.h"
#include "platform/error_report.h"
#include "platform/free_memory.h"
#include "platform/little_endian.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "undo/run_copies.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 1000;
constexpr int32_t kProgramsHeapToKeep = 0x40000000;  // the program's 8 frames
constexpr double kGoalShare = 0.10;
constexpr uint64_t kBuildFrames = 64;

void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_run_copies: %s\n", what.c_str());
  std::exit(1);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
    Fail("cannot write " + path);
}

// The host files: areas named after their numbers, ten conferences and ten
// security levels with access to every area.
void WriteHostFiles(const std::string& home, uint32_t records) {
  std::vector<uint8_t> areas;
  for (int number = 1; number <= kAreas; ++number) {
    std::vector<uint8_t> record(host::kFileAreaRecordSize, 0xA5);
    platform::WriteCountedString(record, 0, "File area " + std::to_string(number), 30);
    areas.insert(areas.end(), record.begin(), record.end());
  }
  WriteFile(home + "FILEAREA.DAT", areas);
  std::vector<uint8_t> everyArea(126, 0xFF);
  std::vector<uint8_t> conferences, levels;
  for (int n = 0; n < 10; ++n) {
    std::vector<uint8_t> conference(600, 0x5A), level(592, 0x3C);
    std::copy(everyArea.begin(), everyArea.end(), conference.begin() + 53);
    std::copy(everyArea.begin(), everyArea.end(), level.begin() + 157);
    std::copy(everyArea.begin(), everyArea.end(), level.begin() + 283);
    conferences.insert(conferences.end(), conference.begin(), conference.end());
    levels.insert(levels.end(), level.begin(), level.end());
  }
  WriteFile(home + "CONFDESC.DAT", conferences);
  WriteFile(home + "SECLEVEL.DAT", levels);
  std::vector<uint8_t> makewild(host::kMakewildRecordSize, 0);
  platform::WriteCountedString(makewild, 95, home, host::kMakewildDatabaseDirMaxLength);
  platform::WriteCountedString(makewild, 231, home, host::kMakewildNodeinfoDirMaxLength);
  platform::WriteU16At(makewild, host::kMakewildAreaCountOffset, kAreas);
  WriteFile(home + "MAKEWILD.DAT", makewild);
  std::vector<uint8_t> nodeinfo(host::kNodeinfoRecordSize, 0);
  platform::WriteI32At(nodeinfo, host::kNodeinfoFileCountOffset, static_cast<int32_t>(records));
  WriteFile(home + "NODEINFO.DAT", nodeinfo);
}

void BuildFileDatabase(const std::string& home, uint32_t records) {
  // A page stack of kBuildFrames frames: the build is not timed.
  constexpr int32_t kKept = 1 << 20;  // for the database's own blocks
  platform::SetNotionalHeap(kBuildFrames * (isam::kFrameBufferCharge + isam::kFrameRecordCharge) + kKept);
  isam::IsamInit(0, kKept, 0);
  const std::string base = home + "ALLFILES";
  isam::IsamCreate(base, filedb::kSectionLength, filedb::kFileKeyCount, filedb::kFileKeyTable);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, false, false);
  if (!isam::IsamStatus.ok) Fail("cannot create " + base);
  char name[16];
  for (uint32_t n = 0; n < records; ++n) {
    filedb::FileRecord record;
    std::snprintf(name, sizeof name, "F%07u.ZIP", n);
    filedb::SetFileName(record, name);
    filedb::SetAreaNumber(record, static_cast<uint16_t>(n % kAreas + 1));
    filedb::SetKeyThreeParts(record, static_cast<uint16_t>(n % 7), static_cast<int32_t>(n));
    filedb::SetKeyFiveText(record, "Uploaded by a caller");
    filedb::SetKeyword(record, 0, n % 2 ? "GAMES" : "utils");
    filedb::SetTail(record, std::string(n % 100, 'd'));
    if (filedb::AddFileRecord(file, record) == 0) Fail("cannot add record " + std::to_string(n));
  }
  isam::IsamClose(file);
  isam::IsamExit();
  platform::SetNotionalHeap(std::nullopt);
}

// Page by page, so the copy sits in the page cache as files written in small
// writes do, and synced: a host's files are on disk when a run starts, not
// waiting to be written back while the run works on them.
void CopyFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char page[4096];
  bool copied = in >= 0 && out >= 0;
  for (ssize_t got = 0; copied && (got = read(in, page, sizeof page)) != 0;)
    copied = got > 0 && write(out, page, static_cast<size_t>(got)) == got;
  if (in >= 0) close(in);
  if (out >= 0 && (fsync(out) != 0 || close(out) != 0)) copied = false;
  if (!copied) Fail("cannot copy " + from);
}

void IgnoreReport(std::string_view, bool fatal, std::string_view) {
  if (fatal) Fail("a fatal report during the run");
}

// The program from start-up to the editor's F10, on a fresh copy of the
// host: the area table as the operator left it.
void PrepareRun(const std::string& pristine, const std::string& home) {
  fs::remove_all(home);
  fs::create_directories(home);
  for (const auto& entry : fs::directory_iterator(pristine))
    if (entry.is_regular_file()) CopyFile(entry.path().string(), home + entry.path().filename().string());
  // The copy's MAKEWILD.DAT names the copy.
  std::vector<uint8_t> makewild(host::kMakewildRecordSize, 0);
  platform::WriteCountedString(makewild, 95, home, host::kMakewildDatabaseDirMaxLength);
  platform::WriteCountedString(makewild, 231, home, host::kMakewildNodeinfoDirMaxLength);
  platform::WriteU16At(makewild, host::kMakewildAreaCountOffset, kAreas);
  WriteFile(home + "MAKEWILD.DAT", makewild);

  ui::InitScreen();
  platform::InstallErrorHandler(IgnoreReport);
  host::OverrideActionLogDirectory(home);
  host::homeDir = home;
  host::ReadHostConfig();
  isam::stationNumber = 1;
  isam::IsamInit(0, kProgramsHeapToKeep, 0);
  isam::RecordBufferAlloc(512);
  filedb::OpenFileDatabase();
  host::ReadAreaTable();
  for (host::AreaNode* node = host::areaTable.head; node; node = node->next) {
    node->deleted = node->oldNumber > 700 && node->oldNumber <= 800;
    node->cleared = node->oldNumber <= 50;
  }
  host::listChanged = true;
}

void EndRun() {
  if (filedb::fileDbOpen) filedb::CloseFileDatabase();
  isam::RecordBufferFree();
  isam::IsamExit();
}

// The run's steps in the program's order, without the copies.
void RunWithoutCopies() {
  host::startTime = ui::NowText();
  host::CheckHostFilesBeforeWriting();
  filedb::UpdateFileDatabase();
  host::RewriteFileAreas();
  host::RewriteConferenceAccess();
  host::UpdateAreaCounts();
  host::RewriteSecurityLevels();
  host::finishTime = ui::NowText();
  host::WriteActionLog();
}

double Seconds(const std::function<void()>& job) {
  auto start = std::chrono::steady_clock::now();
  job();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of `repeat` runs of `job` on fresh copies of the host.
double Fastest(int repeat, const std::string& pristine, const std::string& home, const std::function<void()>& job) {
  double best = 0;
  for (int run = 0; run < repeat; ++run) {
    PrepareRun(pristine, home);
    double seconds = Seconds(job);
    EndRun();
    if (run == 0 || seconds < best) best = seconds;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 1;
  std::vector<uint32_t> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else sizes.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  }
  if (sizes.empty()) sizes = {1000000};

  std::string pattern = (fs::temp_directory_path() / "dovetal-bench-copies-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fail("no temporary directory");
  const std::string root = pattern + "/";
  std::printf("%10s %10s %10s %10s %10s %10s %8s\n", "records", "MB copied", "copies s", "without s", "with s",
              "added", "goal");
  bool metGoal = true;
  for (uint32_t records : sizes) {
    const std::string pristine = root + "pristine/", home = root + "run/";
    fs::create_directories(pristine);
    WriteHostFiles(pristine, records);
    BuildFileDatabase(pristine, records);
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(pristine)) bytes += entry.file_size();

    const double copies = Fastest(repeat, pristine, home, [] { undo::SaveRunCopies(); });
    const double without = Fastest(repeat, pristine, home, RunWithoutCopies);
    const double with = Fastest(repeat, pristine, home, app::ProcessChanges);
    const double added = (with - without) / without;
    const bool met = added <= kGoalShare;
    metGoal = metGoal && met;
    std::printf("%10u %10.1f %10.2f %10.2f %10.2f %9.1f%% %8s\n", records, static_cast<double>(bytes) / 1e6, copies,
                without, with, 100 * added, met ? "met" : "missed");
    fs::remove_all(pristine);
    fs::remove_all(home);
  }
  fs::remove_all(root);
  std::printf("Goal: the copies add at most %.0f%% to a run: %s.\n", 100 * kGoalShare, metGoal ? "met" : "missed");
  return 0;
}
