// bench_filedb: the first step of processing, the update pass over ALLFILES
// (filedb::UpdateFileDatabase), on generated file databases of N records over
// 1,000 areas (10% of the records in deleted areas, 5% in cleared areas, 30%
// in moved areas; bench_records.h), in plain single-user mode, with page
// stacks of several sizes; and, when built with SQLite, the same job on
// SQLite in the same run (sqlite_job.h). Building the databases is not timed.
//
// Prints for every size and job (every page stack, and SQLite) the fastest
// and the median time of the repeats, the cost per record, the read, write
// and sync system calls per record, the peak memory and the time as a
// multiple of SQLite's; then how the cost per record grows from the first
// size to the last; then whether the goals are met: the pass at most 0.8x
// SQLite's job at 100,000 records and at most 0.7x (stretch 0.5x) at
// 1,000,000, and the cost per record growing by at most 1.3x from the first
// size to the last.
//
// Then, at every size and with the program's own page stack, what the copies
// that make a run undoable cost it (run_job.h): the copies and the run
// record alone, the whole run without them and the whole run as F10 makes
// it, and whether the copies add at most 10% to the run.
//
// Every build and every measurement runs in a process of its own (this
// program started again with --child), and every job starts from an
// untouched copy of the database. Its peak memory is the child's resident
// maximum as the kernel gives it to this process (wait4), from outside the
// job. That maximum includes what the child was before its exec, a fork of
// this small process: the figure of a child that only execs /bin/true is
// printed with the table, as the floor below which no figure means anything.
// The system calls are the kernel's count for the child's timed part
// (support/process_io.h), so SQLite's calls count as the engine's do.
//
// Usage: bench_filedb [--frames F,F,...] [--repeat R] [--check] [--durable] [N ...]
//   default: --frames 8,512,4096,65535 --repeat 3 and sizes 100000 1000000
//            (8 the smallest page stack, 65535 the program's own)
//   --repeat  runs every job R times, each on a fresh copy; the tables show
//             the fastest run and the median
//   --check   checks every database after its job (not timed): ALLFILES as
//             dovetal-check --allfiles does, SQLite with PRAGMA quick_check
//   --durable compares, with the first page stack size (default size
//             100000), the pass in plain mode, the pass in journal mode and
//             SQLite's job made durable (each record's change its own
//             transaction, a rollback journal, synchronous=FULL), with the
//             forced writes to disk (fsync) each asked for per record and per
//             changed record; the goal: journal mode, a record's change one
//             journaled change, takes at most half the time of SQLite's
//             durable job
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_records.h"
#include "app/page_stack_size.h"
#include "engine_pass.h"
#include "run_job.h"
#include "sqlite_job.h"
#include "support/child_run.h"

namespace {

using bench::JobResult;
namespace fs = std::filesystem;

constexpr uint16_t kBuildFrames = 1024;
constexpr double kGoalGrowth = 1.3;
// The pass as a multiple of SQLite's job, at the sizes the goals name.
struct PassGoal {
  uint32_t count;
  double ratio, stretch;  // stretch 0: none
};
constexpr PassGoal kPassGoals[] = {{100000, 0.8, 0}, {1000000, 0.7, 0.5}};
constexpr double kGoalCopyShare = 0.10;
constexpr double kGoalDurableRatio = 0.5;

struct Options {
  std::vector<uint16_t> frames{8, 512, 4096, 65535};
  std::vector<uint32_t> sizes;
  int repeat = 3;
  bool check = false;
  bool durable = false;
};

// One row of the table: a job at one size.
struct Row {
  std::string job;  // "8 frames", "SQLite"
  uint32_t count = 0;
  JobResult result;  // of the fastest run
  double medianSeconds = 0;
  long peakKilobytes = 0;  // the largest of the runs, from wait4
  bool asExpected = false;
};

// The three jobs of the copies' cost at one size.
struct CopyCost {
  uint32_t count = 0;
  Row copies, without, with;
};

// The jobs of a run's copies (run_job.h), by their name on the command line.
struct RunPartName {
  bench::RunPart part;
  const char* kind;
};
constexpr RunPartName kRunParts[] = {
    {bench::RunPart::copies, "copies"}, {bench::RunPart::without, "without-copies"}, {bench::RunPart::with, "with-copies"}};

// --- the child side ---------------------------------------------------------

void PrintResult(const JobResult& result) {
  std::printf("RESULT %.6f %u %u %ld %d %d %ld %ld %ld\n", result.seconds, result.removed, result.renumbered,
              result.visited, result.errors, result.findings, result.syncs, result.reads, result.writes);
}

// --child KIND COUNT PATH FRAMES CHECK
int RunChild(char** argv) {
  std::string kind = argv[2];
  uint32_t count = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  std::string path = argv[4];
  uint16_t frames = static_cast<uint16_t>(std::strtoul(argv[5], nullptr, 10));
  bool check = std::string(argv[6]) == "1";
  JobResult result;
  bool ok = false;
  if (kind == "build-engine") ok = bench::BuildEngineDatabase(path, count, frames);
  else if (kind == "pass") ok = bench::RunEnginePass(path, count, frames, check, false, result);
  else if (kind == "pass-journal") ok = bench::RunEnginePass(path, count, frames, check, true, result);
  else if (kind == "build-sqlite") ok = bench::BuildSqliteDatabase(path, count);
  else if (kind == "sqlite") ok = bench::RunSqliteJob(path, count, check, false, result);
  else if (kind == "sqlite-durable") ok = bench::RunSqliteJob(path, count, check, true, result);
  for (const RunPartName& run : kRunParts)
    if (kind == run.kind) ok = bench::RunProcessing(path, count, frames, run.part, result);
  if (!ok) return 1;
  PrintResult(result);
  return 0;
}

// --- the parent side --------------------------------------------------------

// Runs this program again as the job's child and reads its result; the
// child's peak resident size comes from the kernel through wait4, outside
// the child.
bool Child(const std::string& kind, uint32_t count, const std::string& path, uint16_t frames, bool check,
           JobResult& result, long* peakKilobytes = nullptr) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string countText = std::to_string(count), framesText = std::to_string(frames);
  const bench::ChildRun child = bench::RunInChild(
      self, {self, "--child", kind, countText, path, framesText, check ? "1" : "0"});
  int fields = std::sscanf(child.output.c_str(), "RESULT %lf %u %u %ld %d %d %ld %ld %ld", &result.seconds,
                           &result.removed, &result.renumbered, &result.visited, &result.errors, &result.findings,
                           &result.syncs, &result.reads, &result.writes);
  if (peakKilobytes != nullptr) *peakKilobytes = child.peakKilobytes;
  if (fields == 9 && child.ok) return true;
  std::fprintf(stderr, "bench_filedb: %s of %u records failed\n", kind.c_str(), count);
  return false;
}

// Copies a file through writes of one page each. A job's files should sit in
// the page cache as files written by small writes do (the engine's, SQLite's
// pages); a bulk copy leaves them in large folios, on which every small write
// costs the kernel more, and more so the larger the file.
bool CopyFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool copied = in >= 0 && out >= 0;
  char page[4096];
  for (ssize_t got = 0; copied && (got = read(in, page, sizeof page)) != 0;)
    copied = got > 0 && write(out, page, static_cast<size_t>(got)) == got;
  if (in >= 0) close(in);
  if (out >= 0 && close(out) != 0) copied = false;
  if (!copied) std::fprintf(stderr, "bench_filedb: copying %s to %s failed\n", from.c_str(), to.c_str());
  return copied;
}

bool CopyDatabase(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  return CopyFile(from + "ALLFILES.DAT", to + "ALLFILES.DAT") && CopyFile(from + "ALLFILES.IX", to + "ALLFILES.IX");
}

// A fresh host for a whole run: the database copied and on disk, as a host's
// files are when a run starts (not waiting to be written back while the run
// works on them), and nothing else.
bool CopyHost(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  if (!CopyDatabase(from, to)) return false;
  for (const char* name : {"ALLFILES.DAT", "ALLFILES.IX"}) {
    int file = open((to + name).c_str(), O_RDONLY);
    bool synced = file >= 0 && fsync(file) == 0;
    if (file >= 0) close(file);
    if (!synced) return false;
  }
  return true;
}

// The counts of the bench_records.h model, no error reported and, when the
// database was checked, nothing found.
bool AsExpected(const std::string& kind, const JobResult& result, uint32_t count) {
  if (kind == "copies") return result.errors == 0;
  bench::Expectation expected = bench::Expected(count);
  return result.removed == expected.removed && result.renumbered == expected.renumbered &&
         result.visited == static_cast<long>(count) && result.errors == 0 && result.findings <= 0;
}

// Runs one job `repeat` times, each on a fresh copy made by copy(), and
// keeps the fastest run (the others met more interference from the machine)
// and the median time. Every run must do what the model says.
template <typename Copy>
bool RunJob(const Options& options, Row& row, Copy&& copy, const std::string& kind, const std::string& path,
            uint16_t frames) {
  std::vector<double> seconds;
  for (int run = 0; run < options.repeat; ++run) {
    JobResult result;
    long peak = 0;
    if (!copy() || !Child(kind, row.count, path, frames, options.check, result, &peak)) return false;
    bool asExpected = AsExpected(kind, result, row.count);
    if (run == 0 || result.seconds < row.result.seconds) row.result = result;
    row.asExpected = (run == 0 || row.asExpected) && asExpected;
    row.peakKilobytes = std::max(row.peakKilobytes, peak);
    seconds.push_back(result.seconds);
  }
  std::sort(seconds.begin(), seconds.end());
  size_t middle = seconds.size() / 2;
  row.medianSeconds = seconds.size() % 2 == 1 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2;
  return true;
}

// The page stack the program itself starts with, when it is among the ones
// measured; else the largest of them.
uint16_t ProgramsFrames(const Options& options) {
  for (uint16_t frames : options.frames)
    if (frames == app::kDefaultPageFrames) return frames;
  return options.frames.back();
}

bool RunCopyCost(const Options& options, const std::string& pristine, const std::string& work, CopyCost& cost) {
  const uint16_t frames = ProgramsFrames(options);
  Row* rows[] = {&cost.copies, &cost.without, &cost.with};
  for (size_t i = 0; i < std::size(kRunParts); ++i) {
    *rows[i] = Row{kRunParts[i].kind, cost.count, {}, false};
    std::fprintf(stderr, "the run over %u records with %u frames: %s...\n", cost.count, frames, kRunParts[i].kind);
    if (!RunJob(options, *rows[i], [&] { return CopyHost(pristine, work); }, kRunParts[i].kind, work, frames))
      return false;
  }
  return true;
}

// One job on ALLFILES: its row in the table, the child's kind of job and the
// page stack it runs with.
struct EngineJob {
  std::string name;
  const char* kind;
  uint16_t frames;
};

// The engine jobs of a run: the pass with every page stack size, or with
// --durable the pass in plain and in journal mode with the first size.
std::vector<EngineJob> EngineJobs(const Options& options) {
  if (options.durable)
    return {{"plain", "pass", options.frames.front()}, {"journal mode", "pass-journal", options.frames.front()}};
  std::vector<EngineJob> jobs;
  for (uint16_t frames : options.frames) jobs.push_back({std::to_string(frames) + " frames", "pass", frames});
  return jobs;
}

std::string SqliteRowName(const Options& options) { return options.durable ? "SQLite durable" : "SQLite"; }

// Builds the databases of one size and runs every job on its own copies.
bool RunSize(const Options& options, const std::string& directory, uint32_t count, std::vector<Row>& rows,
             std::vector<CopyCost>& costs) {
  const std::string pristine = directory + "pristine/";
  const std::string work = directory + "work/";
  fs::create_directories(pristine);
  JobResult build;
  std::fprintf(stderr, "building ALLFILES of %u records...\n", count);
  if (!Child("build-engine", count, pristine, kBuildFrames, false, build)) return false;
  for (const EngineJob& job : EngineJobs(options)) {
    Row row{job.name, count, {}, false};
    std::fprintf(stderr, "the pass over %u records, %s...\n", count, job.name.c_str());
    if (!RunJob(options, row, [&] { return CopyDatabase(pristine, work); }, job.kind, work, job.frames)) return false;
    rows.push_back(row);
  }
  if (!options.durable) {
    CopyCost cost;
    cost.count = count;
    if (!RunCopyCost(options, pristine, work, cost)) return false;
    costs.push_back(cost);
  }
  fs::remove_all(work);
  fs::remove_all(pristine);
  if (!bench::SqliteAvailable()) return true;
  const std::string sqlitePristine = directory + "pristine.sqlite";
  const std::string sqliteWork = directory + "work.sqlite";
  std::fprintf(stderr, "building the SQLite database of %u records...\n", count);
  if (!Child("build-sqlite", count, sqlitePristine, 0, false, build)) return false;
  Row row{SqliteRowName(options), count, {}, false};
  std::fprintf(stderr, "the job on SQLite over %u records...\n", count);
  const char* kind = options.durable ? "sqlite-durable" : "sqlite";
  if (!RunJob(options, row, [&] { return CopyFile(sqlitePristine, sqliteWork); }, kind, sqliteWork, 0)) return false;
  rows.push_back(row);
  fs::remove(sqliteWork);
  fs::remove(sqlitePristine);
  return true;
}

const Row* Find(const std::vector<Row>& rows, const std::string& job, uint32_t count) {
  for (const Row& row : rows)
    if (row.job == job && row.count == count) return &row;
  return nullptr;
}

double MicrosPerRecord(const Row& row) { return row.result.seconds * 1e6 / row.count; }

double PerRecord(long calls, const Row& row) { return static_cast<double>(calls) / row.count; }

// "0.81x / 0.83x": the fastest runs' ratio and the medians'.
std::string Ratios(const Row& row, const Row& yardstick) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx / %.2fx", row.result.seconds / yardstick.result.seconds,
                row.medianSeconds / yardstick.medianSeconds);
  return text;
}

// Every job at every size: the fastest and the median of the repeats, the
// system calls per record and per record the job changed (the syncs), the
// peak memory, and the time as a multiple of `yardstick`'s job of the same
// size, of the fastest runs and of the medians.
void PrintTable(const std::vector<Row>& rows, const std::string& yardstick) {
  const std::string against = "vs " + yardstick;
  std::printf("\n%-15s %8s %8s %8s %9s %9s %10s %9s %9s %9s %15s  %s\n", "job", "records", "min s", "median s",
              "us/record", "reads/rec", "writes/rec", "syncs/rec", "syncs/chg", "peak MiB", against.c_str(), "result");
  for (const Row& row : rows) {
    const Row* sqlite = Find(rows, yardstick, row.count);
    const std::string ratio = sqlite != nullptr && &row != sqlite ? Ratios(row, *sqlite) : "";
    const uint32_t changed = std::max<uint32_t>(1, row.result.removed + row.result.renumbered);
    std::printf("%-15s %8u %8.2f %8.2f %9.2f %9.2f %10.2f %9.2f %9.2f %9.1f %15s  %s\n", row.job.c_str(), row.count,
                row.result.seconds, row.medianSeconds, MicrosPerRecord(row), PerRecord(row.result.reads, row),
                PerRecord(row.result.writes, row), PerRecord(row.result.syncs, row),
                static_cast<double>(row.result.syncs) / changed, row.peakKilobytes / 1024.0, ratio.c_str(),
                row.asExpected ? "as expected" : "NOT AS EXPECTED");
  }
}

const char* Verdict(bool met) { return met ? "meets the goal" : "misses the goal"; }

// How the cost per record grows from the first size to the last, and the
// goals of the pass at the sizes they name, on the fastest runs.
void PrintPassGoals(const Options& options, const std::vector<Row>& rows) {
  std::vector<std::string> jobs;
  for (uint16_t frames : options.frames) jobs.push_back(std::to_string(frames) + " frames");
  const uint32_t first = options.sizes.front(), last = options.sizes.back();
  if (options.sizes.size() >= 2) {
    std::printf("\ngrowth of the cost per record from %u to %u records (goal: at most %.1fx):\n", first, last,
                kGoalGrowth);
    std::vector<std::string> measured = jobs;
    if (bench::SqliteAvailable()) measured.push_back("SQLite");
    for (const std::string& job : measured) {
      const double growth = MicrosPerRecord(*Find(rows, job, last)) / MicrosPerRecord(*Find(rows, job, first));
      std::printf("  %-12s x%.2f%s%s\n", job.c_str(), growth, job == "SQLite" ? "" : "  ",
                  job == "SQLite" ? "" : Verdict(growth <= kGoalGrowth));
    }
  }
  if (!bench::SqliteAvailable()) return;
  for (const PassGoal& goal : kPassGoals) {
    const Row* sqlite = Find(rows, "SQLite", goal.count);
    if (sqlite == nullptr) continue;
    std::printf("\nthe pass over %u records as a multiple of SQLite's job, fastest runs (goal: at most %.1fx", goal.count,
                goal.ratio);
    if (goal.stretch > 0) std::printf(", stretch %.1fx", goal.stretch);
    std::printf("):\n");
    for (const std::string& job : jobs) {
      const double ratio = Find(rows, job, goal.count)->result.seconds / sqlite->result.seconds;
      std::printf("  %-12s %.2fx  %s%s\n", job.c_str(), ratio, Verdict(ratio <= goal.ratio),
                  goal.stretch > 0 && ratio <= goal.stretch ? ", and the stretch goal" : "");
    }
  }
}

// The copies' share of a run, of the fastest runs (the goal's measure) and of
// the medians.
void PrintCopyCosts(const Options& options, const std::vector<CopyCost>& costs) {
  std::printf("\nthe copies that make a run undoable, with %u frames (seconds, fastest / median):\n",
              ProgramsFrames(options));
  std::printf("%9s %15s %15s %15s %15s %9s %9s  %s\n", "records", "copies", "run without", "run with", "added",
              "reads/rec", "writes/rec", "result");
  for (const CopyCost& cost : costs) {
    const double added = (cost.with.result.seconds - cost.without.result.seconds) / cost.without.result.seconds;
    const double addedMedian = (cost.with.medianSeconds - cost.without.medianSeconds) / cost.without.medianSeconds;
    const bool expected = cost.copies.asExpected && cost.without.asExpected && cost.with.asExpected;
    std::printf("%9u %7.3f / %5.3f %7.3f / %5.3f %7.3f / %5.3f %6.1f%% / %4.1f%% %9.2f %10.2f  %s, %s\n", cost.count,
                cost.copies.result.seconds, cost.copies.medianSeconds, cost.without.result.seconds,
                cost.without.medianSeconds, cost.with.result.seconds, cost.with.medianSeconds, 100 * added,
                100 * addedMedian, PerRecord(cost.with.result.reads, cost.with),
                PerRecord(cost.with.result.writes, cost.with), expected ? "as expected" : "NOT AS EXPECTED",
                Verdict(added <= kGoalCopyShare));
  }
  std::printf("goal: the copies add at most %.0f%% to a run (fastest runs)\n", 100 * kGoalCopyShare);
}

// Journal mode against SQLite's durable job, of the fastest runs and of the
// medians, all measured in this run.
void PrintDurableGoal(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const Row* sqlite = Find(rows, "SQLite durable", row.count);
    if (row.job != "journal mode" || sqlite == nullptr) continue;
    double ratio = row.result.seconds / sqlite->result.seconds;
    double medianRatio = row.medianSeconds / sqlite->medianSeconds;
    std::printf("\n%u records: journal mode takes %.2fx the time of SQLite's durable job (medians %.2fx; goal at "
                "most %.1fx): %s\n",
                row.count, ratio, medianRatio, kGoalDurableRatio, Verdict(std::max(ratio, medianRatio) <= kGoalDurableRatio));
  }
}

// What a child carries over from the fork into its resident maximum: a
// child that execs /bin/true and nothing else.
void PrintPeakFloor() {
  const bench::ChildRun child = bench::RunInChild("/bin/true", {"true"});
  std::printf("peak: each job's resident maximum from wait4 (the largest of the repeats); a child that only execs "
              "/bin/true shows %.1f MiB, carried over from the fork\n",
              child.peakKilobytes / 1024.0);
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--check") {
      options.check = true;
    } else if (argument == "--durable") {
      options.durable = true;
    } else if (argument == "--repeat" && i + 1 < argc) {
      options.repeat = std::atoi(argv[++i]);
      if (options.repeat < 1) return false;
    } else if (argument == "--frames" && i + 1 < argc) {
      options.frames.clear();
      for (char* text = argv[++i]; *text != '\0';) {
        char* end = nullptr;
        unsigned long frames = std::strtoul(text, &end, 10);
        if (end == text || frames < 8 || frames > 65535) return false;
        options.frames.push_back(static_cast<uint16_t>(frames));
        text = *end == ',' ? end + 1 : end;
      }
    } else {
      char* end = nullptr;
      unsigned long count = std::strtoul(argument.c_str(), &end, 10);
      if (*end != '\0' || count == 0) return false;
      options.sizes.push_back(static_cast<uint32_t>(count));
    }
  }
  if (options.sizes.empty()) options.sizes = options.durable ? std::vector<uint32_t>{100000} : std::vector<uint32_t>{100000, 1000000};
  return !options.frames.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--child") return RunChild(argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: bench_filedb [--frames F,F,...] [--repeat R] [--check] [--durable] [N ...]   (8 <= F <= 65535)\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "bench_filedb.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const std::string directory = pattern + "/";
  std::printf("update pass over ALLFILES, %d areas: 10%% of the records in deleted areas, 5%% in cleared, 30%% in "
              "moved; %s\n%s\n",
              bench::kAreaCount, options.durable ? "single-user, plain and in journal mode" : "plain single-user mode",
              (options.durable ? bench::SqliteDurableJobDescription() : bench::SqliteJobDescription()).c_str());
  std::fflush(stdout);
  std::vector<Row> rows;
  std::vector<CopyCost> costs;
  bool ok = true;
  for (uint32_t count : options.sizes)
    if (!(ok = RunSize(options, directory, count, rows, costs))) break;
  fs::remove_all(directory);
  if (!ok) return 1;
  PrintTable(rows, SqliteRowName(options));
  PrintPeakFloor();
  if (options.durable) {
    PrintDurableGoal(rows);
  } else {
    PrintPassGoals(options, rows);
    PrintCopyCosts(options, costs);
  }
  return 0;
}
