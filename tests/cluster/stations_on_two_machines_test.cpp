// The station workload (isam/station_workload.h) with its stations spread
// over two machines: writers and readers alike open the database half
// through machine A's mount and half through machine B's, so every lock
// they take must hold across the file server, and every page a station
// reads under its lock must be the one the last writer, on either machine,
// left. The logs stay local. Each call through the mounts costs some tenths
// of a millisecond, so the workload is smaller than on a local disk (some
// 5 s in plain mode, 10 s in journal mode).
#include "support/workloads/station_workload.h"
#include "two_machines_fixture.h"

namespace cluster_test {
namespace {

isam_test::StationWorkload AcrossTheMounts(bool journalMode) {
  isam_test::StationWorkload workload;
  workload.commitsPerWriter = 150;
  workload.walksPerReader = 60;
  workload.journalMode = journalMode;
  return workload;
}

class StationsOnTwoMachinesTest : public TwoMachinesTest {};

TEST_F(StationsOnTwoMachinesTest, WritersAndReadersOnBothLeaveASerialHistoryAndASoundDatabase) {
  isam_test::RunStationsAndCheck(AcrossTheMounts(false), {OnMachine('A') + "DB", OnMachine('B') + "DB"}, dir.path);
}

TEST_F(StationsOnTwoMachinesTest, InJournalModeToo) {
  isam_test::RunStationsAndCheck(AcrossTheMounts(true), {OnMachine('A') + "DB", OnMachine('B') + "DB"}, dir.path);
}

}  // namespace
}  // namespace cluster_test
