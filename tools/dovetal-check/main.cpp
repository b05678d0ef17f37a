// dovetal-check [--allfiles] BASE: checks the structure of a database
// (BASE.DAT, BASE.IX) without changing it; with --allfiles it checks BASE as
// the host's file database: also every record's section chain and its
// entries under the six keys. Prints one finding a line and a summary line.
// When BASE.DIA holds a journal, says so and checks a copy on which the
// journal is played back.
// Exit code: 0 sound, 1 findings, 2 the database could not be checked.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filedb/file_database.h"
#include "filedb/file_database_check.h"
#include "host/program_identity.h"
#include "isam/engine.h"
#include "platform/command_line.h"
#include "platform/failure_reason.h"
#include "pending_journal.h"
#include "repair_run.h"

namespace {

constexpr int kExitSound = 0;
constexpr int kExitFindings = 1;
constexpr int kExitNotChecked = 2;

constexpr const char* kUsage =
    "Usage: dovetal-check [--allfiles] [--repair] BASE\n"
    "       dovetal-check --help | --version\n"
    "\n"
    "Checks the structure of the database BASE (BASE.DAT and BASE.IX, for\n"
    "example /srv/bbs/ALLFILES) without changing it: every key's tree, the free\n"
    "page chains, that every index page is used once, and the data file's chain\n"
    "of deleted records. Prints one finding a line and a summary.\n"
    "\n"
    "  --allfiles       check BASE as the host's file database: also every\n"
    "                   record's section chain and its entries under the six keys\n"
    "  --repair         mend what the check finds: copies of the three files are\n"
    "                   made beside them first (BASE.DAT.before-repair ...); a\n"
    "                   sound database is left as it is\n"
    "\n"
    "Exit status: 0 sound, 1 findings, 2 not checked (cannot be opened, or a\n"
    "usage error).\n"
    "\n"
    "See dovetal-check(1).";

// Why the database does not open: one of its files that is not a regular
// file, which every open refuses, else the engine's status in words.
std::string OpenFailureWords(const std::string& base, int code) {
  const std::string file = filedb::NotRegularDatabaseFile(base);
  return file.empty() ? isam::OpenFailureWords(code) : platform::NotRegularFileText(file);
}

// The station a repair of a shared database takes part as: DOVETAL_STATION,
// as for the program, else 1.
uint16_t RepairStation() {
  const char* setting = std::getenv("DOVETAL_STATION");
  const int number = setting != nullptr ? std::atoi(setting) : 0;
  return number >= 1 && number <= isam::kMaxStations ? static_cast<uint16_t>(number) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::CommandLine line = platform::ReadCommandLine(argc, argv, {"--allfiles", "--repair"});
  std::string version = "dovetal-check, from " + std::string(host::kProgramTitle);
  if (int answered = platform::AnswerStandardOptions(line, "dovetal-check", kUsage, version); answered >= 0)
    return answered;
  if (line.operands.size() != 1) return platform::ReportUsageError("dovetal-check", kUsage, "name one database");
  bool allFiles = platform::HasOption(line, "--allfiles");
  std::string base = line.operands.front();
  const bool repair = platform::HasOption(line, "--repair");
  if (repair && ReadDiaContent(base) == DiaContent::dialogArea) isam::engineSettings.stationNumber = RepairStation();
  isam::IsamInit(repair && ReadDiaContent(base) == DiaContent::dialogArea ? isam::kFileSharingKind : isam::kSingleUserKind,
                 0x40000000, 0);
  if (!isam::IsamStatus.ok) {
    std::fprintf(stderr, "dovetal-check: the engine cannot start (status %d)\n", isam::IsamStatus.code);
    return kExitNotChecked;
  }
  if (repair) return RunRepair(base, allFiles);
  PendingJournal pending = PlayBackInACopy(base);
  if (pending.found) {
    std::printf("%s\n", pending.note.c_str());
    if (pending.copyBase.empty()) {
      std::fprintf(stderr, "dovetal-check: cannot check %s as it will be after the playback: %s\n", base.c_str(),
                   pending.failure.c_str());
      RemovePlayedBackCopy(pending);
      isam::IsamExit();
      return kExitNotChecked;
    }
    std::printf("checking a copy played back as the next open will play it back; %s itself is left as it is\n",
                base.c_str());
  }
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, pending.copyBase.empty() ? base : pending.copyBase, true, false, false, false);
  if (!isam::IsamStatus.ok) {
    int code = isam::IsamStatus.code;
    std::fprintf(stderr, "dovetal-check: cannot open %s: %s (status %d)\n", base.c_str(), OpenFailureWords(base, code).c_str(),
                 code);
    RemovePlayedBackCopy(pending);
    isam::IsamExit();
    return kExitNotChecked;
  }
  std::vector<std::string> findings = allFiles ? filedb::CheckFileDatabase(*file) : isam::CheckDatabase(*file);
  for (const std::string& finding : findings) std::printf("%s\n", finding.c_str());
  if (findings.empty())
    std::printf("%s: sound (%d keys checked)\n", base.c_str(), file->keyCount);
  else
    std::printf("%s: %zu finding%s\n", base.c_str(), findings.size(), findings.size() == 1 ? "" : "s");
  isam::IsamClose(file);
  isam::IsamExit();
  RemovePlayedBackCopy(pending);
  return findings.empty() ? kExitSound : kExitFindings;
}
