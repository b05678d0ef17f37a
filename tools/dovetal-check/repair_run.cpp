#include "repair_run.h"

#include <array>
#include <cstdio>
#include <vector>

#include "allfiles_plan.h"
#include "filedb/file_database_check.h"
#include "isam/calls/dialog_area.h"
#include "isam/engine.h"
#include "pending_journal.h"
#include "platform/os_file.h"
#include "repair_copies.h"

namespace {

constexpr int kExitSound = 0;
constexpr int kExitFindings = 1;
constexpr int kExitNotRepaired = 2;

int NotRepaired(const std::string& base, const std::string& why) {
  std::fprintf(stderr, "dovetal-check: %s is not repaired: %s\n", base.c_str(), why.c_str());
  isam::IsamCloseAll();
  isam::IsamExit();
  return kExitNotRepaired;
}

std::string StatusWords(int code) { return isam::OpenFailureWords(code) + " (status " + std::to_string(code) + ")"; }

// Byte 20 of the data file: 1 when the database is marked as being changed.
bool ChangedFlagSet(const std::string& dataFile) {
  int handle = -1;
  if (platform::OsOpen(dataFile, true, handle) != 0) return false;
  uint8_t flag = 0;
  size_t got = 0;
  platform::OsRead(handle, isam::kModificationFlagOffset, &flag, 1, got);
  platform::OsClose(handle);
  return got == 1 && flag == 1;
}

std::vector<std::string> Findings(isam::IsamFile& file, bool allFiles) {
  return allFiles ? filedb::CheckFileDatabase(file) : isam::CheckDatabase(file);
}

// The check as the repair sees it: the database opened read-only even when
// marked as being changed, which is a finding of its own.
bool CheckForRepair(const std::string& base, bool allFiles, std::vector<std::string>& findings, std::string& failure,
                    int* keyCount = nullptr) {
  isam::IsamFile* file = nullptr;
  isam::IsamOpenToRepair(file, base, true, false);
  if (!isam::IsamStatus.ok) {
    failure = "it cannot be opened: " + StatusWords(isam::IsamStatus.code);
    return false;
  }
  findings = Findings(*file, allFiles);
  if (keyCount != nullptr) *keyCount = file->keyCount;
  isam::IsamClose(file);
  if (ChangedFlagSet(isam::DatabaseFileNames(base)[0]))
    findings.push_back("data file: marked as being changed (byte 20 is 1): a change did not finish");
  return true;
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

// A repair that stopped after making its copies. When it stopped after its
// last write the database is sound and only its note is left. Otherwise it
// may have stopped with a tree emptied whose entries alone said which
// records are live, so the database is put back from the copies and the
// repair starts afresh from what the database was.
enum class EarlierRepair { none, finished, putBack };

EarlierRepair TakeUpEarlierRepair(const std::string& base, bool allFiles, const RepairCopies& copies, std::string& failure) {
  if (!EarlierRepairStopped(copies)) return EarlierRepair::none;
  std::vector<std::string> left;
  std::string unopened;
  if (ReadDiaContent(base) != DiaContent::journal && CheckForRepair(base, allFiles, left, unopened) && left.empty()) {
    EndRepairNote(copies);
    return EarlierRepair::finished;
  }
  failure = PutCopiesBack(copies);
  return EarlierRepair::putBack;
}

}  // namespace

int RunRepair(const std::string& base, bool allFiles) {
  const std::array<std::string, 3> files = isam::DatabaseFileNames(base);
  std::vector<std::string> findings;
  std::string failure;
  RepairCopies copies = RepairCopiesOf(base);
  switch (TakeUpEarlierRepair(base, allFiles, copies, failure)) {
    case EarlierRepair::none:
      break;
    case EarlierRepair::finished:
      std::printf("%s: sound: the repair that made the copies had finished\n", base.c_str());
      KeepEarlierCopies(copies);
      PrintLines(CopiesLines(copies));
      isam::IsamExit();
      return kExitSound;
    case EarlierRepair::putBack:
      if (!failure.empty()) return NotRepaired(base, failure);
      std::printf("an earlier repair did not finish: the database is put back from its copies and repaired afresh\n");
      break;
  }
  const DiaContent dia = ReadDiaContent(base);
  if (dia != DiaContent::journal) {
    int keyCount = 0;
    if (!CheckForRepair(base, allFiles, findings, failure, &keyCount)) return NotRepaired(base, failure);
    if (findings.empty()) {
      std::printf("%s: sound (%d keys checked), nothing to repair: nothing was changed\n", base.c_str(), keyCount);
      isam::IsamExit();
      return kExitSound;
    }
    PrintLines(findings);
  }
  // A shared database is held under the exclusive lock from before the
  // copies are made to the end, so no station changes it between the copies
  // and the repair.
  const bool shared = dia == DiaContent::dialogArea;
  isam::IsamFile* file = nullptr;
  if (shared) {
    isam::IsamOpenToRepair(file, base, false, true);
    if (!isam::IsamStatus.ok) return NotRepaired(base, "it cannot be opened for writing: " + StatusWords(isam::IsamStatus.code));
    std::printf("taking the exclusive lock of the shared database for the whole repair (other stations wait; about a second for each thousand records)\n");
    isam::IsamLock(file);
    if (!isam::IsamStatus.ok)
      return NotRepaired(base, "another station holds it: its exclusive lock cannot be had (status " + std::to_string(isam::IsamStatus.code) + ")");
  }
  if (std::string why = SaveRepairCopies(copies); !why.empty()) return NotRepaired(base, why);
  if (copies.earlierKept) std::printf("an earlier repair did not finish: its copies are kept\n");

  if (dia == DiaContent::journal) {
    // The journal's playback is the first write: an open in journal mode.
    isam::IsamFile* file = nullptr;
    isam::IsamOpen(file, base, false, false, true, false);
    if (!isam::IsamStatus.ok) return NotRepaired(base, "its journal cannot be played back: " + StatusWords(isam::IsamStatus.code));
    isam::IsamClose(file);
    std::printf("%s: the journal was played back\n", files[2].c_str());
    if (!CheckForRepair(base, allFiles, findings, failure)) return NotRepaired(base, failure);
    PrintLines(findings);
  }

  if (!shared) isam::IsamOpenToRepair(file, base, false, false);
  if (!isam::IsamStatus.ok) return NotRepaired(base, "it cannot be opened for writing: " + StatusWords(isam::IsamStatus.code));
  std::vector<SalvagedRecord> salvaged;
  isam::RepairPlan plan = allFiles ? PlanFromRecords(*file, salvaged) : isam::PlanFromEntries(*file);
  const std::string salvageFile = base + ".salvaged.txt";
  if (!salvaged.empty()) {
    if (std::string why = WriteSalvageFile(salvageFile, salvaged); !why.empty()) return NotRepaired(base, why);
    for (const SalvagedRecord& record : salvaged)
      std::printf("record %d: its section chain is broken beyond reading; its %zu readable bytes are in %s, and it is removed from the data file and every key\n",
                  record.record, record.bytes.size(), salvageFile.c_str());
  }
  std::vector<std::string> report = isam::RepairDatabase(*file, plan);
  bool repaired = isam::IsamStatus.ok;
  if (repaired && shared) isam::WriteDialogArea(*file, isam::EverythingChanged());
  if (repaired && shared) isam::IsamUnlock(file);
  repaired = repaired && isam::IsamStatus.ok;
  isam::IsamClose(file);
  repaired = repaired && isam::IsamStatus.ok;
  PrintLines(report);
  if (!repaired) return NotRepaired(base, "a write failed; run the repair again, or put the copies back");
  std::printf("data file: the mark of being changed (byte 20) cleared\n");
  if (shared) std::printf("every station is told that everything changed\n");
  EndRepairNote(copies);
  std::vector<std::string> left;
  if (!CheckForRepair(base, allFiles, left, failure)) left.push_back(failure);
  PrintLines(left);
  if (left.empty())
    std::printf("%s: repaired, sound\n", base.c_str());
  else
    std::printf("%s: repaired, %zu finding%s left\n", base.c_str(), left.size(), left.size() == 1 ? "" : "s");
  PrintLines(CopiesLines(copies));
  isam::IsamExit();
  return left.empty() ? kExitSound : kExitFindings;
}
