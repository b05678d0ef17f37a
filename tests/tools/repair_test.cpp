// dovetal-check --repair: a table of damaged databases, each mended to one
// the checker finds sound with every readable live record as it was; a sound
// database left untouched; a repair killed part-way and run again.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>

#include "filedb/file_database.h"
#include "filedb/file_database_check.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "filedb/file_record_builder.h"
#include "isam/engine.h"
#include "platform/little_endian.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using namespace isam;

constexpr int64_t kSection = filedb::kSectionLength;

struct RepairRun {
  int exitCode;
  std::string output;
};

RepairRun RunRepair(const std::string& base, const std::vector<std::string>& extra = {"--allfiles"},
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  std::vector<std::string> args{DOVETAL_CHECK_BINARY, "--repair"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(base);
  const support::ProgramRun run = support::RunProgram(args, ".", environment, 60000);
  return {run.exitCode, run.out + run.err};
}

class RepairTest : public ::testing::Test {
 protected:
  // Twelve file records of two sections each, two of them deleted again.
  void SetUp() override {
    IsamInit(0, 0x40000000, 0);
    IsamCreate(base(), kSection, filedb::kFileKeyCount, filedb::kFileKeyTable);
    Open();
    for (int i = 0; i < 12; ++i)
      records.push_back(filedb::AddFileRecord(
          file, filedb_test::MakeRecord({.name = "F" + std::to_string(i) + ".ZIP", .area = static_cast<uint16_t>(1 + i % 3),
                                         .keywords = {"kw" + std::to_string(i % 4)}, .tailLength = 100, .seed = static_cast<uint32_t>(i + 1)})));
    DeleteRecord(records[3]);
    DeleteRecord(records[7]);
    ASSERT_TRUE(IsamStatus.ok);
    live = LiveRecords();
    Close();
  }
  void TearDown() override {
    if (file != nullptr) Close();
    IsamExit();
  }
  std::string base() const { return dir.path + "ALLFILES"; }
  void Open() {
    IsamOpen(file, base(), false, false, false, false);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
  void Close() { IsamClose(file); }
  void DeleteRecord(int32_t record) {
    std::array<uint8_t, filedb::kStoredRecordRoom> stored{};
    uint16_t length = stored.size();
    VarRecordGet(file, record, stored.data(), length);
    filedb::FileRecord fields;
    ASSERT_TRUE(filedb::DecodeStoredRecord(stored.data(), length, fields));
    const filedb::RecordEntries entries = filedb::RecordEntriesOf(fields);
    for (int i = 0; i < entries.count; ++i) IndexDelete(file, entries.entries[i].keyNumber, record, entries.entries[i].key);
    VarRecordDelete(file, record);
  }
  // Every record key 1 refers to, with its bytes.
  std::map<int32_t, std::vector<uint8_t>> LiveRecords() {
    std::map<int32_t, std::vector<uint8_t>> found;
    IndexClear(file, 1);
    for (;;) {
      int32_t reference = 0;
      std::string key;
      IndexNext(file, 1, reference, key);
      if (!IsamStatus.ok) break;
      std::vector<uint8_t> bytes(filedb::kStoredRecordRoom);
      uint16_t length = static_cast<uint16_t>(bytes.size());
      VarRecordGet(file, reference, bytes.data(), length);
      bytes.resize(length);
      found[reference] = bytes;
    }
    ResetStatus();
    return found;
  }
  std::vector<uint8_t> Bytes(const std::string& name) const { return support::ReadFileBytes(dir.path + name); }
  void Patch(const std::string& name, int64_t offset, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> content = Bytes(name);
    std::copy(bytes.begin(), bytes.end(), content.begin() + offset);
    support::WriteFileBytes(dir.path + name, content);
  }
  static std::vector<uint8_t> Long(int32_t value) {
    std::vector<uint8_t> bytes(4);
    platform::WriteI32(bytes.data(), value);
    return bytes;
  }
  int32_t LinkOf(int32_t record) {
    std::vector<uint8_t> data = Bytes("ALLFILES.DAT");
    return platform::ReadI32(&data[record * kSection + kSection - 4]);
  }
  // The checker's findings and the live records, from a read-only open.
  std::vector<std::string> CheckAfter(std::map<int32_t, std::vector<uint8_t>>& after, bool allFiles = true) {
    IsamOpen(file, base(), true, false, false, false);
    if (!IsamStatus.ok) return {"does not open: " + std::to_string(IsamStatus.code)};
    std::vector<std::string> findings = allFiles ? filedb::CheckFileDatabase(*file) : CheckDatabase(*file);
    after = LiveRecords();
    Close();
    return findings;
  }
  void RemoveCopies() {
    for (const char* name : {"ALLFILES.DAT", "ALLFILES.IX", "ALLFILES.DIA"})
      std::remove((dir.path + name + ".before-repair").c_str());
  }

  support::TempDir dir;
  IsamFile* file = nullptr;
  std::vector<int32_t> records;
  std::map<int32_t, std::vector<uint8_t>> live;
};

// The key and data references of item `item` of key `keyNumber`'s root.
void SwapRootItems(IsamFile& database, int keyNumber) {
  const KeyDescriptor& key = database.keys[keyNumber];
  const int64_t page = PageOffset(database, key.rootPage, keyNumber);
  const uint32_t itemSize = key.keyLength + 9;
  std::vector<uint8_t> first(itemSize), second(itemSize);
  FileReadAt(database.indexFile, page + 6 + 8, key.keyLength + 1, first.data());
  FileReadAt(database.indexFile, page + 6 + itemSize + 8, key.keyLength + 1, second.data());
  FileWriteAt(database.indexFile, page + 6 + 8, key.keyLength + 1, second.data());
  FileWriteAt(database.indexFile, page + 6 + itemSize + 8, key.keyLength + 1, first.data());
}

// Item `to` of key `keyNumber`'s root made a copy of item `from` (its data
// reference and key string; the child link stays).
void CopyRootItem(IsamFile& database, int keyNumber, int from, int to) {
  const KeyDescriptor& key = database.keys[keyNumber];
  const int64_t page = PageOffset(database, key.rootPage, keyNumber);
  const uint32_t itemSize = key.keyLength + 9;
  std::vector<uint8_t> item(itemSize);
  FileReadAt(database.indexFile, page + 6 + (from - 1) * itemSize, itemSize, item.data());
  FileWriteAt(database.indexFile, page + 6 + (to - 1) * itemSize, 4, item.data());
  FileWriteAt(database.indexFile, page + 6 + (to - 1) * itemSize + 8, key.keyLength + 1, item.data() + 8);
}

// Splits key 6's tree and shrinks it again, so its free chain holds pages.
void MakeFreePages(IsamFile* database) {
  for (int i = 0; i < 80; ++i) IndexAdd(database, 6, 1000 + i, filedb::KeywordKey("zz" + std::to_string(i)));
  for (int i = 0; i < 80; ++i) IndexDelete(database, 6, 1000 + i, filedb::KeywordKey("zz" + std::to_string(i)));
  ASSERT_TRUE(IsamStatus.ok);
  ASSERT_GE(database->keys[6].freeCount, 2);
  FlushPages(*database, false);
  FlushKeyHeaders(*database);
}

// The link in free page `page` of key 6 set to `link`.
void SetFreeLink(IsamFile& database, int32_t page, int32_t link) {
  uint8_t bytes[4];
  platform::WriteI32(bytes, link);
  FileWriteAt(database.indexFile, PageOffset(database, page, 6), 4, bytes);
}

TEST_F(RepairTest, EachKindOfDamageIsMendedKeepingEveryReadableRecord) {
  const std::array<std::vector<uint8_t>, 2> sound = {Bytes("ALLFILES.DAT"), Bytes("ALLFILES.IX")};
  struct Case {
    const char* name;
    std::function<void()> damage;
    int lost;  // index in `records` of a record broken beyond reading, -1 for none
  };
  const Case cases[] = {
      {"an entry missing", [this] { IndexDelete(file, 6, records[0], filedb::KeywordKey("kw0")); }, -1},
      {"an extra entry", [this] { IndexAdd(file, 6, 999, filedb::KeywordKey("zz")); }, -1},
      {"an entry pointing at a deleted record", [this] { IndexAdd(file, 6, records[3], filedb::KeywordKey("kw3")); }, -1},
      {"two entries swapped", [this] { SwapRootItems(*file, 1); }, -1},
      {"a root that cannot be walked", [this] {
         uint8_t count[2] = {200, 0};
         FileWriteAt(file->indexFile, PageOffset(*file, file->keys[1].rootPage, 1), 2, count);
       }, -1},
      {"a free chain link outside the file", [this] { file->keys[2].freeHead = 999; file->keys[2].freeCount = 1; file->keys[2].headerDirty = 1; }, -1},
      {"a free chain holding a tree page", [this] { file->keys[3].freeHead = file->keys[3].rootPage; file->keys[3].freeCount = 1; file->keys[3].headerDirty = 1; }, -1},
      {"counts off", [this] { file->keys[4].entryCount += 3; file->keys[4].headerDirty = 1; ++file->keys[0].freeCount; file->keys[0].headerDirty = 1; }, -1},
      {"a deleted-record chain in a circle", [this] {
         std::vector<uint8_t> head = Long(file->keys[0].freeHead);
         FileWriteAt(file->dataFile, int64_t{file->keys[0].freeHead} * kSection, 4, head.data());
       }, -1},
      {"a section shared by two records", [this] {
         std::vector<uint8_t> link = Long(LinkOf(records[0]));
         FileWriteAt(file->dataFile, int64_t{records[1]} * kSection + kSection - 4, 4, link.data());
       }, 1},
      {"a broken section chain", [this] {
         uint8_t mark = 0;
         FileWriteAt(file->dataFile, int64_t{LinkOf(records[2])} * kSection, 1, &mark);
       }, 2},
      {"an entry repeated", [this] { CopyRootItem(*file, 6, 1, 2); }, -1},
      {"a free chain cut by a link to a page in use", [this] {
         MakeFreePages(file);
         SetFreeLink(*file, file->keys[6].freeHead, file->keys[6].rootPage);
       }, -1},
      {"a free chain cut short", [this] { MakeFreePages(file); SetFreeLink(*file, file->keys[6].freeHead, -1); }, -1},
      {"a free chain in a circle", [this] {
         MakeFreePages(file);
         SetFreeLink(*file, file->keys[6].freeHead, file->keys[6].freeHead);
       }, -1},
      {"a tree page on the free chain's end", [this] {
         MakeFreePages(file);
         uint8_t link[4];
         FileReadAt(file->indexFile, PageOffset(*file, file->keys[6].freeHead, 6), 4, link);
         SetFreeLink(*file, platform::ReadI32(link), file->keys[6].rootPage);
       }, -1},
      {"the data file's freeCount off", [this] { file->keys[0].freeCount += 2; file->keys[0].headerDirty = 1; }, -1},
      {"the data file's allocCount beyond the file", [this] { file->keys[0].allocCount += 3; file->keys[0].headerDirty = 1; }, -1},
      {"the data file's allocCount short of its records", [this] { file->keys[0].allocCount -= 1; file->keys[0].headerDirty = 1; }, -1},
      {"a data file cut short in its last record's last section", [this] {
         ASSERT_EQ(static_cast<int64_t>(Bytes("ALLFILES.DAT").size()), (int64_t{LinkOf(records[11])} + 1) * kSection);
         ASSERT_EQ(truncate(file->dataFile.path.c_str(), int64_t{LinkOf(records[11])} * kSection + kSection / 2), 0);
       }, 11},
      {"a data file cut short before its last record", [this] {
         ASSERT_EQ(truncate(file->dataFile.path.c_str(), int64_t{records[11]} * kSection), 0);
       }, 11},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    support::WriteFileBytes(dir.path + "ALLFILES.DAT", sound[0]);
    support::WriteFileBytes(dir.path + "ALLFILES.IX", sound[1]);
    Open();
    test.damage();
    Close();
    ASSERT_TRUE(IsamStatus.ok);
    const std::vector<uint8_t> damagedIndex = Bytes("ALLFILES.IX");
    const size_t damagedDataSize = Bytes("ALLFILES.DAT").size();
    RepairRun run = RunRepair(base());
    EXPECT_LE(Bytes("ALLFILES.DAT").size(), damagedDataSize);  // nothing added that was not there
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::map<int32_t, std::vector<uint8_t>> after;
    EXPECT_EQ(CheckAfter(after), std::vector<std::string>{}) << run.output;
    std::map<int32_t, std::vector<uint8_t>> expected = live;
    if (test.lost >= 0) {
      expected.erase(records[test.lost]);
      EXPECT_NE(run.output.find("record " + std::to_string(records[test.lost]) + ": its section chain is broken"), std::string::npos) << run.output;
      std::vector<uint8_t> salvage = Bytes("ALLFILES.salvaged.txt");
      EXPECT_NE(std::string(salvage.begin(), salvage.end()).find("record " + std::to_string(records[test.lost]) + ":"), std::string::npos);
      std::remove((dir.path + "ALLFILES.salvaged.txt").c_str());
    }
    EXPECT_EQ(after, expected) << run.output;
    EXPECT_EQ(Bytes("ALLFILES.IX.before-repair"), damagedIndex);
    EXPECT_NE(run.output.find("to put it back: mv "), std::string::npos);
    RemoveCopies();
  }
}

// The area of a record changed in place without its entries: with --allfiles
// the keys are rebuilt from the record's own fields, the record kept as it is.
TEST_F(RepairTest, EntriesFollowTheRecordsFields) {
  Open();
  std::vector<uint8_t> changed = live.at(records[0]);
  changed[filedb::kAreaNumberOffset] = 77;
  VarRecordPut(file, records[0], changed.data(), static_cast<uint16_t>(changed.size()));
  Close();
  EXPECT_EQ(RunRepair(base()).exitCode, 0);
  std::map<int32_t, std::vector<uint8_t>> after;
  EXPECT_EQ(CheckAfter(after), std::vector<std::string>{});
  live[records[0]] = changed;
  EXPECT_EQ(after, live);
}

TEST_F(RepairTest, ChangedFlagAloneIsCleared) {
  Patch("ALLFILES.DAT", isam::kModificationFlagOffset, {1});
  RepairRun run = RunRepair(base());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("byte 20"), std::string::npos);
  EXPECT_EQ(Bytes("ALLFILES.DAT")[isam::kModificationFlagOffset], 0);
  std::map<int32_t, std::vector<uint8_t>> after;
  EXPECT_EQ(CheckAfter(after), std::vector<std::string>{});
  EXPECT_EQ(after, live);
}

// Without --allfiles only the structures say what is live: a damaged tree is
// rebuilt from the entries that can be read, as they can be read (the two
// swapped key strings stay with the references they were stored beside).
TEST_F(RepairTest, PlainRepairRebuildsFromReadableEntries) {
  Open();
  SwapRootItems(*file, 1);
  file->keys[2].freeHead = 999;
  file->keys[2].freeCount = 1;
  file->keys[2].headerDirty = 1;
  Close();
  RepairRun run = RunRepair(base(), {});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::map<int32_t, std::vector<uint8_t>> after;
  EXPECT_EQ(CheckAfter(after, false), std::vector<std::string>{});
  EXPECT_EQ(after.size(), live.size());
}

TEST_F(RepairTest, SoundDatabaseIsLeftUntouched) {
  struct stat before[2], after[2];
  const char* names[] = {"ALLFILES.DAT", "ALLFILES.IX"};
  std::array<std::vector<uint8_t>, 2> bytes;
  for (int i = 0; i < 2; ++i) {
    bytes[i] = Bytes(names[i]);
    ASSERT_EQ(stat((dir.path + names[i]).c_str(), &before[i]), 0);
  }
  RepairRun run = RunRepair(base());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("nothing was changed"), std::string::npos) << run.output;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(stat((dir.path + names[i]).c_str(), &after[i]), 0);
    EXPECT_EQ(Bytes(names[i]), bytes[i]);
    EXPECT_EQ(after[i].st_mtim.tv_nsec, before[i].st_mtim.tv_nsec);
    EXPECT_EQ(after[i].st_mtim.tv_sec, before[i].st_mtim.tv_sec);
    EXPECT_NE(access((dir.path + names[i] + ".before-repair").c_str(), F_OK), 0);
  }
}

// Earlier copies are never overwritten.
TEST_F(RepairTest, EarlierCopiesAreNotOverwritten) {
  Patch("ALLFILES.DAT", isam::kModificationFlagOffset, {1});
  support::WriteFileBytes(dir.path + "ALLFILES.IX.before-repair", {1, 2, 3});
  RepairRun run = RunRepair(base());
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("a copy from an earlier repair is there"), std::string::npos) << run.output;
  EXPECT_EQ(Bytes("ALLFILES.IX.before-repair"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Bytes("ALLFILES.DAT")[isam::kModificationFlagOffset], 1);
}

// The repair's note beside the database is in a directory the nodes may
// write: a link planted at its name is replaced, not written through; one at
// the name it is first written under stops the repair before it writes.
TEST_F(RepairTest, LinksAtTheNotesNamesAreNotFollowed) {
  support::TempDir elsewhere;
  const std::vector<uint8_t> victim = {'k', 'e', 'e', 'p'};
  support::WriteFileBytes(elsewhere.path + "victim", victim);
  Patch("ALLFILES.DAT", isam::kModificationFlagOffset, {1});
  const std::vector<uint8_t> damaged = Bytes("ALLFILES.DAT");
  std::filesystem::create_symlink(elsewhere.path + "victim", dir.path + "ALLFILES.repair-running.new");
  RepairRun refused = RunRepair(base());
  EXPECT_EQ(refused.exitCode, 2) << refused.output;
  EXPECT_NE(refused.output.find("cannot write " + dir.path + "ALLFILES.repair-running.new"), std::string::npos)
      << refused.output;
  EXPECT_EQ(Bytes("ALLFILES.DAT"), damaged);
  std::filesystem::remove(dir.path + "ALLFILES.repair-running.new");
  std::filesystem::create_symlink(elsewhere.path + "victim", dir.path + "ALLFILES.repair-running");
  RepairRun run = RunRepair(base());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(support::ReadFileBytes(elsewhere.path + "victim"), victim);
  std::map<int32_t, std::vector<uint8_t>> after;
  EXPECT_EQ(CheckAfter(after), std::vector<std::string>{});
  EXPECT_EQ(after, live);
}

// The copies have the owner, group and mode of the files they copy, so
// putting one back leaves the database as the host's nodes open it: root
// keeps all three; another user keeps the mode and a group it belongs to,
// and names what it could not keep.
TEST_F(RepairTest, CopiesKeepTheFilesOwnershipAndMode) {
  constexpr gid_t kGroup = 1;
  struct Case {
    const char* name;
    bool unprivileged;
    uid_t owner;
    mode_t mode;
    bool ownerKept;
  };
  const Case cases[] = {
      {"root repairs the nodes' files", false, support::kUnprivilegedUser, 0664, true},
      {"a user repairs its own files", true, support::kUnprivilegedUser, 0640, true},
      {"a user repairs files of another it may write", true, 0, 0662, false},
  };
  const std::vector<uint8_t> soundData = Bytes("ALLFILES.DAT");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (!support::RunningAsRoot()) GTEST_SKIP() << "needs files of another user";
    RemoveCopies();
    support::WriteFileBytes(dir.path + "ALLFILES.DAT", soundData);
    Patch("ALLFILES.DAT", isam::kModificationFlagOffset, {1});
    ASSERT_EQ(chown(dir.path.c_str(), support::kUnprivilegedUser, kGroup), 0);
    for (const char* name : {"ALLFILES.DAT", "ALLFILES.IX"}) {
      ASSERT_EQ(chown((dir.path + name).c_str(), test.owner, kGroup), 0);
      ASSERT_EQ(chmod((dir.path + name).c_str(), test.mode), 0);
    }
    auto repairAndCheck = [&] {
      RepairRun run = RunRepair(base());
      EXPECT_EQ(run.exitCode, 0) << run.output;
      for (const char* name : {"ALLFILES.DAT", "ALLFILES.IX"}) {
        struct stat copy {};
        ASSERT_EQ(stat((dir.path + name + ".before-repair").c_str(), &copy), 0) << name;
        EXPECT_EQ(copy.st_mode & 07777, test.mode) << name;
        EXPECT_EQ(copy.st_gid, kGroup) << name;
        EXPECT_EQ(copy.st_uid, test.ownerKept ? test.owner : support::kUnprivilegedUser) << name;
        const std::string unkept = std::string(name) + ".before-repair has owner ";
        EXPECT_EQ(run.output.find(unkept) != std::string::npos, !test.ownerKept) << run.output;
      }
    };
    if (test.unprivileged)
      EXPECT_EQ(support::RunUnprivileged(repairAndCheck, {kGroup}), 0);
    else
      repairAndCheck();
  }
}

// A repair killed at each of its file operations in turn (SIGKILL in place
// of the n-th), then run again until one finishes: the database ends repaired with every
// readable live record as it was, the broken record in the salvage file, and
// the copies hold the database as it was before the first repair.
TEST_F(RepairTest, RepairKilledAtEachFileOperationIsFinishedByTheNext) {
  Open();
  uint8_t mark = 0;
  FileWriteAt(file->dataFile, int64_t{LinkOf(records[2])} * kSection, 1, &mark);
  IndexAdd(file, 6, records[3], filedb::KeywordKey("kw3"));
  Close();
  ASSERT_TRUE(IsamStatus.ok);
  const std::array<std::vector<uint8_t>, 2> damaged = {Bytes("ALLFILES.DAT"), Bytes("ALLFILES.IX")};
  std::map<int32_t, std::vector<uint8_t>> expected = live;
  expected.erase(records[2]);
  const std::string salvaged = "record " + std::to_string(records[2]) + ":";
  constexpr int kKilled = 128 + SIGKILL;
  int killedRuns = 0;
  for (long killAt = 1;; ++killAt) {
    SCOPED_TRACE("killed at file operation " + std::to_string(killAt));
    support::WriteFileBytes(dir.path + "ALLFILES.DAT", damaged[0]);
    support::WriteFileBytes(dir.path + "ALLFILES.IX", damaged[1]);
    RemoveCopies();
    for (const char* name : {"ALLFILES.repair-running", "ALLFILES.salvaged.txt"}) std::remove((dir.path + name).c_str());
    RepairRun killed = RunRepair(base(), {"--allfiles"}, {{"DOVETAL_TEST_KILL_AT", std::to_string(killAt)}});
    if (killed.exitCode != kKilled) {
      EXPECT_EQ(killed.exitCode, 0) << killed.output;
      break;
    }
    ++killedRuns;
    if (Bytes("ALLFILES.DAT") != damaged[0] || Bytes("ALLFILES.IX") != damaged[1]) {
      EXPECT_EQ(Bytes("ALLFILES.DAT.before-repair"), damaged[0]);
      EXPECT_EQ(Bytes("ALLFILES.IX.before-repair"), damaged[1]);
    }
    // A second repair killed at the same count (so also while it puts the
    // copies back), and a third left to finish.
    RunRepair(base(), {"--allfiles"}, {{"DOVETAL_TEST_KILL_AT", std::to_string(killAt)}});
    RepairRun again = RunRepair(base());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    std::map<int32_t, std::vector<uint8_t>> after;
    ASSERT_EQ(CheckAfter(after), std::vector<std::string>{}) << again.output;
    EXPECT_EQ(after, expected) << again.output;
    EXPECT_EQ(Bytes("ALLFILES.DAT.before-repair"), damaged[0]);
    EXPECT_EQ(Bytes("ALLFILES.IX.before-repair"), damaged[1]);
    const std::vector<uint8_t> salvage = Bytes("ALLFILES.salvaged.txt");
    EXPECT_NE(std::string(salvage.begin(), salvage.end()).find(salvaged), std::string::npos);
    EXPECT_FALSE(support::PathExists(dir.path + "ALLFILES.repair-running"));
    if (HasFailure()) break;
  }
  EXPECT_GT(killedRuns, 20);
}

// A shared database: while another station holds its slot the repair is
// refused before it writes anything (copies included); once free, it holds
// the exclusive lock throughout and tells every station that everything
// changed, so the other station's cached pages are read anew.
TEST_F(RepairTest, SharedDatabaseIsRepairedUnderTheExclusiveLockAndEveryStationRereads) {
  Open();
  IndexAdd(file, 6, records[3], filedb::KeywordKey("kw3"));
  Close();
  IsamExit();
  engineSettings.stationNumber = 2;
  IsamInit(kFileSharingKind, 0x40000000, 0);
  IsamFile* node = nullptr;
  IsamOpen(node, base(), false, false, false, true);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  IsamReadLock(node);
  int32_t found = 0;
  IndexFind(node, 6, found, filedb::KeywordKey("kw3"));
  EXPECT_EQ(found, records[3]);  // the extra entry, now in the node's cache
  ASSERT_TRUE(IsamStatus.ok);
  const std::array<std::vector<uint8_t>, 2> before = {Bytes("ALLFILES.DAT"), Bytes("ALLFILES.IX")};
  const std::vector<std::pair<std::string, std::string>> station = {{"DOVETAL_STATION", "1"}};

  RepairRun refused = RunRepair(base(), {"--allfiles"}, station);
  EXPECT_EQ(refused.exitCode, 2) << refused.output;
  EXPECT_NE(refused.output.find("its exclusive lock cannot be had"), std::string::npos) << refused.output;
  EXPECT_EQ(Bytes("ALLFILES.DAT"), before[0]);
  EXPECT_EQ(Bytes("ALLFILES.IX"), before[1]);
  EXPECT_FALSE(support::PathExists(dir.path + "ALLFILES.DAT.before-repair"));

  IsamUnlock(node);
  RepairRun run = RunRepair(base(), {"--allfiles"}, station);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("taking the exclusive lock of the shared database for the whole repair"), std::string::npos);
  EXPECT_NE(run.output.find("every station is told that everything changed"), std::string::npos);
  EXPECT_TRUE(support::PathExists(dir.path + "ALLFILES.DIA.before-repair"));
  IsamReadLock(node);
  IndexFind(node, 6, found, filedb::KeywordKey("kw3"));
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_EQ(found, records[11]);
  IsamClose(node);
  std::map<int32_t, std::vector<uint8_t>> after;
  EXPECT_EQ(CheckAfter(after), std::vector<std::string>{});
  EXPECT_EQ(after, live);
}

}  // namespace
