/*
 * Repeats one workload from the same starting files, each time with the fault one position later,
 * and judges the engine and the disk after each failure. Sweep drives a run: it restores the
 * files, starts the engine, opens the databases, arms the fault and calls the steps up to the
 * first failure. It then copies the disk, closes what is still open, restarts the engine and
 * compares both sets of files with the state the workload recorded for that step. IsamStatus is
 * shared by the engine's calls, so a result must be read before the next call.
 */
#include "fault_sweep_fixture.h"

#include "platform/dos_error.h"

namespace isam_test {

using namespace isam;

namespace {

// Whether a walk of the key gives exactly `expected`, stopping at the first
// difference; the walk's own strings are reused, so a large tree costs no
// copies.
bool WalkGives(IsamFile* database, int keyNumber, const std::vector<Entry>& expected) {
  int32_t reference = 0;
  std::string key;
  IndexClear(database, keyNumber);
  for (const Entry& entry : expected) {
    IndexNext(database, keyNumber, reference, key);
    if (!IsamStatus.ok || key != entry.key || reference != entry.reference) return false;
  }
  // One step past the last expected entry must give kNoNextKey: a surplus entry or another error
  // makes the walk differ. For an empty key this is the only step.
  IndexNext(database, keyNumber, reference, key);
  return IsamStatus.code == kNoNextKey;
}

// A finding from CheckDatabase counts as a difference too, so a database with the right entries in
// a damaged tree is not the same. Record bytes are not compared.
bool SameContent(IsamFile* database, const DatabaseState& state) {
  if (database->keys[0].allocCount != state.allocCount || database->keys[0].freeCount != state.freeCount)
    return false;
  for (int keyNumber = 1; keyNumber < static_cast<int>(state.keys.size()); ++keyNumber)
    if (!WalkGives(database, keyNumber, state.keys[keyNumber])) return false;
  return CheckDatabase(*database).empty();
}

}  // namespace

SweepFault FailNthFileOperation(int dosError, int16_t code, std::string pathPart) {
  return SweepFault{code, [=](long nth) { platform::ArmFileFault(nth, dosError, pathPart); },
                    [] { return platform::FileFaultFired(); }, [] { platform::DisarmFileFault(); }};
}

void FaultSweepTest::Restore(const std::string& base, const Pristine& pristine, const std::string& into) {
  support::WriteFileBytes(into + base + ".DAT", pristine.data);
  support::WriteFileBytes(into + base + ".IX", pristine.index);
}

void FaultSweepTest::StartEngine() {
  IsamInit(0, 0x40000000, 0);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
}

// The free memory is compared with the figure Sweep took while no engine ran, so it has to be read
// after IsamExit; memory the engine kept shows as a difference.
void FaultSweepTest::EndEngine(const std::string& what) {
  IsamExit();
  EXPECT_TRUE(IsamStatus.ok) << what << ": exit " << IsamStatus.code;
  EXPECT_EQ(platform::FreeMemory(), startingFreeMemory) << what;
}

void FaultSweepTest::ExpectHolds(IsamFile* database, const DatabaseState& state, const std::string& what) {
  for (const std::string& finding : CheckDatabase(*database)) ADD_FAILURE() << what << ": " << finding;
  for (int keyNumber = 1; keyNumber < static_cast<int>(state.keys.size()); ++keyNumber)
    EXPECT_TRUE(WalkGives(database, keyNumber, state.keys[keyNumber])) << what << ", key " << keyNumber;
  EXPECT_EQ(database->keys[0].allocCount, state.allocCount) << what;
  EXPECT_EQ(database->keys[0].freeCount, state.freeCount) << what;
  std::vector<uint8_t> record(static_cast<size_t>(database->keys[0].pageLength));
  for (const auto& [number, bytes] : state.records) {
    RecordGet(database, number, record.data(), false);
    EXPECT_TRUE(IsamStatus.ok && record == bytes) << what << ", record " << number;
  }
}

// A refused open is returned, not failed, since the caller may expect it. Wrong contents are
// recorded as test failures and still give kOk, so kOk says only that the database opened.
int16_t FaultSweepTest::OpenAndCompare(const std::string& name, const DatabaseState& state, const std::string& what) {
  IsamFile* database = nullptr;
  IsamOpen(database, name, false, false, false, false);
  if (!IsamStatus.ok) return IsamStatus.code;
  ExpectHolds(database, state, what);
  IsamClose(database);
  EXPECT_TRUE(IsamStatus.ok) << what << ": close after the check " << IsamStatus.code;
  return kOk;
}

void FaultSweepTest::ExpectChanged(const std::string& name, const DatabaseState& before, const std::string& what) {
  support::TempDir copy;
  for (const char* extension : {".DAT", ".IX"}) {
    std::vector<uint8_t> bytes = support::ReadFileBytes(name + extension);
    if (std::string(extension) == ".DAT") bytes[kModificationFlagOffset] = 0;
    support::WriteFileBytes(copy.path + "COPY" + extension, bytes);
  }
  IsamFile* database = nullptr;
  IsamOpen(database, copy.path + "COPY", false, false, false, false);
  if (!IsamStatus.ok) return;  // too damaged even to open: changed
  EXPECT_FALSE(SameContent(database, before)) << what << ": refused, yet the call changed nothing";
  IsamClose(database);
  ResetStatus();
}

void FaultSweepTest::Sweep(const SweepWorkload& workload, const SweepFault& fault) {
  const size_t databases = workload.databases.size();
  std::vector<Pristine> pristine;
  for (const std::string& base : workload.databases) pristine.push_back({Bytes(base + ".DAT"), Bytes(base + ".IX")});
  IsamExit();
  startingFreeMemory = platform::FreeMemory();
  support::TempDir crash;  // the disk as the failure left it

  for (long nth = 1;; ++nth) {
    const std::string run = "fault " + std::to_string(nth);
    for (size_t d = 0; d < databases; ++d) Restore(workload.databases[d], pristine[d], dir.path);
    StartEngine();
    std::vector<IsamFile*> open(databases, nullptr);
    for (size_t d = 0; d < databases; ++d) {
      IsamOpen(open[d], Name(workload.databases[d]), false, false, false, workload.multiUser);
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
      // Every change of a shared database is made under its exclusive lock.
      if (workload.multiUser) IsamLock(open[d]);
      ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    }

    // Armed only after the opens and locks, so n counts from the first step. If the steps make 3
    // file operations, runs 1 to 3 fail and run 4 ends the sweep.
    fault.arm(nth);
    // Ends as the index of the failing step, which is also the number of steps that succeeded: if
    // step 4 fails, steps 0 to 3 are done, states[4] is the content before it and states[5] what
    // it would have left.
    size_t failed = 0;
    for (; failed < workload.steps.size(); ++failed) {
      const SweepStep& step = workload.steps[failed];
      step.call(open[step.database]);
      if (!IsamStatus.ok) break;
    }
    // Both are taken before the disarming and before another engine call: a fault's fired function
    // may look at IsamStatus itself.
    const IsamStatusRecord status = IsamStatus;
    const bool fired = fault.fired();
    fault.disarm();

    if (!fired) {  // the whole workload ran: the last run of the sweep
      ASSERT_EQ(failed, workload.steps.size()) << "failed without a fault: " << status.code;
      EndEngine(run);
      StartEngine();
      for (size_t d = 0; d < databases; ++d)
        EXPECT_EQ(OpenAndCompare(Name(workload.databases[d]), workload.states.back()[d], run), kOk);
      EndEngine(run);
      break;
    }
    ASSERT_LT(failed, workload.steps.size()) << run << " fired but the workload reported success";
    const SweepStep& failing = workload.steps[failed];
    const size_t failingDatabase = failing.database;
    // Once the close has written everything, only the closing of the files is left.
    const bool written = failing.closes && open[failingDatabase] == nullptr;
    EXPECT_EQ(status.code, written ? int16_t{kCloseFailed} : fault.code) << run << " step " << failed;

    // The disk must be copied before the closes below, which can still write to it.
    std::vector<bool> untouched(databases);
    for (size_t d = 0; d < databases; ++d) {
      const std::string& base = workload.databases[d];
      Pristine atFailure{Bytes(base + ".DAT"), Bytes(base + ".IX")};
      Restore(base, atFailure, crash.path);
      untouched[d] = atFailure.data == pristine[d].data && atFailure.index == pristine[d].index;
    }
    for (IsamFile*& database : open) {
      if (database == nullptr) continue;  // closed by the workload
      IsamClose(database);
      EXPECT_TRUE(IsamStatus.ok) << run << ": close after the failure " << IsamStatus.code;
    }
    EndEngine(run);
    StartEngine();

    for (size_t d = 0; d < databases; ++d) {
      const std::string& base = workload.databases[d];
      const std::string what = run + ", " + base;
      const DatabaseState& before = workload.states[failed][d];
      // The crash copy: untouched, closed and complete, or refused.
      if (!untouched[d]) {
        // An untouched database is skipped: it still holds states[0], because changes that were
        // only in memory are lost with the crash, and need not match `before`.
        const bool flagged = support::ReadFileBytes(crash.path + base + ".DAT")[kModificationFlagOffset] == 1;
        int16_t crashOpen = OpenAndCompare(crash.path + base, before, what + " (crash copy)");
        EXPECT_EQ(crashOpen, flagged ? int16_t{kDatabaseNotUsable} : int16_t{kOk}) << what << " (crash copy)";
      }
      // As the engine's close left it.
      if (d == failingDatabase && failing.closes) {
        EXPECT_EQ(OpenAndCompare(Name(base), workload.states[failed + 1][d], what), kOk) << what;
        continue;
      }
      int16_t liveOpen = OpenAndCompare(Name(base), before, what);
      // Another database must open. The failing one may open with its old content, which
      // OpenAndCompare has checked, or be refused, and then it must show a change.
      if (d != failingDatabase || liveOpen == kOk) {
        EXPECT_EQ(liveOpen, kOk) << what;
      } else {
        EXPECT_EQ(liveOpen, kDatabaseNotUsable) << what;
        ExpectChanged(Name(base), before, what);
      }
    }
    EndEngine(run);
    if (HasFailure()) return;
  }
  StartEngine();  // for the fixture's end
}

}  // namespace isam_test
