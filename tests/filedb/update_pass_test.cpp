// The update pass on a file database of a few thousand records, checked
// against a model of which records must remain with which area numbers and
// keywords, and with the database check afterwards; then damaged records.
#include <set>

#include "file_db_fixture.h"
#include "filedb/file_keys.h"
#include "filedb/record_changes.h"
#include "filedb/update_pass.h"
#include "filedb/upper_case.h"
#include "host/host_records.h"
#include "platform/failures.h"
#include "platform/little_endian.h"

namespace filedb_test {
namespace {

using namespace filedb;

// Builds a database of known records, edits the host's area table in memory, runs
// UpdateFileDatabase and compares what is then stored with what the edits call for. Build keeps a
// copy of each added record in before, and ExpectedNewNumbers turns the edited table into a fate
// for each old area number, so the expected result does not come from the pass itself. A completed
// pass leaves the database closed, and StoredRecords opens it again read-only. The later tests
// damage a record or the files and look for the report.
constexpr int kAreas = 20;

// The new numbers the pass must give, worked out by walking the table.
std::map<uint16_t, int> ExpectedNewNumbers() {
  std::map<uint16_t, int> numbers;  // 0: the area's records go
  int next = 1;
  for (host::AreaNode* node = host::areaTable.head; node != nullptr; node = node->next) {
    if (node->deleted) {
      numbers[node->oldNumber] = 0;
      continue;
    }
    // A cleared area loses its records but still takes a number, while a deleted one takes none.
    // After EditAreas the order 18, 1, 12, 2, 3, 4 means that 18 uses up number 1 though its
    // records go, 1 becomes 2, 12 becomes 3, 2 becomes 4, 3 is skipped and 4 becomes 5.
    numbers[node->oldNumber] = node->cleared ? 0 : next;
    ++next;
  }
  return numbers;
}

void MoveBefore(int moved, int target) {
  host::AreaNode* node = host::AreaAt(host::areaTable, moved);
  host::AreaNode* before = host::AreaAt(host::areaTable, target);
  host::UnlinkArea(host::areaTable, *node);
  host::LinkAreaBefore(host::areaTable, *node, *before);
}

// The two records store the same bytes (the bytes behind the stored length
// are not part of a record).
bool SameStored(const FileRecord& a, const FileRecord& b) {
  return StoredLength(a) == StoredLength(b) &&
         std::equal(a.bytes.begin(), a.bytes.begin() + StoredLength(a), b.bytes.begin());
}

struct UpdatePassTest : FileDbTest {
  std::vector<RecordSpec> specs;
  std::map<std::string, FileRecord> before;  // by the name as stored

  void Build(int32_t fileCount) {
    MakeHost(kAreas, fileCount);
    OpenFileDatabase();
    for (const RecordSpec& spec : specs) {
      FileRecord record = MakeRecord(spec);
      ASSERT_NE(AddFileRecord(fileDb, record), 0) << spec.name << " " << isam::IsamStatus.code;
      before[FileName(record)] = record;
    }
  }

  // Area 18 moves to the front and is cleared, area 12 moves before area 2,
  // area 3 and 15 are deleted, area 5 is cleared.
  void EditAreas() {
    // The nodes are fetched before any relinking, so the lookups see the table in the order it was
    // read.
    host::AreaNode* eighteen = host::AreaAt(host::areaTable, 18);
    host::AreaNode* twelve = host::AreaAt(host::areaTable, 12);
    host::AreaNode* two = host::AreaAt(host::areaTable, 2);
    host::AreaNode* one = host::AreaAt(host::areaTable, 1);
    host::AreaAt(host::areaTable, 3)->deleted = true;
    host::AreaAt(host::areaTable, 15)->deleted = true;
    host::AreaAt(host::areaTable, 5)->cleared = true;
    host::UnlinkArea(host::areaTable, *eighteen);
    host::LinkAreaBefore(host::areaTable, *eighteen, *one);
    eighteen->cleared = true;
    host::UnlinkArea(host::areaTable, *twelve);
    host::LinkAreaBefore(host::areaTable, *twelve, *two);
  }
};

// In plain mode and in journal mode, where the pass makes several records'
// changes one journaled change.
struct ModelPassTest : UpdatePassTest, ::testing::WithParamInterface<bool> {};

TEST_P(ModelPassTest, RecordsFollowTheirAreasAndEveryEntryStaysInStep) {
  for (int i = 1; i <= 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 ? "F%05d.ZIP" : "f%05d.zip", i);
    RecordSpec spec{.name = name, .area = static_cast<uint16_t>(1 + i % (kAreas + 1)), .seed = static_cast<uint32_t>(i)};
    if (i % 7 == 0) spec.keywords = {" disk", "", "DISK ", "util", "Util"};
    else if (i % 3 == 0) spec.keywords = {"GAME", "ARCADE"};
    else if (i % 13 == 0) spec.keywords = {"\x01" "disk\x07", "ga\x01me", "\x7F"};  // control bytes
    if (i % 4) spec.keyFive = "Description " + std::to_string(i % 50);
    spec.tailLength = static_cast<uint16_t>(i % 11 == 0 ? 1500 + i % 549 : i % 300);
    spec.flags = static_cast<uint16_t>(i % 5 == 0 ? 0x0008 : 0);
    specs.push_back(spec);
  }
  // Never visited: sorts before "!.!".
  specs.push_back({.name = " EARLY.TXT", .area = 12, .keywords = {"disk"}, .seed = 9001});
  // An accented letter whose capital is a plain letter, beside the name it
  // would become: both are renumbered once, each keeps its own bytes.
  specs.push_back({.name = "B\x83" ".TXT", .area = 12, .keywords = {"x"}, .tailLength = 40, .seed = 9002});
  specs.push_back({.name = "BA.TXT", .area = 12, .keywords = {"y"}, .tailLength = 60, .seed = 9003});
  specs.push_back({.name = "disk.txt", .area = 12, .keywords = {"disk", "", "DISK "}, .seed = 9004});
  // Six keywords, two giving one key, in a deleted area.
  specs.push_back({.name = "GONE.ARC", .area = 3, .keywords = {"a", "b", "A", "c", "d", "e"}, .keyFive = "x", .seed = 9005});
  Build(static_cast<int32_t>(specs.size()));
  CloseFileDatabase();
  if (GetParam()) host::makewildRecord[host::kMakewildJournalModeOffset] = 2;
  OpenFileDatabase();
  ASSERT_EQ(fileDb->journalMode, GetParam());
  EditAreas();
  const std::map<uint16_t, int> newNumbers = ExpectedNewNumbers();

  UpdateFileDatabase();
  EXPECT_FALSE(fileDbOpen);
  EXPECT_EQ(ui::OpenWindowCount(), 0);
  EXPECT_TRUE(Messages().empty()) << Messages().front();

  std::vector<std::string> findings;
  std::map<std::string, FileRecord> after = StoredRecords(&findings);
  EXPECT_TRUE(findings.empty()) << findings.size() << " findings, first: " << findings.front();
  const std::string start = PackKey("!.!", 9);
  size_t visited = 0, removed = 0, renumbered = 0;
  for (const auto& [name, original] : before) {
    SCOPED_TRACE(name);
    uint16_t area = AreaNumber(original);
    bool visit = FileKey(original, 1) >= start;
    visited += visit;
    auto fate = newNumbers.find(area);
    if (!visit || fate == newNumbers.end() || fate->second == area) {
      ASSERT_TRUE(after.count(name));
      EXPECT_TRUE(SameStored(after[name], original));  // never written
      continue;
    }
    if (fate->second == 0) {
      EXPECT_FALSE(after.count(name));
      ++removed;
      continue;
    }
    FileRecord expected = original;
    SetAreaNumber(expected, static_cast<uint16_t>(fate->second));
    SetFileName(expected, UpperCaseFileName(name));
    NormalizeKeywords(expected);
    ASSERT_TRUE(after.count(FileName(expected)));
    EXPECT_TRUE(SameStored(after[FileName(expected)], expected));
    ++renumbered;
  }
  EXPECT_EQ(host::programValues.fileCount, static_cast<long>(visited));
  EXPECT_EQ(filesRemoved, removed);
  EXPECT_EQ(filesRenumbered, renumbered);
  EXPECT_GT(removed, 500u);
  EXPECT_GT(renumbered, 500u);
  EXPECT_EQ(AreaNumber(after[" EARLY.TXT"]), 12);
  EXPECT_EQ(AreaNumber(after["B\x83" ".TXT"]), newNumbers.at(12));
  EXPECT_EQ(Keyword(after["B\x83" ".TXT"], 0), "X");
  EXPECT_EQ(AreaNumber(after["BA.TXT"]), newNumbers.at(12));
  EXPECT_EQ(Keyword(after["BA.TXT"], 0), "Y");
  EXPECT_EQ(Keyword(after["DISK.TXT"], 0), "DISK");
  for (int slot = 1; slot < kKeywordSlots; ++slot) EXPECT_EQ(Keyword(after["DISK.TXT"], slot), "");
}

INSTANTIATE_TEST_SUITE_P(PlainAndJournalMode, ModelPassTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "journal" : "plain"; });

TEST_F(UpdatePassTest, AnEmptyDatabaseIsCreatedWithTheSixKeysAndThePassFindsNothing) {
  MakeHost(3, 25);
  OpenFileDatabase();
  ASSERT_TRUE(fileDbOpen);
  EXPECT_EQ(fileDb->keys[0].pageLength, 297);
  ASSERT_EQ(fileDb->keyCount, 6);
  for (int key = 1; key <= 6; ++key) {
    EXPECT_EQ(fileDb->keys[key].keyLength, kFileKeyTable[key - 1].keyLength) << key;
    EXPECT_EQ(fileDb->keys[key].allowDuplicates, kFileKeyTable[key - 1].allowDuplicates) << key;
  }
  std::vector<std::pair<int, int>> table;
  for (int key = 0; key < 6; ++key) table.emplace_back(kFileKeyTable[key].keyLength, kFileKeyTable[key].allowDuplicates);
  EXPECT_EQ(table, (std::vector<std::pair<int, int>>{{9, 0}, {11, 0}, {8, 1}, {10, 0}, {19, 1}, {8, 1}}));
  host::AreaAt(host::areaTable, 1)->deleted = true;
  UpdateFileDatabase();
  EXPECT_EQ(host::programValues.fileCount, 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UpdatePassTest, AWindowThatCannotOpenSkipsThePass) {
  specs.push_back({.name = "A.ZIP", .area = 1});
  Build(1);
  host::AreaAt(host::areaTable, 1)->deleted = true;
  ui::FailWindowOpens(true);
  UpdateFileDatabase();
  ui::FailWindowOpens(false);
  EXPECT_TRUE(fileDbOpen);
  EXPECT_EQ(host::programValues.fileCount, 1);
  CloseFileDatabase();
  EXPECT_EQ(StoredRecords().size(), 1u);
}

TEST(UpdatePassProgress, PercentRoundsHalfUpLessOne) {
  struct Case {
    long record, total, percent;
  };
  // 3 of 200 is 1.5, rounds to 2 and gives 1. A record past the total is not capped (300 of 200
  // gives 149), and a total of 0 gives -1 instead of a division by zero.
  for (Case c : {Case{1, 200, 0}, Case{2, 200, 0}, Case{3, 200, 1}, Case{200, 200, 99}, Case{300, 200, 149},
                 Case{1, 1, 99}, Case{7, 0, -1}})
    EXPECT_EQ(ProgressPercent(c.record, c.total), c.percent) << c.record << "/" << c.total;
}

// Damaged records are reported and left as they are; the others are processed.
struct DamagedRecordTest : UpdatePassTest {
  // Number of the first section of BAD.ZIP; its bytes start at this number times 297 in the .DAT
  // file.
  int32_t damagedReference = 0;

  // Both records sit in area 2, which the move makes area 1, so the pass has to rewrite both.
  // BAD.ZIP sorts before GOOD.ZIP in key 1, so GOOD.ZIP ending in area 1 shows that the pass went
  // on after the damage.
  void BuildTwoMovedRecords() {
    specs.push_back({.name = "BAD.ZIP", .area = 2, .tailLength = 400});
    specs.push_back({.name = "GOOD.ZIP", .area = 2, .tailLength = 400});
    Build(2);
    FindFileRef("BAD.ZIP", damagedReference);
    ASSERT_TRUE(isam::IsamStatus.ok);
    MoveBefore(2, 1);
  }

  std::vector<uint8_t> DataFile() { return support::ReadFileBytes(Base() + ".DAT"); }
};

TEST_F(DamagedRecordTest, ASectionChainInACircleIsReportedAndTheRecordKept) {
  BuildTwoMovedRecords();
  CloseFileDatabase();
  std::vector<uint8_t> data = DataFile();
  // The 691 stored bytes need more than one 297-byte section, so the link read here names a real
  // continuation, whose own link is then set to itself.
  size_t linkAt = static_cast<size_t>(damagedReference) * 297 + 297 - 4;
  int32_t continuation = platform::ReadI32(&data[linkAt]);
  platform::WriteI32(&data[static_cast<size_t>(continuation) * 297 + 297 - 4], continuation);
  support::WriteFileBytes(Base() + ".DAT", data);
  OpenFileDatabase();
  UpdateFileDatabase();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to load file record10170"});
  std::vector<uint8_t> after = DataFile();
  EXPECT_TRUE(std::equal(after.begin() + damagedReference * 297, after.begin() + (damagedReference + 1) * 297,
                         data.begin() + damagedReference * 297));
  EXPECT_EQ(AreaNumber(StoredRecords()["GOOD.ZIP"]), 1);
}

TEST_F(DamagedRecordTest, ARecordLongerThanAFileRecordIsRefusedAndKept) {
  BuildTwoMovedRecords();
  // The 291 fixed bytes and a tail of 3000 make the 3291 that the report expects, more than a
  // FileRecord can hold. The head is BAD.ZIP's own with just the tail length changed, so its index
  // entries still fit.
  std::vector<uint8_t> longer(291 + 3000, 0x5A);
  FileRecord bad = before["BAD.ZIP"];
  std::copy(bad.bytes.begin(), bad.bytes.begin() + 291, longer.begin());
  platform::WriteU16(&longer[kTailLengthOffset], 3000);
  isam::VarRecordPut(fileDb, damagedReference, longer.data(), static_cast<uint16_t>(longer.size()));
  ASSERT_TRUE(isam::IsamStatus.ok);
  CloseFileDatabase();
  std::vector<uint8_t> data = DataFile();
  OpenFileDatabase();
  UpdateFileDatabase();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "File record " + std::to_string(damagedReference) +
                               " is damaged: 2340 or more bytes stored, 3291 expected");
  std::vector<uint8_t> after = DataFile();
  EXPECT_TRUE(std::equal(after.begin() + damagedReference * 297, after.begin() + (damagedReference + 1) * 297,
                         data.begin() + damagedReference * 297));
  EXPECT_EQ(AreaNumber(StoredRecords()["GOOD.ZIP"]), 1);
}

TEST_F(DamagedRecordTest, AnUnusableDatabaseIsAFatalReport) {
  struct Case {
    std::string what;
    void (*damage)(const std::string& base);
    std::string message;
    std::string why;  // the reason line names it, with the database
    bool repairable = false;  // the reason line then ends in the repair command
  };
  const Case cases[] = {
      {"data file marked as being changed",
       [](const std::string& base) {
         std::vector<uint8_t> data = support::ReadFileBytes(base + ".DAT");
         data[20] = 1;
         support::WriteFileBytes(base + ".DAT", data);
       },
       "Unable to open file database 10010", "the data file is marked as being changed by an open that never finished, or the index file cannot be opened", true},
      {"index file missing", [](const std::string& base) { std::remove((base + ".IX").c_str()); },
       "Unable to open file database 10010", "the data file is marked as being changed by an open that never finished, or the index file cannot be opened"},
      {"data file cut inside its header",
       [](const std::string& base) {
         std::vector<uint8_t> data = support::ReadFileBytes(base + ".DAT");
         data.resize(10);
         support::WriteFileBytes(base + ".DAT", data);
       },
       "Unable to open file database 10070", "a file is shorter than its header"},
      {"a journal of a record type no program writes",  // kept in place for a program that can read it
       [](const std::string& base) { support::WriteFileBytes(base + ".DIA", {0, 0xE7, 0x03}); },
       "Unable to open file database 10180", "its DIA file holds a journal that cannot be played back"},
  };
  MakeHost(2, 0);
  OpenFileDatabase();
  CloseFileDatabase();
  const std::vector<uint8_t> data = DataFile();
  const std::vector<uint8_t> index = support::ReadFileBytes(Base() + ".IX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::WriteFileBytes(Base() + ".DAT", data);
    support::WriteFileBytes(Base() + ".IX", index);
    c.damage(Base());
    recorder.emplace();
    EXPECT_THROW(OpenFileDatabase(), platform::ProgramEnd);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], c.message);
    const std::string hint = c.repairable ? "; dovetal-check --repair --allfiles " + Base() + " mends it" : "";
    EXPECT_EQ(recorder->reports()[0].reason, "Reason: " + c.why + " (" + Base() + ")" + hint);
    EXPECT_FALSE(fileDbOpen);
  }
}

}  // namespace
}  // namespace filedb_test
