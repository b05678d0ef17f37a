// Creating, opening and closing databases: the data file's bytes, the
// modification flag, the DIA file's fate, the refusals of bad files, the
// entry checks, and the engine start and end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include <unistd.h>

#include "engine_fixture.h"
#include "isam/calls/call_protocol.h"
#include "platform/dos_error.h"
#include "platform/little_endian.h"
#include "support/file_times.h"

namespace isam_test {
namespace {

using namespace isam;

class DatabaseFilesTest : public EngineTest {
 protected:
  void CreateSixKeys(int32_t recordLength = 297) {
    IsamCreate(Name(), recordLength, 6, kSixKeys);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
  void Open(bool readOnly = false, bool journalMode = false) {
    IsamOpen(file, Name(), readOnly, false, journalMode, false);
  }
  // Adds one record of 297 `fill` bytes to the open database.
  void AddRecordOf(char fill) {
    std::vector<uint8_t> record(297, fill);
    int32_t number = 0;
    RecordAdd(file, number, record.data());
    ASSERT_TRUE(IsamStatus.ok);
  }
  void PatchFile(const std::string& name, size_t offset, std::vector<uint8_t> patch) {
    std::vector<uint8_t> bytes = Bytes(name);
    if (bytes.size() < offset + patch.size()) bytes.resize(offset + patch.size());
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<long>(offset));
    support::WriteFileBytes(dir.path + name, bytes);
  }
  static std::vector<uint8_t> Long(int32_t value) {
    std::vector<uint8_t> bytes(4);
    platform::WriteI32(bytes.data(), value);
    return bytes;
  }
  IsamFile* file = nullptr;
};

TEST_F(DatabaseFilesTest, NewDataFileIsOneHeaderRecord) {
  CreateSixKeys();
  std::vector<uint8_t> data = Bytes("DB.DAT");
  // The header takes up slot 0, a whole record long, so record n starts at n * 297 and the first
  // one added lands at offset 297.
  ASSERT_EQ(data.size(), 297u);
  EXPECT_EQ(platform::ReadI32(&data[0]), -1);  // freeHead
  EXPECT_EQ(platform::ReadI32(&data[4]), 0);   // freeCount
  EXPECT_EQ(platform::ReadI32(&data[8]), 0);   // allocCount
  EXPECT_EQ(platform::ReadI32(&data[12]), 297);
  EXPECT_EQ(platform::ReadI32(&data[16]), 6);
  EXPECT_TRUE(std::all_of(data.begin() + 20, data.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(support::PathExists(Name("DB.IX")));
  EXPECT_FALSE(support::PathExists(Name("DB.DIA")));
}

TEST_F(DatabaseFilesTest, ModificationFlagMarksChangesUnderWayUntilClose) {
  CreateSixKeys();
  Open();
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Bytes("DB.DAT")[20], 0);
  ASSERT_NO_FATAL_FAILURE(AddRecordOf('r'));
  std::vector<uint8_t> data = Bytes("DB.DAT");
  EXPECT_EQ(data[20], 1);
  EXPECT_EQ(platform::ReadI32(&data[8]), 0);  // the header itself waits for the close
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(file, nullptr);
  data = Bytes("DB.DAT");
  EXPECT_EQ(data[20], 0);
  EXPECT_EQ(platform::ReadI32(&data[8]), 1);
}

TEST_F(DatabaseFilesTest, JournalModeKeepsTheFlagClearAndTheHeaderCurrent) {
  CreateSixKeys();
  Open(false, true);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Bytes("DB.DIA").size(), 1u);
  ASSERT_NO_FATAL_FAILURE(AddRecordOf('j'));
  std::vector<uint8_t> data = Bytes("DB.DAT");
  EXPECT_EQ(data[20], 0);
  EXPECT_EQ(platform::ReadI32(&data[8]), 1);
  RecordDelete(file, 1);
  data = Bytes("DB.DAT");
  EXPECT_EQ(platform::ReadI32(&data[0]), 1);
  EXPECT_EQ(platform::ReadI32(&data[4]), 1);
  EXPECT_EQ(Bytes("DB.DIA").size(), 1u);
  IsamClose(file);
  EXPECT_TRUE(IsamStatus.ok);
}

TEST_F(DatabaseFilesTest, CreateChecksTheLastFailingCheckWins) {
  // The pairs that break both rules show the order: for length 20 with 11 keys the key count is
  // checked later and its code replaces the first one. A length of 20 would hold the five 4-byte
  // header fields but not the flag at offset 20. In the last case 0 keys is allowed, so only the
  // length is reported.
  struct Case {
    int32_t recordLength;
    uint16_t keyCount;
    int16_t expected;
  } cases[] = {{20, 6, kRecordLengthTooSmall}, {20, 11, kKeyCountOutOfRange}, {297, 11, kKeyCountOutOfRange},
               {297, 0xFFFF, kKeyCountOutOfRange}, {-1, 0, kRecordLengthTooSmall}};
  for (const Case& c : cases) {
    IsamCreate(Name(), c.recordLength, c.keyCount, kSixKeys);
    EXPECT_EQ(IsamStatus.code, c.expected) << c.recordLength << " " << c.keyCount;
    EXPECT_FALSE(support::PathExists(Name("DB.DAT")));
  }
}

TEST_F(DatabaseFilesTest, KeyLengthOutsideRangeLeavesNoFiles) {
  // Both values lie just outside 1 to 30. The bad key stands second, behind a valid one, so
  // checking only the first key would not be enough.
  for (uint8_t length : {uint8_t{0}, uint8_t{31}}) {
    KeySpec keys[10] = {{9, 0}, {length, 0}};
    IsamCreate(Name(), 100, 2, keys);
    EXPECT_EQ(IsamStatus.code, kKeyLengthOutOfRange);
    EXPECT_FALSE(support::PathExists(Name("DB.DAT")));
    EXPECT_FALSE(support::PathExists(Name("DB.IX")));
  }
}

TEST_F(DatabaseFilesTest, DatabaseWithoutKeysHasNoIndexFile) {
  CreateSixKeys();
  // With the DB.IX of the first create this leaves both side files of an older database, which
  // must not remain beside a data file they do not belong to.
  support::WriteFileBytes(Name("DB.DIA"), {1, 2, 3});
  IsamCreate(Name(), 50, 0, kSixKeys);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Bytes("DB.DAT").size(), 50u);
  EXPECT_FALSE(support::PathExists(Name("DB.IX")));
  EXPECT_FALSE(support::PathExists(Name("DB.DIA")));
  Open();
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(file->keyCount, 0);
  IsamClose(file);
  EXPECT_TRUE(IsamStatus.ok);
}

TEST_F(DatabaseFilesTest, SplitNameGivesDataAndIndexTheirOwnFiles) {
  IsamCreate(dir.path + "DATA;" + dir.path + "IDX", 40, 1, kSixKeys);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_TRUE(support::PathExists(Name("DATA.DAT")));
  EXPECT_TRUE(support::PathExists(Name("IDX.IX")));
}

// Each failure gives its code, writes nothing and leaves nothing open.
TEST_F(DatabaseFilesTest, BadFilesAreRefusedAtOpen) {
  // Key 1 has length 9 and so a page of 62 * (9 + 9) + 6 = 1122 bytes, which puts key 2's header
  // at 1122; the page length sits 12 bytes into each header. Turned round, 2486 gives (2486 - 6) /
  // 62 - 9 = 31 and 564 gives 0, both outside 1 to 30, while 1123 leaves a remainder of 1 and has
  // no key length at all.
  struct Case {
    const char* what;
    const char* file;
    size_t offset;
    std::vector<uint8_t> patch;
    int16_t expected;
  } cases[] = {
      {"11 keys", "DB.DAT", 16, {11}, kTooManyKeysInHeader},
      {"flag set", "DB.DAT", 20, {1}, kDatabaseNotUsable},
      {"record length 0", "DB.DAT", 12, Long(0), kDatabaseNotUsable},
      {"page length 1123", "DB.IX", 1122 + 12, Long(1123), kPageLengthNotWhole},
      {"key length 31", "DB.IX", 1122 + 12, Long(2486), kDerivedKeyLengthOutOfRange},
      {"key length 0", "DB.IX", 12, Long(564), kDerivedKeyLengthOutOfRange},
      {"wrapped page length", "DB.IX", 12, Long(1122 + 268435456), kPageLengthNotWhole},
      {"negative page length", "DB.IX", 12, Long(-1122), kPageLengthNotWhole},
  };
  for (const Case& c : cases) {
    CreateSixKeys();
    PatchFile(c.file, c.offset, c.patch);
    std::vector<uint8_t> data = Bytes("DB.DAT"), index = Bytes("DB.IX");
    Open();
    EXPECT_EQ(IsamStatus.code, c.expected) << c.what;
    EXPECT_EQ(file, nullptr) << c.what;
    EXPECT_TRUE(openFiles.empty()) << c.what;
    EXPECT_EQ(Bytes("DB.DAT"), data) << c.what;
    EXPECT_EQ(Bytes("DB.IX"), index) << c.what;
  }
}

TEST_F(DatabaseFilesTest, MissingOrShortFilesAreRefusedAtOpen) {
  Open();
  EXPECT_EQ(IsamStatus.code, kFileNotFound);
  CreateSixKeys();
  // Without its index the database counts as not usable; kFileNotFound, as above, is the answer to
  // a missing data file.
  std::remove(Name("DB.IX").c_str());
  Open();
  EXPECT_EQ(IsamStatus.code, kDatabaseNotUsable);
  CreateSixKeys();
  std::vector<uint8_t> data = Bytes("DB.DAT");
  data.resize(10);
  support::WriteFileBytes(Name("DB.DAT"), data);
  Open();
  EXPECT_EQ(IsamStatus.code, kShortRead);
  CreateSixKeys();
  std::vector<uint8_t> index = Bytes("DB.IX");
  // Key 1's header takes 1122 bytes, so 8 are left for key 2 and its page length, at bytes 12 to
  // 15, is gone.
  index.resize(1130);  // the second key's header cut short
  support::WriteFileBytes(Name("DB.IX"), index);
  Open();
  EXPECT_EQ(IsamStatus.code, kShortRead);
  EXPECT_TRUE(openFiles.empty());
  IsamOpen(file, dir.path + "NODIR/DB", false, false, false, false);
  EXPECT_EQ(IsamStatus.code, kPathNotFound);
  EXPECT_EQ(IsamErrorClass(), 2);  // retried by the program
}

TEST_F(DatabaseFilesTest, DiaFileFollowsTheMode) {
  CreateSixKeys();
  Open(true, true);  // read-only forces journal mode off
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_FALSE(file->journalMode);
  EXPECT_FALSE(support::PathExists(Name("DB.DIA")));
  IsamClose(file);

  // A journal of one byte holds no records, so erasing it loses nothing, unlike the five bytes
  // written further down.
  support::WriteFileBytes(Name("DB.DIA"), {0});
  Open();
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_FALSE(support::PathExists(Name("DB.DIA")));  // erased without journal mode
  IsamClose(file);

  support::WriteFileBytes(Name("DB.DIA"), {0, 1, 0, 0, 0});
  Open(true);
  EXPECT_EQ(IsamStatus.code, kReadOnlyNeedsDia);  // a journal a reader cannot play back
  EXPECT_EQ(Bytes("DB.DIA").size(), 5u);

  // A journal with records that cannot be played back is kept, whatever the
  // mode: erasing it unplayed would lose the before-images.
  std::vector<uint8_t> data = Bytes("DB.DAT");
  for (bool journalMode : {false, true}) {
    Open(false, journalMode);
    EXPECT_EQ(IsamStatus.code, kRollbackFailed) << journalMode;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Bytes("DB.DIA"), (std::vector<uint8_t>{0, 1, 0, 0, 0})) << journalMode;
    EXPECT_EQ(Bytes("DB.DAT"), data);
  }
}

TEST_F(DatabaseFilesTest, EveryOpenFailureIsUndone) {
  CreateSixKeys();
  std::vector<uint8_t> data = Bytes("DB.DAT"), index = Bytes("DB.IX");
  // Fails the first file operation of the open, then the second, and so on. Once nth exceeds the
  // number of operations the fault no longer fires, the open succeeds and the loop ends; that
  // database is the one closed below.
  for (long nth = 1;; ++nth) {
    platform::ArmFileFault(nth, platform::kDosGeneralFailure);
    Open(false, true);
    bool fired = platform::FileFaultFired();
    // Needed in the last round too: a fault that has not fired would stay armed and could hit the
    // close after the loop.
    platform::DisarmFileFault();
    if (!fired) {
      ASSERT_TRUE(IsamStatus.ok);
      break;
    }
    EXPECT_FALSE(IsamStatus.ok) << nth;
    EXPECT_EQ(file, nullptr) << nth;
    EXPECT_TRUE(openFiles.empty()) << nth;
    EXPECT_FALSE(support::PathExists(Name("DB.DIA"))) << nth;
    EXPECT_EQ(Bytes("DB.DAT"), data) << nth;
    EXPECT_EQ(Bytes("DB.IX"), index) << nth;
  }
  IsamClose(file);
  EXPECT_TRUE(IsamStatus.ok);
}

TEST_F(DatabaseFilesTest, EveryCreateFailureLeavesNoFiles) {
  for (long nth = 1;; ++nth) {
    // Each attempt where nothing of the database is (a create never goes
    // over what is there, test below).
    for (const char* name : {"DB.DAT", "DB.IX"}) std::remove(Name(name).c_str());
    platform::ArmFileFault(nth, platform::kDosGeneralFailure);
    IsamCreate(Name(), 297, 6, kSixKeys);
    bool fired = platform::FileFaultFired();
    platform::DisarmFileFault();
    if (!fired) break;
    if (IsamStatus.ok) continue;  // the fault hit one of the erasures, which do not count
    EXPECT_FALSE(support::PathExists(Name("DB.DAT"))) << nth;
    EXPECT_FALSE(support::PathExists(Name("DB.IX"))) << nth;
  }
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_EQ(Bytes("DB.IX").size(), 7414u);
}

// A symbolic link at the name of the data or index file: the create's
// erasure removes the link, never its target. When the link is still there
// as the file is made (the erasure failed, or someone put it back at once),
// the create fails and writes nothing through it.
TEST_F(DatabaseFilesTest, CreateNeverWritesThroughALinkAtAFileName) {
  const std::vector<uint8_t> target = {'k', 'e', 'e', 'p'};
  for (const char* name : {"DB.DAT", "DB.IX"}) {
    SCOPED_TRACE(name);
    for (const char* old : {"DB.DAT", "DB.IX", "TARGET"}) std::remove(Name(old).c_str());
    support::WriteFileBytes(Name("TARGET"), target);
    ASSERT_EQ(symlink(Name("TARGET").c_str(), Name(name).c_str()), 0);
    platform::ArmFileFault(1, platform::kDosAccessDenied, name);  // its erasure
    IsamCreate(Name(), 297, 6, kSixKeys);
    EXPECT_FALSE(IsamStatus.ok);
    EXPECT_EQ(Bytes("TARGET"), target);
    EXPECT_TRUE(std::filesystem::is_symlink(Name(name)));
    EXPECT_EQ(support::PathExists(Name("DB.DAT")), std::string(name) == "DB.DAT") << "a made file was left";
    platform::DisarmFileFault();
    IsamCreate(Name(), 297, 6, kSixKeys);
    EXPECT_TRUE(IsamStatus.ok);
    EXPECT_EQ(Bytes("TARGET"), target);
    EXPECT_FALSE(std::filesystem::is_symlink(Name(name)));
  }
}

// Opening and reading a database and closing it writes nothing: every byte
// and every modification time stay. A change writes back, flag 0 again.
TEST_F(DatabaseFilesTest, CloseWritesBackOnlyWhatTheOpenChanged) {
  CreateSixKeys();
  Open();
  int32_t reference = 0;
  uint8_t record[297] = {'A'};
  RecordAdd(file, reference, record);
  IndexAdd(file, 1, reference, "A");
  ASSERT_TRUE(IsamStatus.ok);
  IsamClose(file);
  support::BackdateEntriesIn(dir.path);
  const auto before = support::EntryStatesIn(dir.path);
  Open();
  IndexFind(file, 1, reference, "A");
  RecordGet(file, reference, record, false);
  ASSERT_TRUE(IsamStatus.ok);
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_EQ(support::EntryStatesIn(dir.path), before);

  Open();
  IndexDelete(file, 1, reference, "A");
  ASSERT_TRUE(IsamStatus.ok);
  IsamClose(file);
  EXPECT_NE(Bytes("DB.IX"), before.at("DB.IX").bytes);
  EXPECT_EQ(Bytes("DB.DAT")[20], 0);
  EXPECT_NE(support::EntryStatesIn(dir.path).at("DB.DAT").modifiedNs, before.at("DB.DAT").modifiedNs);
}

TEST_F(DatabaseFilesTest, ClosedDatabaseIsNoLongerUsable) {
  CreateSixKeys();
  Open();
  IsamFile* stale = file;
  IsamClose(file);
  ASSERT_TRUE(IsamStatus.ok);
  uint8_t record[297];
  RecordGet(stale, 1, record, false);
  EXPECT_EQ(IsamStatus.code, kNotAnOpenDatabase);
  RecordGet(nullptr, 1, record, false);
  EXPECT_EQ(IsamStatus.code, kNotAnOpenDatabase);
  // A close tells the two cases apart: an address no longer open gives kDatabaseNotOpen, a null
  // pointer kNotAnOpenDatabase. RecordGet answers both with the latter.
  IsamClose(stale);
  EXPECT_EQ(IsamStatus.code, kDatabaseNotOpen);
  IsamFile* none = nullptr;
  IsamClose(none);
  EXPECT_EQ(IsamStatus.code, kNotAnOpenDatabase);
}

TEST_F(DatabaseFilesTest, EntryChecksRefuseInOrder) {
  CreateSixKeys();
  Open(true);
  ASSERT_TRUE(IsamStatus.ok);
  uint8_t record[297] = {};
  RecordPut(file, 1, record, true);
  EXPECT_EQ(IsamStatus.code, kDatabaseReadOnly);
  int32_t number = 0;
  RecordAdd(file, number, record);
  EXPECT_EQ(IsamStatus.code, kDatabaseReadOnly);
  // The key number is ORed into the low bits of the call class. With six keys, 0 and 7 are the
  // nearest bad numbers and 0xFF fills the low byte. LeaveCall follows EnterCall even when the
  // call was refused.
  for (uint16_t key : {0, 7, 0xFF}) {
    EnterCall(file, kClassKeyRead | key);
    EXPECT_EQ(IsamStatus.code, kKeyNumberOutOfRange) << key;
    LeaveCall(file);
  }
  EnterCall(file, kClassKeyRead | 6);
  EXPECT_TRUE(IsamStatus.ok);
  LeaveCall(file);
  EnterCall(file, kClassKeyChange | 7);  // read-only is checked before the key
  EXPECT_EQ(IsamStatus.code, kDatabaseReadOnly);
  LeaveCall(file);
}

TEST_F(DatabaseFilesTest, FailureOnReadOnlyDatabaseCountsAsPassing) {
  CreateSixKeys();
  Open(true);
  uint8_t record[297];
  // Armed after the open, so that the open's own reads do not use up the count. Record 0 is the
  // header slot, the only one an empty file has. On a writable database the failed header write
  // further down gives kOtherFailure instead.
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DAT");
  RecordGet(file, 0, record, false);
  EXPECT_EQ(IsamStatus.code, kPassingFailure);
}

TEST_F(DatabaseFilesTest, CloseAllClosesEveryDatabaseAndExitEndsTheEngine) {
  CreateSixKeys();
  IsamCreate(Name("TWO"), 30, 1, kSixKeys);
  IsamFile* second = nullptr;
  Open();
  IsamOpen(second, Name("TWO"), false, false, false, false);
  ASSERT_EQ(openFiles.size(), 2u);
  int32_t number = 0;
  uint8_t record[297] = {};
  RecordAdd(file, number, record);
  IsamExit();
  ASSERT_TRUE(IsamStatus.ok);
  EXPECT_TRUE(openFiles.empty());
  EXPECT_FALSE(engineInitialised);
  EXPECT_EQ(Bytes("DB.DAT")[20], 0);
  EXPECT_EQ(platform::ReadI32(&Bytes("DB.DAT")[8]), 1);
}

// Adds a record and ends the program without closing the database or
// ending the engine; with `failHeaderWrite` the header write of the close at
// exit fails, through the fault hook that picks the file by its name.
void AddRecordAndEndProgram(IsamFile*& file, const std::string& name, bool failHeaderWrite) {
  IsamOpen(file, name, false, false, false, false);
  int32_t number = 0;
  uint8_t record[297] = {};
  RecordAdd(file, number, record);
  if (failHeaderWrite) platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DAT");
  // The exit code is fixed before the exit procedures run, so 0 says only that the add went well,
  // not that the close did.
  std::exit(IsamStatus.ok ? 0 : 1);
}

TEST_F(DatabaseFilesTest, ProgramEndWithoutExitStillClosesTheDatabases) {
  CreateSixKeys();
  // The call runs in a child process, so `file` and the engine here stay as they were, and the
  // bytes on disk are the evidence of what the child did at its end.
  EXPECT_EXIT(AddRecordAndEndProgram(file, Name(), false), ::testing::ExitedWithCode(0), "");
  std::vector<uint8_t> data = Bytes("DB.DAT");
  EXPECT_EQ(data[20], 0);
  EXPECT_EQ(platform::ReadI32(&data[8]), 1);
}

// The exit procedure runs after the static objects made since the engine
// started are destroyed; the file services must still know every open file
// by name then, or the hook could not pick the header write and the flag
// would be cleared.
TEST_F(DatabaseFilesTest, FileServicesStillKnowTheFilesDuringTheExitProcedure) {
  CreateSixKeys();
  // The code is still 0 because the header write fails after it was chosen; the flag on disk is
  // what shows the failure.
  EXPECT_EXIT(AddRecordAndEndProgram(file, Name(), true), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Bytes("DB.DAT")[kModificationFlagOffset], 1);
}

TEST_F(DatabaseFilesTest, FailedCloseStepKeepsTheDatabaseOpen) {
  CreateSixKeys();
  Open();
  int32_t number = 0;
  uint8_t record[297] = {};
  RecordAdd(file, number, record);
  platform::ArmFileFault(1, platform::kDosGeneralFailure, "DB.DAT");  // the header write
  IsamClose(file);
  // The header is written before the file is closed, so after this failure the database stays
  // usable and the close can be tried again.
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  ASSERT_NE(file, nullptr);
  RecordGet(file, 1, record, false);
  EXPECT_TRUE(IsamStatus.ok);
  platform::ArmFileFault(2, platform::kDosGeneralFailure, "DB.DAT");  // 1: the header write, 2: the close
  IsamClose(file);
  // Here closing the file itself fails and there is no second try: the error is reported, yet the
  // database has left openFiles and `file` is null.
  EXPECT_EQ(IsamStatus.code, kCloseFailed);
  EXPECT_EQ(file, nullptr);
  EXPECT_TRUE(openFiles.empty());
}

}  // namespace
}  // namespace isam_test
