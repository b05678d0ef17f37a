// Grouped record changes in single-user journal mode: a fault inside a group
// of several records leaves the group's other records changed and only the
// failing one as it was, reported as when it is changed alone; a kept group
// leaves the journal empty and the database sound.
#include "file_db_fixture.h"
#include "filedb/record_changes.h"
#include "host/host_records.h"
#include "platform/error_report.h"
#include "platform/failures.h"

namespace filedb_test {
namespace {

using namespace filedb;

constexpr int kRecords = 8;
constexpr int kFailing = 5;  // the fault is armed from this record's change on
constexpr int kReadFault = 30;
constexpr int kWriteFault = 29;  // the group's write-back meets it
// The data file's first operations in a record's change read the record as
// stored: one that cannot be read is not changed at all. The faults inside
// the change come after them.
constexpr long kStoredRecordReads = 4;
constexpr uint8_t kJournalMode = 2;

struct GroupedChangeTest : FileDbTest {
  void SetUp() override {
    FileDbTest::SetUp();
    MakeHost(3, kRecords);
    host::makewildRecord[host::kMakewildJournalModeOffset] = kJournalMode;
    OpenFileDatabase();
    ASSERT_TRUE(fileDbOpen && fileDb->journalMode);
    for (int i = 1; i <= kRecords; ++i)
      ASSERT_NE(AddFileRecord(fileDb, MakeRecord(Spec(i))), 0);
  }

  static std::string Name(int i) { return "REC" + std::to_string(i) + ".ZIP"; }
  static RecordSpec Spec(int i) {
    return {.name = Name(i), .area = 2, .keywords = {"K" + std::to_string(i)},
            .tailLength = static_cast<uint16_t>(i % 2 ? 700 : 30), .seed = static_cast<uint32_t>(i)};
  }

  // Gives record i area `area` through the open database; true when the
  // armed fault fired inside the record's change. `dataFault` > 0 arms a
  // fault at that operation on the data file from the change's start on.
  bool Move(int i, uint16_t area, long dataFault = 0) {
    int32_t reference = 0;
    FileRecord record;
    EXPECT_TRUE(FindFileRef(Name(i), reference) && LoadFileRecord(reference, record)) << i;
    SetAreaNumber(record, area);
    if (dataFault > 0) platform::ArmFileFault(dataFault, kReadFault, "ALLFILES.DAT");
    bool firedBefore = platform::FileFaultFired();
    EXPECT_TRUE(UpdateFileRecord(record, Name(i))) << i;
    return platform::FileFaultFired() && !firedBefore;
  }

  // The stored area of every record, the database closed and checked.
  std::vector<uint16_t> AreasAfterClose() {
    CloseFileDatabase();
    EXPECT_EQ(support::ReadFileBytes(Base() + ".DIA").size(), 1u);
    std::vector<std::string> findings;
    std::map<std::string, FileRecord> stored = StoredRecords(&findings);
    EXPECT_TRUE(findings.empty()) << findings.front();
    std::vector<uint16_t> areas;
    for (int i = 1; i <= kRecords; ++i) areas.push_back(AreaNumber(stored[Name(i)]));
    OpenFileDatabase();
    return areas;
  }
};

// A fault meets one of the failing record's first operations: the DIA file
// a full disk at one of its first writes from that record's change on, or
// the data file a read fault inside the change, past the stored record's
// reads. Alone, the record whose change meets it fails; in a group (of all
// eight records) that record has played the group back, and only it stays
// as it was, reported as alone. Inside a group the later records' changes
// may write nothing to the DIA file (their pages and headers are journaled
// already, the trailer is written at the end): there the data file's fault
// stands in; a fault at the group's end is the next test's.
TEST_F(GroupedChangeTest, AFaultInsideAGroupLeavesOnlyTheFailingRecordUnchangedAndReportedAsAlone) {
  for (int round = 0; round < 16; ++round) {
    const bool grouped = round % 2 == 1;
    const bool dataFile = round / 2 % 2 == 1;
    const long fault = (dataFile ? kStoredRecordReads : 0) + 1 + round / 4;
    if (grouped && !dataFile) continue;
    SCOPED_TRACE(std::string(grouped ? "grouped, " : "alone, ") + (dataFile ? "data file operation " : "DIA write ") +
                 std::to_string(fault));
    recorder.emplace();
    if (grouped) BeginGroupedChanges();
    int failed = 0;
    for (int i = 1; i <= kRecords; ++i) {
      if (i == kFailing && !dataFile) platform::ArmNoRoomFault(fault, "ALLFILES.DIA");
      if (Move(i, 3, i == kFailing && dataFile ? fault : 0)) failed = i;
    }
    if (grouped) EndGroupedChanges();
    ASSERT_GE(failed, kFailing) << "the fault never fired in a record's change";
    const std::vector<std::string> reports = Messages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Unable to ", 0), 0u) << reports[0];
    std::vector<uint16_t> expected(kRecords, 3);
    expected[static_cast<size_t>(failed - 1)] = 2;
    EXPECT_EQ(AreasAfterClose(), expected);
    // Back to area 2 for the next round.
    BeginGroupedChanges();
    for (int i = 1; i <= kRecords; ++i) Move(i, 2);
    EndGroupedChanges();
    EXPECT_EQ(AreasAfterClose(), std::vector<uint16_t>(kRecords, 2));
  }
}

// A group whose pages cannot be written back at its end is played back and
// made again one record per change.
TEST_F(GroupedChangeTest, AGroupWhoseEndFailsIsMadeAgainOneRecordAtATime) {
  BeginGroupedChanges();
  for (int i = 1; i <= kRecords; ++i) Move(i, 3);
  EXPECT_TRUE(fileDb->journal.holdsRecords) << "the group was kept before its end";
  platform::ArmFileFault(1, kWriteFault, "ALLFILES.IX");
  EndGroupedChanges();
  EXPECT_TRUE(platform::FileFaultFired());
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(AreasAfterClose(), std::vector<uint16_t>(kRecords, 3));
}

// The end of the program inside a record's change of a group (here a
// report that ends it, as a fatal one does: the record cannot be read) plays
// the group back when ALLFILES is closed: every record of it stays as it was.
TEST_F(GroupedChangeTest, AProgramEndInsideARecordsChangePlaysTheGroupBackAtTheClose) {
  BeginGroupedChanges();
  for (int i = 1; i < kFailing; ++i) Move(i, 3);
  platform::InstallErrorHandler([](std::string_view, bool, std::string_view) { throw platform::ProgramEnd{1}; });
  FileRecord record = MakeRecord(Spec(kFailing));
  SetAreaNumber(record, 3);
  platform::ArmFileFault(1, kReadFault, "ALLFILES.DAT");
  EXPECT_THROW(UpdateFileRecord(record, Name(kFailing)), platform::ProgramEnd);
  recorder.emplace();
  EXPECT_EQ(AreasAfterClose(), std::vector<uint16_t>(kRecords, 2));
}

}  // namespace
}  // namespace filedb_test
