// The journal's records byte for byte, in the order a change writes them;
// the write-ahead rule; playing back journals that another program wrote,
// that hold only the placeholder or the dialog area of shared use, and that
// are damaged; the free-chain rule of a change; read-only databases.
#include <algorithm>
#include <cstring>

#include "isam/pager/journal_playback.h"
#include "journal_fixture.h"
#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/little_endian.h"

namespace isam_test {
namespace {

using namespace isam;

// Both keys have pages of 1060 bytes: slots of 2120 bytes.
constexpr int64_t kSlotSize = 2 * 1060;
constexpr uint32_t kKeyOneItem = 8 + 9;

std::vector<uint8_t> Word(uint16_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }
std::vector<uint8_t> Long(int32_t value) {
  std::vector<uint8_t> bytes(4);
  platform::WriteI32(bytes.data(), value);
  return bytes;
}
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, int64_t offset, int64_t count) {
  return {bytes.begin() + offset, bytes.begin() + offset + count};
}

// The page record of page `page` of key 1 as it lies in `index`, built from
// the documented layout.
std::vector<uint8_t> PageRecord(const std::vector<uint8_t>& index, int32_t page) {
  int64_t at = page * kSlotSize;
  uint16_t count = platform::ReadU16(&index[at]);
  std::vector<uint8_t> record = Word(count);
  Append(record, Word(1));
  Append(record, Slice(index, at + 4, 2));  // high word of the leftmost child
  Append(record, Slice(index, at + 6, count * kKeyOneItem));
  Append(record, Long(page));
  Append(record, Slice(index, at + 2, 4));
  return record;
}

std::vector<uint8_t> HeaderRecord(uint16_t keyNumber, const std::vector<uint8_t>& image, int32_t value) {
  std::vector<uint8_t> record = Word(1000);
  Append(record, Word(keyNumber));
  Append(record, image);
  Append(record, Long(value));
  return record;
}

std::vector<uint8_t> KeyOneHeader(const std::vector<uint8_t>& index) {
  std::vector<uint8_t> image = Slice(index, 0, 26);
  image[21] = 0;  // of no meaning, written as 0
  return image;
}

class JournalRecordsTest : public JournalTest {
 protected:
  // Two leaves under a root (pages 1, 2, 3 of key 1) and a key 2 of many pages.
  void BuildBase(std::vector<int> leaves) {
    CreateJournalDatabase();
    BuildTwoLevelTree(leaves);
    for (int number = 1; number <= 600; ++number) Add(number, 2);
    AddRecords(3);
    Close();
    support::WriteFileBytes(Name("DB.DIA"), {kDiaPlaceholder});
    base = SaveFiles();
    before = Image();
  }

  std::map<std::string, std::vector<uint8_t>> base;
  DatabaseImage before;
};

// The DIA file fails for good from its first commit: the change stops there
// and its playback cannot begin, so the records stay to be read.
TEST_F(JournalRecordsTest, LeafSplitJournalsTheLeafTheHeaderAndTheParentInOrder) {
  BuildBase({62, 62});
  const std::vector<uint8_t>& index = base.at("DB.IX");
  std::vector<uint8_t> expected = {kDiaPlaceholder};
  Append(expected, PageRecord(index, 1));
  Append(expected, HeaderRecord(1, KeyOneHeader(index), kNoFreeChainValue));
  Append(expected, PageRecord(index, 3));  // the root, the new page 4 not at all
  ASSERT_EQ(expected.size(), 1 + (14 + 62 * kKeyOneItem) + 34 + (14 + 1 * kKeyOneItem));

  for (long n = 1;; ++n) {
    ASSERT_LT(n, 10) << "the change never reached its first commit";
    RestoreFiles(base);
    OpenJournal();
    platform::ArmLastingFileFault(n, platform::kDosGeneralFailure, "DB.DIA");
    IndexAdd(file, 1, 15, KeyText(15));
    platform::DisarmFileFault();
    EXPECT_EQ(IsamStatus.code, kRollbackFailed);
    CloseIfOpen();
    if (DiaBytes().size() >= expected.size()) break;
  }
  EXPECT_EQ(DiaBytes(), expected);
  OpenJournal();  // plays the journal back
  ExpectSameImage(before, Image(), "after the playback at open");
  EXPECT_EQ(DiaBytes().size(), 1u);
}

// Every journaled page reaches the index file only after the DIA file has
// been forced to disk: whether it is pushed out of the page stack or freed.
TEST_F(JournalRecordsTest, JournaledPagesReachTheIndexFileOnlyAfterTheJournal) {
  BuildBase({40, 40});
  OpenJournal();
  uint8_t header[kHeaderImageSize];
  TakeHeaderImage(*file, 1, header);
  JournalHeader(*file, 1, header, kNoFreeChainValue);
  ASSERT_TRUE(IsamStatus.ok);
  auto pageOnDisk = [&](int32_t page) { return Slice(Bytes("DB.IX"), page * kSlotSize, 1060); };
  int32_t watched = 1;  // the page about to be written
  std::vector<uint8_t> watchedBefore = pageOnDisk(watched);
  int commits = 0;
  bool untouchedAtEachCommit = true;
  platform::SetCommitObserver([&](std::string_view path) {
    if (!path.ends_with("DB.DIA")) return;
    ++commits;
    untouchedAtEachCommit &= pageOnDisk(watched) == watchedBefore;
  });

  IndexPage* page = FetchPage(*file, 1, 1);
  JournalPage(*file, page);
  SetItemCount(*page, 39);
  MarkPageDirty(page);
  for (int32_t other = 1; other <= 8; ++other) FetchPage(*file, other, 2);  // pushes page 1 out
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(platform::ReadU16(pageOnDisk(1).data()), 39);

  watched = 2;
  watchedBefore = pageOnDisk(watched);
  page = FetchPage(*file, 2, 1);
  JournalPage(*file, page);
  FreePage(page);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(commits, 2);
  EXPECT_EQ(platform::ReadI32(pageOnDisk(2).data()), -1);  // the free chain's link
  platform::SetCommitObserver({});
  EXPECT_TRUE(untouchedAtEachCommit);

  RollbackJournal(*file);
  EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
  ExpectSameImage(before, Image(), "after the playback");
}

// A journal another program of the host left: records built from the layout
// alone. Playback stops at the dialog area's mark; what follows it is never
// read.
TEST_F(JournalRecordsTest, JournalOfAnotherProgramPlaysBackAtOpen) {
  BuildBase({40, 40});
  std::vector<uint8_t> journal = {0x5A};  // the placeholder's value means nothing
  Append(journal, HeaderRecord(1, KeyOneHeader(base.at("DB.IX")), kNoFreeChainValue));
  Append(journal, PageRecord(base.at("DB.IX"), 1));
  Append(journal, Word(2000));
  Append(journal, {0xEE, 0xEE, 0xEE});

  for (bool journalMode : {true, false}) {
    RestoreFiles(base);
    Reopen();
    Add(15);
    Add(16);
    Delete(20);
    Close();
    ASSERT_NE(Image(), before);
    support::WriteFileBytes(Name("DB.DIA"), journal);
    IsamOpen(file, Name(), false, false, journalMode, false);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    ExpectSameImage(before, Image(), journalMode ? "journal mode" : "plain mode");
    if (journalMode) {
      EXPECT_EQ(DiaBytes().size(), 1u);
    } else {
      EXPECT_FALSE(support::PathExists(Name("DB.DIA")));
    }
    CloseIfOpen();
  }
}

TEST_F(JournalRecordsTest, PlaceholderAloneIsAnEmptyJournal) {
  BuildBase({40, 40});
  support::WriteFileBytes(Name("DB.DIA"), {0xA5});
  OpenJournal();
  RollbackJournal(*file);
  EXPECT_TRUE(IsamStatus.ok) << IsamStatus.code;
  EXPECT_EQ(Bytes("DB.DAT"), base.at("DB.DAT"));
  EXPECT_EQ(Bytes("DB.IX"), base.at("DB.IX"));
  EXPECT_EQ(DiaBytes().size(), 1u);
}

// The 254 bytes that a networked host's nodes leave: the placeholder, the
// word 2000 and 251 station slots (6 keys, 250 stations).
TEST_F(JournalRecordsTest, DialogAreaOfTheNodesHasNothingToReplay) {
  IsamCreate(Name(), 297, 6, kSixKeys);
  ASSERT_TRUE(IsamStatus.ok);
  std::vector<uint8_t> dialogArea = {0};
  Append(dialogArea, Word(2000));
  dialogArea.resize(254, 0x85);
  const std::vector<uint8_t> data = Bytes("DB.DAT"), index = Bytes("DB.IX");
  struct Mode {
    const char* name;
    bool journalMode, multiUser;
  } modes[] = {{"plain", false, false}, {"journal", true, false}, {"multi-user", false, true},
               {"multi-user journal", true, true}};
  for (const Mode& mode : modes) {
    support::WriteFileBytes(Name("DB.DIA"), dialogArea);
    IsamOpen(file, Name(), false, false, mode.journalMode, mode.multiUser);
    EXPECT_TRUE(IsamStatus.ok) << mode.name << ": " << IsamStatus.code;
    EXPECT_EQ(Bytes("DB.DAT"), data) << mode.name;
    EXPECT_EQ(Bytes("DB.IX"), index) << mode.name;
    CloseIfOpen();
  }
}

// Damaged journals: the open fails with 10180 and nothing is written, not
// even the records before the damage. A record cut short is the journal's
// end: the records before it are played back.
TEST_F(JournalRecordsTest, DamagedJournalsAreRefusedUnplayed) {
  BuildBase({40, 40});
  const std::vector<uint8_t>& index = base.at("DB.IX");
  std::vector<uint8_t> leaf = PageRecord(index, 1), header = KeyOneHeader(index);
  auto patched = [](std::vector<uint8_t> bytes, size_t offset, int32_t value) {
    platform::WriteI32At(bytes, offset, value);
    return bytes;
  };
  auto withKey = [&](uint16_t key) {
    std::vector<uint8_t> record = leaf;
    platform::WriteU16At(record, 2, key);
    return record;
  };
  auto withPage = [&](int32_t page) { return patched(leaf, leaf.size() - 8, page); };
  std::vector<uint8_t> otherPageLength = patched(header, 12, 1060 + 62);
  std::vector<uint8_t> rootOutside = patched(header, 16, 4);
  std::vector<uint8_t> otherRecordLength = patched(Slice(base.at("DB.DAT"), 0, 26), 12, 33);
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> records;
  } cases[] = {
      {"type 0", {Word(0)}},
      {"type 63", {leaf, Word(63)}},
      {"type 999", {Word(999), Word(1)}},
      {"page record of key 0", {withKey(0)}},
      {"page record of key 3", {withKey(3)}},
      {"page 0", {withPage(0)}},
      {"page 4, beyond the key's pages", {withPage(4)}},
      {"header record of key 3", {HeaderRecord(3, header, kNoFreeChainValue)}},
      {"a header of another page length", {HeaderRecord(1, otherPageLength, kNoFreeChainValue)}},
      {"a root beyond the key's pages", {HeaderRecord(1, rootOutside, kNoFreeChainValue)}},
      {"a free-chain value naming page 0", {HeaderRecord(1, header, 0)}},
      {"a data header of another record length", {HeaderRecord(0, otherRecordLength, kNoFreeChainValue)}},
  };
  for (const Case& c : cases) {
    RestoreFiles(base);
    Reopen();
    Add(15);
    Close();
    std::vector<uint8_t> journal = {kDiaPlaceholder};
    for (const auto& record : c.records) Append(journal, record);
    support::WriteFileBytes(Name("DB.DIA"), journal);
    auto files = SaveFiles();
    IsamOpen(file, Name(), false, false, true, false);
    EXPECT_EQ(IsamStatus.code, kRollbackFailed) << c.what;
    EXPECT_EQ(file, nullptr) << c.what;
    EXPECT_EQ(SaveFiles(), files) << c.what;
    CloseIfOpen();
  }

  RestoreFiles(base);
  Reopen();
  Add(15);
  Close();
  std::vector<uint8_t> journal = {kDiaPlaceholder};
  Append(journal, leaf);
  Append(journal, Slice(HeaderRecord(1, header, kNoFreeChainValue), 0, 20));
  support::WriteFileBytes(Name("DB.DIA"), journal);
  OpenJournal();
  EXPECT_EQ(Slice(Bytes("DB.IX"), kSlotSize, 6 + 40 * kKeyOneItem), Slice(index, kSlotSize, 6 + 40 * kKeyOneItem));
  EXPECT_EQ(DiaBytes().size(), 1u);
}

// A read-only open cannot play back: it is refused (10440) and a playback
// asked of a read-only database too (10430); neither writes anything.
TEST_F(JournalRecordsTest, ReadOnlyDatabaseWithAJournalIsNotWritten) {
  BuildBase({40, 40});
  std::vector<uint8_t> journal = {kDiaPlaceholder};
  Append(journal, PageRecord(base.at("DB.IX"), 1));
  support::WriteFileBytes(Name("DB.DIA"), journal);
  auto files = SaveFiles();
  IsamOpen(file, Name(), true, false, false, false);
  EXPECT_EQ(IsamStatus.code, kReadOnlyNeedsDia);
  EXPECT_EQ(SaveFiles(), files);

  std::remove(Name("DB.DIA").c_str());
  Reopen(true);
  support::WriteFileBytes(Name("DB.DIA"), journal);
  RollbackJournal(*file);
  EXPECT_EQ(IsamStatus.code, kRollbackReadOnly);
  EXPECT_EQ(SaveFiles(), files);
}

// A change in journal mode takes at most one page from the free chain, the
// one whose link its header record carries; the others it needs are
// appended. Outside journal mode the chain gives all of them.
TEST_F(JournalRecordsTest, ChangeTakesOnePageFromTheFreeChain) {
  CreateJournalDatabase();
  for (int number = 10; number <= 620; number += 10) Add(number);
  AddFreePages(2);  // pages 3 and 2 on the chain
  Close();
  auto files = SaveFiles();
  for (bool journalMode : {true, false}) {
    RestoreFiles(files);
    IsamOpen(file, Name(), false, false, journalMode, false);
    ASSERT_TRUE(IsamStatus.ok);
    Add(15);  // the root leaf splits and a new root grows
    const KeyDescriptor& key = Key();
    EXPECT_EQ(key.freeHead, journalMode ? 2 : -1) << journalMode;
    EXPECT_EQ(key.freeCount, journalMode ? 1 : 0) << journalMode;
    EXPECT_EQ(key.allocCount, journalMode ? 4 : 3) << journalMode;
    ExpectSound();
    CloseIfOpen();
  }
}

// A change in journal mode writes its pages at its end from the list of
// pages made dirty; beside a database in plain mode with more changed pages
// than that list holds, it walks the page stack instead, and its pages still
// reach the disk. A page stack of some 600 frames holds them all.
TEST_F(JournalRecordsTest, ChangesReachTheDiskBesideADatabaseWithManyChangedPages) {
  BuildBase({40, 40});
  IsamExit();
  constexpr int32_t kKeptForTheDatabases = 1 << 20;
  platform::SetNotionalHeap(600 * (kFrameBufferCharge + kFrameRecordCharge) + kKeptForTheDatabases);
  IsamInit(0, kKeptForTheDatabases, 0);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  ASSERT_GT(frameCount, 500);
  KeySpec keys[10] = {{8, 0}};
  IsamCreate(Name("PLAIN"), 32, 1, keys);
  IsamFile* plain = nullptr;
  IsamOpen(plain, Name("PLAIN"), false, false, false, false);
  ASSERT_TRUE(IsamStatus.ok);
  OpenJournal();
  for (int number = 11; number <= 13; ++number) {
    // Keys all over the plain tree: hundreds of its pages changed in memory.
    for (int more = 1; more <= 4000; ++more) {
      int key = (number * 4000 + more) * 7919 % 999983;
      IndexAdd(plain, 1, key, KeyText(key));
    }
    Add(number);
    DatabaseImage image = Image();  // the disk, with no later write in between
    EXPECT_TRUE(std::any_of(image.begin(), image.end(), [&](const std::string& line) {
      return line.starts_with("key 1 page") && line.find(KeyText(number)) != std::string::npos;
    })) << number;
  }
  ExpectSound();
  IsamClose(plain);
  EXPECT_TRUE(IsamStatus.ok);
}

}  // namespace
}  // namespace isam_test
