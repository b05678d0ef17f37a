// The station workload (station_workload.h) on one local database: four
// writers and two readers, in plain mode and in journal mode.
#include "multi_user_fixture.h"
#include "support/workloads/station_workload.h"

namespace isam_test {
namespace {

class StationProcessesTest : public MultiUserTest {};

TEST_F(StationProcessesTest, WritersAndReadersLeaveASerialHistoryAndASoundDatabase) {
  RunStationsAndCheck(StationWorkload{}, {Name()}, dir.path);
}

// Every writer's journal takes the dialog area's place while it holds the
// lock, and its release tells every station that everything changed.
TEST_F(StationProcessesTest, InJournalModeToo) {
  StationWorkload workload;
  workload.journalMode = true;
  RunStationsAndCheck(workload, {Name()}, dir.path);
}

}  // namespace
}  // namespace isam_test
