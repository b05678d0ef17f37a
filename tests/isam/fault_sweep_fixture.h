#pragma once
// Fault sweeps: a workload of engine calls on one or more databases, run
// again and again with the n-th file operation failing (n = 1, 2, 3 ...)
// until a run completes without the fault. After each run:
//  - the failing call reports the fault's code and every call before it
//    succeeded;
//  - the engine stays usable: the databases close, the engine ends with
//    every frame given back and starts again;
//  - the disk as it was at the moment of the failure (the machine could have
//    stopped there) holds each database untouched, or closed and complete,
//    or refused by the next open (10010): a half-written database is never
//    reused;
//  - each database as the engine's own close left it either holds exactly
//    what it held before the failing call, or is refused by the next open;
//    and it is refused only when the call did change it (with the flag
//    cleared by hand it would show the change). A failed close is finished
//    by closing again. A database the failing call was not made on is never
//    refused and holds what it held.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace isam_test {

struct Entry {
  std::string key;
  int32_t reference;
  bool operator<(const Entry& other) const {
    return key != other.key ? key < other.key : reference < other.reference;
  }
  bool operator==(const Entry& other) const = default;
};

// What a database holds: the entries of every key in key order (index 0
// unused), its live records by number, and its record counts.
struct DatabaseState {
  std::vector<std::vector<Entry>> keys;
  std::map<int32_t, std::vector<uint8_t>> records;
  int32_t allocCount = 0;
  int32_t freeCount = 0;
};

// One engine call of a workload on one of its databases.
struct SweepStep {
  size_t database;
  std::function<void(isam::IsamFile*&)> call;
  bool closes = false;
};

struct SweepWorkload {
  std::vector<std::string> databases;  // base names in the test's directory, made before the sweep
  bool multiUser = false;              // opened for shared use (under the single-user network kind)
  std::vector<SweepStep> steps;        // every database's close among them
  // states[n][d]: what database d holds after the first n steps.
  std::vector<std::vector<DatabaseState>> states;
};

// How the n-th fault of a sweep is made.
struct SweepFault {
  int16_t code;  // what the failing call reports
  std::function<void(long nth)> arm;
  std::function<bool()> fired;  // false once a run completes untouched
  std::function<void()> disarm;
};

SweepFault FailNthFileOperation(int dosError, int16_t code, std::string pathPart = {});

class FaultSweepTest : public EngineTest {
 protected:
  void Sweep(const SweepWorkload& workload, const SweepFault& fault);

 private:
  // The files of a database as they were before the sweep.
  struct Pristine {
    std::vector<uint8_t> data, index;
  };
  void Restore(const std::string& base, const Pristine& pristine, const std::string& into);
  void ExpectHolds(isam::IsamFile* database, const DatabaseState& state, const std::string& what);
  // Opens the database and compares it with `state`; returns the open's code.
  int16_t OpenAndCompare(const std::string& name, const DatabaseState& state, const std::string& what);
  // A database refused after the failure: with its flag cleared it must not
  // hold what it held before the call, or the flag was set for nothing.
  void ExpectChanged(const std::string& name, const DatabaseState& before, const std::string& what);
  void StartEngine();
  void EndEngine(const std::string& what);

  uint64_t startingFreeMemory = 0;
};

}  // namespace isam_test
