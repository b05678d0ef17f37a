// The real program killed (SIGKILL, as a power cut or kill -9 would end it)
// at many points of a processing run on the demo host (a few thousand file
// records): before its copies are complete, during the file database pass,
// between the host files, while the action log is written and while the run
// record is completed. After each kill the program is started again and the
// operator answers Y: every host file and ALLFILES is then byte for byte as
// before the run. The points are chosen from the run's own file operations,
// traced in a run that is let finish; that run is then undone with --undo.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include "e2e/demo_host.h"
#include "support/temp_dir.h"
#include "support/tmux_terminal.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

constexpr int kKilledExitCode = 128 + 9;
constexpr int kRunTimeoutMs = 60000;

// The plain files of the home directory (the run directory is checked apart).
Files HostFiles(const std::string& home) { return support::HostFilesIn(home); }

struct Host {
  support::TempDir parent, work;
  std::string home = parent.path + "host/";
  Files before;
  bool built = false;

  Host() {
    built = e2e_test::MakeDemoHost(home);
    if (built) before = HostFiles(home);
  }
  std::string LogPath() const { return work.path + "DOVETAL.LOG"; }

  support::TmuxOptions Options(const std::vector<std::pair<std::string, std::string>>& more = {}) const {
    support::TmuxOptions options;
    options.environment = {{"DOVETAL_LOG", work.path}};
    options.environment.insert(options.environment.end(), more.begin(), more.end());
    return options;
  }

  // Deletes area 1, clears area 2 and presses F10; "" when all went as
  // expected, else what did not.
  std::string StartRun(support::TmuxTerminal& terminal, const support::TmuxOptions& options,
                       const std::vector<std::string>& argv = {}) {
    if (!support::StartInTmux(terminal, argv.empty() ? std::vector<std::string>{DOVETAL_BINARY, home} : argv,
                              work.path, options))
      return "tmux did not start";
    if (!support::WaitForText(terminal, " 1. ")) return "no editor: " + support::CapturePane(terminal);
    support::SendKeys(terminal, {"M-d"});
    if (!support::WaitForText(terminal, "(*D)")) return "no deletion mark";
    support::SendKeys(terminal, {"Right", "M-c"});
    if (!support::WaitForText(terminal, "(*C)")) return "no clearing mark";
    support::SendKeys(terminal, {"F10"});
    return "";
  }
};

// One kill: what it hit, and where in the trace.
struct KillPoint {
  long operation;
  std::string what;
  bool recorded;  // the first run record is in place by then: the restart asks
};

// The run's file operations, from the trace: one host path a line.
std::vector<std::string> ReadTrace(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::string& path, const std::string& part) { return path.find(part) != std::string::npos; }

// Chooses the points from the trace. The run record is written four times
// (copies made, pass done, log entry noted, run finished), each through
// RUN.NEW and a rename to RUN.TXT; the phases lie between.
std::vector<KillPoint> ChoosePoints(const std::vector<std::string>& trace) {
  std::vector<long> recordRenames;  // the op after which each record write's RUN.TXT is in place
  long firstCopyOp = 0;
  bool started = false;  // the start-up, which looks for a run record first, is over
  for (size_t i = 0; i < trace.size(); ++i) {
    const long op = static_cast<long>(i) + 1;
    started = started || Has(trace[i], "FILEAREA.DAT");
    // The copies begin by opening the run directory to see what the last run left there.
    if (started && !firstCopyOp && trace[i].ends_with("DOVETAL.RUN/")) firstCopyOp = op;
    if (Has(trace[i], "RUN.NEW") && i + 1 < trace.size() && Has(trace[i + 1], "RUN.TXT") &&
        !Has(trace[i + 1], "RUN.NEW"))
      recordRenames.push_back(op);  // the rename itself is traced under RUN.NEW
  }
  std::vector<KillPoint> points;
  if (firstCopyOp == 0 || recordRenames.size() != 4) return points;
  const long copiesRecorded = recordRenames[0], passRecorded = recordRenames[1];
  const long logNoted = recordRenames[2], finished = recordRenames[3];
  // A kill takes the place of its operation: the rename of the first
  // record is not made when the kill is at it.
  auto add = [&](long op, const std::string& what) {
    points.push_back({op, what + " (operation " + std::to_string(op) + ")", op > copiesRecorded});
  };
  auto firstFrom = [&](long from, long to, const std::string& part) {
    for (long op = from; op < to; ++op)
      if (Has(trace[static_cast<size_t>(op) - 1], part)) return op;
    return 0L;
  };
  auto lastFrom = [&](long from, long to, const std::string& part) {
    for (long op = to - 1; op >= from; --op)
      if (Has(trace[static_cast<size_t>(op) - 1], part)) return op;
    return 0L;
  };
  add(firstCopyOp, "the first step of the copies");
  add((firstCopyOp + copiesRecorded) / 2, "half way through the copies");
  add(copiesRecorded, "the rename that puts the first record in place");
  add(copiesRecorded + 1, "just after the first record is in place");
  for (int quarter = 1; quarter <= 3; ++quarter)
    add(copiesRecorded + (passRecorded - copiesRecorded) * quarter / 4, "the file database pass, quarter " + std::to_string(quarter));
  for (const std::string name : {"FILEAREA", "CONFDESC"}) {
    const long backup = firstFrom(passRecorded, logNoted, name + ".DVT");
    add(backup, "the first step on " + name + ".DVT");
    add(firstFrom(backup + 1, logNoted, name + ".$$$"), "between " + name + ".DAT becoming its backup and its new file");
  }
  add(firstFrom(passRecorded, logNoted, "NODEINFO.DAT"), "between MAKEWILD.DAT and NODEINFO.DAT");
  add(lastFrom(passRecorded, logNoted, "SECLEVEL.DAT"), "after SECLEVEL.DAT is written");
  add(firstFrom(logNoted, finished, "DOVETAL.LOG"), "the first step on the action log");
  add(lastFrom(logNoted, finished, "DOVETAL.LOG"), "after the log entry is written");
  add(finished - 3, "after the log entry, before the run is recorded finished");
  add(finished, "the rename that records the run finished");
  return points;
}

// Kills the run at `point` and recovers it; "" when every file is back as
// before the run, else what is wrong.
std::string KillAndRecover(const KillPoint& point) {
  Host host;
  if (!host.built) return "the demo host was not built";
  {
    support::TmuxTerminal terminal;
    std::string problem = host.StartRun(terminal, host.Options({{"DOVETAL_TEST_KILL_AT", std::to_string(point.operation)}}));
    if (!problem.empty()) return problem;
    int exitCode = -1;
    if (!support::WaitForExit(terminal, exitCode, kRunTimeoutMs)) return "still running";
    if (exitCode != kKilledExitCode) return "not killed: exit code " + std::to_string(exitCode);
  }
  const bool recorded = support::PathExists(host.home + "DOVETAL.RUN/RUN.TXT");
  support::TmuxTerminal terminal;
  if (!support::StartInTmux(terminal, {DOVETAL_BINARY, host.home}, host.work.path, host.Options())) return "no restart";
  if (recorded) {
    if (!support::WaitForText(terminal, "Put every file back as it was before that run? (Y/N)"))
      return "no question after the kill: " + support::CapturePane(terminal);
    support::SendKeys(terminal, {"y"});
  }
  if (!support::WaitForText(terminal, " 1. ", kRunTimeoutMs)) return "no editor: " + support::CapturePane(terminal);
  support::SendKeys(terminal, {"Escape"});
  int exitCode = -1;
  if (!support::WaitForExit(terminal, exitCode) || exitCode != 0) return "the restart did not end well";

  std::string problems;
  const Files after = HostFiles(host.home);
  for (const auto& [name, bytes] : host.before)
    if (!after.count(name) || after.at(name) != bytes) problems += " " + name + " differs;";
  for (const auto& [name, bytes] : after)
    if (!host.before.count(name)) problems += " " + name + " was left behind;";
  if (support::PathExists(host.home + "DOVETAL.RUN/RUN.TXT")) problems += " the run record is still there;";
  if (recorded != point.recorded) problems += " the record was not where expected;";
  if (recorded) {
    const std::string log = support::ReadFileText(host.LogPath());
    // The killed run's own entry, if it got that far, is taken out again.
    if (log.find("Restored: ") == std::string::npos || log.find("Deletions:") != std::string::npos)
      problems += " the action log is not one restore entry: " + log;
    if (support::ReadFileText(host.work.path + "DOVETAL.ERR").find("which did not finish") == std::string::npos)
      problems += " DOVETAL.ERR says nothing of the restore;";
  }
  return problems;
}

TEST(KillAndRecover, EveryKillOfARunIsPutBackByteForByte) {
  // The traced run, let finish.
  Host traced;
  ASSERT_TRUE(traced.built);
  const std::string tracePath = traced.work.path + "trace";
  {
    support::TmuxTerminal terminal;
    ASSERT_EQ(traced.StartRun(terminal, traced.Options({{"DOVETAL_TEST_FILE_TRACE", tracePath}})), "");
    ASSERT_TRUE(support::WaitForText(terminal, "Process is complete!", kRunTimeoutMs)) << support::CapturePane(terminal);
    support::SendKeys(terminal, {"Space"});
    int exitCode = -1;
    ASSERT_TRUE(support::WaitForExit(terminal, exitCode));
    ASSERT_EQ(exitCode, 0);
  }
  const std::vector<KillPoint> points = ChoosePoints(ReadTrace(tracePath));
  ASSERT_GE(points.size(), 16u) << "the trace does not show the run's phases";
  for (const KillPoint& point : points) ASSERT_GT(point.operation, 0) << point.what;

  // The kills, a few at a time (each on a host of its own).
  constexpr size_t kAtOnce = 4;
  for (size_t first = 0; first < points.size(); first += kAtOnce) {
    std::vector<std::future<std::string>> runs;
    for (size_t i = first; i < std::min(points.size(), first + kAtOnce); ++i)
      runs.push_back(std::async(std::launch::async, KillAndRecover, points[i]));
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].get(), "") << points[first + i].what;
  }

  // The traced run finished: --undo puts the host back byte for byte.
  support::TmuxTerminal terminal;
  ASSERT_TRUE(support::StartInTmux(terminal, {DOVETAL_BINARY, "--undo", traced.home}, traced.work.path, traced.Options()));
  ASSERT_TRUE(support::WaitForText(terminal, "Undo the run? (Y/N)")) << support::CapturePane(terminal);
  support::SendKeys(terminal, {"y"});
  int exitCode = -1;
  ASSERT_TRUE(support::WaitForExit(terminal, exitCode, kRunTimeoutMs));
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(support::CapturePane(terminal).find("The host is as it was before the run of"), std::string::npos)
      << support::CapturePane(terminal);
  EXPECT_EQ(HostFiles(traced.home), traced.before);
  EXPECT_FALSE(support::PathExists(traced.home + "DOVETAL.RUN"));
}

}  // namespace
