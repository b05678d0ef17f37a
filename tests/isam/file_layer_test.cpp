// The engine's file layer: status codes from system failures, chunked
// transfers, the current position, flushing, and the name helpers.
#include <fcntl.h>

#include <cstring>
#include <functional>
#include <vector>

#include "isam/format/engine_file.h"
#include "isam/format/status.h"
#include "engine_fixture.h"
#include "platform/dos_error.h"

namespace isam_test {
namespace {

using namespace isam;

class FileLayerTest : public EngineTest {
 protected:
  // A file of `size` bytes valued by position, opened read/write.
  EngineFile OpenFileOf(uint32_t size, const std::string& name = "F.BIN") {
    std::vector<uint8_t> bytes(size);
    // The values repeat only after 256 bytes, 7 being odd, so data taken from a wrong offset shows
    // unless it is off by a multiple of 256. Byte 36 is 252, byte 37 is 3.
    for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    support::WriteFileBytes(dir.path + name, bytes);
    EngineFile file;
    AssignFileName(file, dir.path + name);
    FileOpen(file, false, false);
    EXPECT_TRUE(IsamStatus.ok);
    return file;
  }
};

TEST_F(FileLayerTest, ReadAtEndOfFileIsShortReadNotOtherFailure) {
  EngineFile file = OpenFileOf(10);
  uint8_t buffer[4];
  FileReadAt(file, 8, 4, buffer);
  EXPECT_FALSE(IsamStatus.ok);
  EXPECT_EQ(IsamStatus.code, kShortRead);
  FileClose(file);
}

TEST_F(FileLayerTest, ZeroCountWriteCutsTheFileAtTheCurrentPosition) {
  EngineFile file = OpenFileOf(300);
  FileSeek(file, 1);
  FileWrite(file, nullptr, 0);
  EXPECT_TRUE(IsamStatus.ok);
  FileClose(file);
  EXPECT_EQ(Bytes("F.BIN").size(), 1u);
}

TEST_F(FileLayerTest, ReadAndWriteAdvanceTheCurrentPosition) {
  EngineFile file = OpenFileOf(0);
  FileWrite(file, "abc", 3);
  FileWrite(file, "de", 2);
  EXPECT_EQ(file.position, 5);
  int64_t size = 0;
  FileSeekEnd(file, size);
  EXPECT_EQ(size, 5);
  char back[2];
  FileSeek(file, 1);
  FileRead(file, back, 2);
  EXPECT_EQ(std::string(back, 2), "bc");
  EXPECT_EQ(file.position, 3);
  FileClose(file);
  EXPECT_EQ(file.handle, -1);
}

// Each chunk is one system call: the fault hook counts them.
TEST_F(FileLayerTest, ReadOf65521BytesMovesTwoChunks) {
  EngineFile file = OpenFileOf(70000);
  std::vector<uint8_t> buffer(65521, 0xEE);
  // 65521 bytes are a chunk of 65520 and one of 1. A fault on the third call that does not fire
  // shows that no more than two were made.
  platform::ArmFileFault(3, platform::kDosGeneralFailure, "F.BIN");
  FileReadAt(file, 1, 65521, buffer.data());
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_FALSE(platform::FileFaultFired());  // only two calls were made
  for (uint32_t i : {0u, 65519u, 65520u}) EXPECT_EQ(buffer[i], static_cast<uint8_t>((i + 1) * 7)) << i;

  // The marker is put back to show what the failed read left alone: the last byte would have come
  // from offset 65521, where the file holds 151 (0x97), not 0xEE.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  platform::ArmFileFault(2, platform::kDosGeneralFailure, "F.BIN");
  FileReadAt(file, 1, 65521, buffer.data());
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  EXPECT_EQ(buffer[65519], static_cast<uint8_t>(65520 * 7));  // first chunk arrived
  EXPECT_EQ(buffer[65520], 0xEE);                             // the second did not
  ResetStatus();
  FileClose(file);
}

TEST_F(FileLayerTest, ZeroFillWritesChunksOf1536) {
  EngineFile file = OpenFileOf(0);
  platform::ArmFileFault(3, platform::kDosGeneralFailure, "F.BIN");
  // Two writes, so the fault on the third does not fire. The fill starts 4 bytes past the end of
  // an empty file, and the skipped bytes 0 to 3 read as zero as well.
  FileZeroAt(file, 4, 1537);  // 1536 + 1
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_FALSE(platform::FileFaultFired());
  FileClose(file);
  std::vector<uint8_t> bytes = Bytes("F.BIN");
  ASSERT_EQ(bytes.size(), 4u + 1537u);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
}

// One row: the DOS error given to the operation's first system call and the status code it must
// become. RunFailing picks the call by the operation's text, so the spelling must match there.
struct FailureCase {
  const char* operation;
  int dosError;
  int16_t expected;
};

// Runs one operation with its first system call failing.
void RunFailing(const std::string& path, const FailureCase& failure) {
  EngineFile file;
  AssignFileName(file, path);
  std::string operation = failure.operation;
  // These three work on a name. The others need an open handle, and the file has to be opened
  // before the fault is armed, or the open would take the fault.
  if (operation != "create" && operation != "open" && operation != "erase") {
    FileOpen(file, false, false);
    ASSERT_TRUE(IsamStatus.ok);
  }
  platform::ArmFileFault(1, failure.dosError);
  uint8_t buffer[8] = {};
  int64_t size = 0;
  if (operation == "create") FileCreate(file);
  if (operation == "open") FileOpen(file, true, false);
  if (operation == "erase") FileErase(file);
  if (operation == "close") FileClose(file);
  if (operation == "read") FileReadAt(file, 0, 4, buffer);
  if (operation == "write") FileWriteAt(file, 0, 4, buffer);
  if (operation == "truncate") FileWrite(file, buffer, 0);
  if (operation == "size") FileSeekEnd(file, size);
  EXPECT_FALSE(IsamStatus.ok) << operation << " " << failure.dosError;
  EXPECT_EQ(IsamStatus.code, failure.expected) << operation << " " << failure.dosError;
  platform::DisarmFileFault();
  ResetStatus();
  // A close that failed can leave the handle set. It is closed with the fault disarmed, and the
  // status is reset again so that nothing carries over to the next row.
  if (file.handle >= 0) FileClose(file);
  ResetStatus();
}

TEST_F(FileLayerTest, SystemFailuresMapToStatusCodes) {
  // The same DOS error can map differently by operation: 4 is kTooManyOpenFiles for create and
  // open but kOtherFailure for erase, and 2 is kFileNotFound for open and erase but kOtherFailure
  // for write.
  const FailureCase cases[] = {
      {"create", 3, kPathNotFound},     {"create", 4, kTooManyOpenFiles}, {"create", 5, kOtherFailure},
      {"open", 2, kFileNotFound},       {"open", 3, kPathNotFound},       {"open", 4, kTooManyOpenFiles},
      {"open", 12, kInvalidAccess},     {"open", 5, kOtherFailure},       {"erase", 2, kFileNotFound},
      {"erase", 3, kPathNotFound},      {"erase", 4, kOtherFailure},      {"close", 6, kInvalidHandle},
      {"close", 31, kOtherFailure},     {"read", 6, kInvalidHandle},      {"read", 31, kOtherFailure},
      {"write", 6, kInvalidHandle},     {"write", 2, kOtherFailure},      {"truncate", 6, kInvalidHandle},
      {"size", 6, kInvalidHandle},      {"size", 31, kOtherFailure},
  };
  // The rows share this file. The failed create and erase must leave it there, because later rows
  // open it again.
  OpenFileOf(16, "MAP.BIN");
  for (const FailureCase& failure : cases) RunFailing(dir.path + "MAP.BIN", failure);
}

// An unreachable drive ends any operation with 10110, whatever it was.
TEST_F(FileLayerTest, DriveNotReadyWinsOverTheCallsOwnResult) {
  OpenFileOf(16, "DNR.BIN");
  for (const char* operation : {"create", "open", "erase", "close", "read", "write", "truncate", "size"})
    RunFailing(dir.path + "DNR.BIN", {operation, platform::kDosDriveNotReady, kDriveNotReady});
}

TEST_F(FileLayerTest, RealSystemErrorsMap) {
  EngineFile missing;
  AssignFileName(missing, dir.path + "NONE.DAT");
  FileOpen(missing, false, false);
  EXPECT_EQ(IsamStatus.code, kFileNotFound);
  // The system gives the same error, ENOENT, for a missing file and a missing directory, so the
  // file layer has to tell the two apart.
  AssignFileName(missing, dir.path + "NODIR/NONE.DAT");
  FileOpen(missing, false, false);
  EXPECT_EQ(IsamStatus.code, kPathNotFound);
  EngineFile closed;
  FileSeek(closed, 0);
  EXPECT_EQ(IsamStatus.code, kInvalidHandle);
}

// A disk without room is a short write (10075), as on the original system,
// never another failure that the read-only and multi-user rule would turn
// into a passing condition. /dev/full is a real full disk.
TEST_F(FileLayerTest, FullDiskIsAShortWrite) {
  EngineFile full;
  AssignFileName(full, "/dev/full");
  // No open keeps a device: the engine gives its other failure. The device
  // that answers every write with a full disk is taken as opened here.
  FileOpen(full, false, false);
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  ResetStatus();
  full.handle = ::open("/dev/full", O_RDWR | O_CLOEXEC);
  ASSERT_GE(full.handle, 0);
  FileWriteAt(full, 0, 4, "abcd");
  EXPECT_EQ(IsamStatus.code, kShortWrite);
  EXPECT_EQ(IsamErrorClass(), 4);
  ResetStatus();
  FileZeroAt(full, 0, 3000);
  EXPECT_EQ(IsamStatus.code, kShortWrite);
  ResetStatus();
  FileClose(full);
}

// A negative record number or data reference gives a negative position: the
// original system's offset wraps it beyond every file, so a read finds
// nothing and a write no room, and the file stays as it was.
TEST_F(FileLayerTest, NegativePositionsAreShortTransfers) {
  EngineFile file = OpenFileOf(16);
  uint8_t buffer[4] = {};
  // Taken literally, a transfer at -1 would cover bytes 0 to 2 of the file and one at -4 would end
  // just before it. The last product is formed in 64 bits, as -637802643456 does not fit in 32.
  for (int64_t position : {int64_t{-1}, int64_t{-4}, int64_t{INT32_MIN} * 297}) {
    FileReadAt(file, position, 4, buffer);
    EXPECT_EQ(IsamStatus.code, kShortRead) << position;
    ResetStatus();
    FileWriteAt(file, position, 4, buffer);
    EXPECT_EQ(IsamStatus.code, kShortWrite) << position;
    ResetStatus();
  }
  FileClose(file);
  EXPECT_EQ(Bytes("F.BIN").size(), 16u);
}

TEST_F(FileLayerTest, CriticalErrorFlagsAreReadOnceAndClearedByReset) {
  driveNotReadyPending = true;
  lockConflictPending = true;
  // With both flags set the drive's code wins, and the one call clears the lock flag too, so it
  // cannot fail a later operation.
  EXPECT_TRUE(CheckCriticalError());
  EXPECT_EQ(IsamStatus.code, kDriveNotReady);
  EXPECT_FALSE(lockConflictPending);
  ResetStatus();
  lockConflictPending = true;
  EXPECT_TRUE(CheckCriticalError());
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  ResetStatus();
  EXPECT_FALSE(CheckCriticalError());
  EXPECT_TRUE(IsamStatus.ok);
}

TEST_F(FileLayerTest, FlushCommitsOrReportsOrReopens) {
  EngineFile file = OpenFileOf(8);
  bool flushed = false;
  FileFlush(file, flushed, true);
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_TRUE(flushed);

  // A commit that fails is reported: nothing else forces the data to disk.
  platform::ArmFileFault(1, platform::kDosGeneralFailure);
  FileFlush(file, flushed, true);
  EXPECT_EQ(IsamStatus.code, kOtherFailure);
  EXPECT_TRUE(flushed);
  EXPECT_TRUE(platform::FileFaultFired());
  ResetStatus();
  platform::ArmFileFault(1, platform::kDosDriveNotReady);
  FileFlush(file, flushed, true);
  EXPECT_EQ(IsamStatus.code, kDriveNotReady);
  ResetStatus();

  engineSettings.useCommit = false;
  platform::ArmFileFault(1, platform::kDosTooManyOpenFiles);  // no duplicate
  FileFlush(file, flushed, true);
  EXPECT_FALSE(flushed);
  EXPECT_EQ(IsamStatus.code, kFlushImpossible);
  EXPECT_GE(file.handle, 0);

  ResetStatus();
  FileSeek(file, 5);
  platform::ArmFileFault(1, platform::kDosTooManyOpenFiles);
  FileFlush(file, flushed, false);  // closed and opened again
  EXPECT_TRUE(IsamStatus.ok);
  EXPECT_FALSE(flushed);
  EXPECT_GE(file.handle, 0);
  EXPECT_EQ(file.position, 0);
  FileClose(file);
}

TEST(FileNames, MakeFileNameReplacesOrAddsTheExtension) {
  struct Case {
    const char* base;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"C:\\BBS\\ALLFILES", "DAT", "C:\\BBS\\ALLFILES.DAT"},
      {"DB.OLD", "DAT", "DB.DAT"},
      {"C:\\A.B\\DB", "DAT", "C:\\A.B\\DB.DAT"},
      {"C:\\A.B\\DB", "IX", "C:\\A.B\\DB.IX"},
      {"DB.", "DAT", "DB.DAT"},
      {"/srv/bbs.d/ALLFILES", "DIA", "/srv/bbs.d/ALLFILES.DIA"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeFileName(c.base, c.extension), c.expected) << c.base;
}

// Text after a second semicolon is dropped: DAT A;I X;Z gives DATA and IX. Without a semicolon
// both parts get the whole name.
TEST(FileNames, SplitDatabaseNameDropsSpacesAndSplitsAtSemicolons) {
  struct Case {
    const char* name;
    const char* dataPart;
    const char* indexPart;
  } cases[] = {
      {"DAT A;I X;Z", "DATA", "IX"},
      {"DATA;IDX", "DATA", "IDX"},
      {"C:\\BBS\\ALL FILES", "C:\\BBS\\ALLFILES", "C:\\BBS\\ALLFILES"},
      {"DATA;", "DATA", ""},
  };
  for (const Case& c : cases) {
    DatabaseNameParts parts = SplitDatabaseName(c.name);
    EXPECT_EQ(parts.dataPart, c.dataPart) << c.name;
    EXPECT_EQ(parts.indexPart, c.indexPart) << c.name;
  }
}

TEST(ErrorClass, ClassifiesEveryKindOfCode) {
  // The classes are not plain ranges: 9900, 9901 and 9903 fall in classes 2, 4 and 1. 10299 and
  // 10300 lie on either side of an edge, in classes 1 and 4.
  const std::pair<int16_t, int> cases[] = {
      {0, 0},     {9903, 1},  {10200, 1}, {10250, 1}, {10299, 1}, {9900, 2},  {10065, 2}, {10110, 2},
      {10306, 2}, {10330, 2}, {10332, 2}, {10355, 2}, {10397, 2}, {10399, 2}, {10001, 3}, {10009, 3},
      {10000, 4}, {10010, 4}, {10140, 4}, {10300, 4}, {9901, 4},  {10455, 4},
  };
  for (auto [code, expected] : cases) {
    // IsamErrorClass takes no argument and reads the global status, so each code is planted there
    // first. The reset after the loop keeps the last one, 10455, from staying behind.
    IsamStatus = {code == 0, code};
    EXPECT_EQ(IsamErrorClass(), expected) << code;
  }
  ResetStatus();
}

}  // namespace
}  // namespace isam_test
