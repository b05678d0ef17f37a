#include "platform/host_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/failure_reason.h"
#include "platform/failures.h"
#include "platform/file_fault.h"
#include "platform/os_file.h"
#include "support/temp_dir.h"

using namespace platform;

TEST(HostPath, DriveMappingSeparatorsAndCase) {
  support::TempDir dir;
  std::filesystem::create_directories(dir.path + "Bbs/Files");
  support::WriteFileBytes(dir.path + "Bbs/Files/FileArea.Dat", {1});
  // The F: root is the temporary directory, whose path already ends in '/'.
  setenv("DOVETAL_DRIVE_F", dir.path.c_str(), 1);

  NativePath found = ResolveHostPath("f:\\BBS\\FILES\\FILEAREA.DAT");
  ASSERT_TRUE(found.resolved);
  EXPECT_EQ(found.path, dir.path + "Bbs/Files/FileArea.Dat");

  // A new file keeps its name as written, inside the matched directories.
  EXPECT_EQ(ResolveHostPath("F:\\bbs\\files\\FILEAREA.$$$").path, dir.path + "Bbs/Files/FILEAREA.$$$");
  EXPECT_EQ(ResolveHostPath(dir.path + "BBS/files/filearea.dat").path, dir.path + "Bbs/Files/FileArea.Dat");
  EXPECT_TRUE(FileExists("F:\\BBS\\FILES\\filearea.dat"));
  // A directory does not count as a file, even though the path resolves.
  EXPECT_FALSE(FileExists("F:\\BBS\\FILES"));

  // Makes sure Q: has no mapping, whatever environment the tests are started in.
  unsetenv("DOVETAL_DRIVE_Q");
  EXPECT_FALSE(ResolveHostPath("Q:\\HOST\\MAKEWILD.DAT").resolved);
  int handle = -1;
  EXPECT_EQ(OsOpen("Q:\\HOST\\MAKEWILD.DAT", false, handle), kDosPathNotFound);
  unsetenv("DOVETAL_DRIVE_F");
}

TEST(OsFile, ErrorsMapToDosNumbers) {
  support::TempDir dir;
  int handle = -1;
  EXPECT_EQ(OsOpen(dir.path + "missing.dat", false, handle), kDosFileNotFound);
  // A missing directory on the way and a missing file get different DOS numbers, though the system
  // reports ENOENT for both.
  EXPECT_EQ(OsOpen(dir.path + "nodir/missing.dat", false, handle), kDosPathNotFound);
  EXPECT_EQ(OsClose(9999), kDosInvalidHandle);
  EXPECT_EQ(OsErase(dir.path + "missing.dat"), kDosFileNotFound);
}

// A named pipe would hold a blocking open until a writer came, and a device
// like /dev/zero feeds a read without end: every open, whatever its kind,
// refuses anything but a regular file without waiting and says what is there.
TEST(OsFile, EveryOpenKeepsOnlyARegularFile) {
  support::TempDir dir;
  ASSERT_EQ(mkfifo((dir.path + "PIPE.DAT").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path + "ZERO.DAT");
  support::WriteFileBytes(dir.path + "PLAIN.DAT", {1, 2, 3});
  const struct {
    std::string path;
    std::string kind;
  } things[] = {
      {dir.path + "PIPE.DAT", " but a named pipe"},
      {dir.path + "ZERO.DAT", " but a symbolic link to /dev/zero, which is a character device"},
      {"/dev/null", " but a character device"},
  };
  const std::function<int(const std::string&, int&)> opens[] = {
      [](const std::string& path, int& handle) { return OsOpen(path, true, handle); },
      [](const std::string& path, int& handle) { return OsOpen(path, false, handle); },
      [](const std::string& path, int& handle) { return OsOpenNoLink(path, handle); },
  };
  alarm(10);  // an open that waits fails the test instead of hanging it
  for (const auto& thing : things) {
    SCOPED_TRACE(thing.path);
    EXPECT_TRUE(SpecialFileExists(thing.path));
    for (const auto& open : opens) {
      int handle = -1;
      const int error = open(thing.path, handle);
      // The link is refused by OsOpenNoLink before it is looked at.
      if (error == kDosAccessDenied && thing.path.ends_with("ZERO.DAT")) continue;
      EXPECT_EQ(error, kDosNotRegularFile);
      EXPECT_EQ(handle, -1);
    }
    EXPECT_EQ(FailureReason(kDosNotRegularFile, thing.path), "Reason: it is not a regular file" + thing.kind);
    EXPECT_EQ(NotRegularFileText(thing.path), thing.path + " is not a regular file" + thing.kind);
  }
  alarm(0);
  EXPECT_FALSE(SpecialFileExists(dir.path + "PLAIN.DAT"));
  EXPECT_FALSE(SpecialFileExists(dir.path));
  EXPECT_FALSE(SpecialFileExists(dir.path + "missing.dat"));
  int handle = -1;
  EXPECT_EQ(OsOpen(dir.path, true, handle), kDosAccessDenied);  // a directory, as before
  ASSERT_EQ(OsOpen(dir.path + "PLAIN.DAT", true, handle), 0);
  char bytes[3];
  size_t moved = 0;
  EXPECT_EQ(OsRead(handle, 0, bytes, 3, moved), 0);
  EXPECT_EQ(moved, 3u);
  EXPECT_EQ(OsClose(handle), 0);
}

// No room on the disk is a short write, not an error of the call.
TEST(OsFile, FullDiskMovesFewerBytesWithoutAnError) {
  for (int error : {ENOSPC, EDQUOT, EFBIG}) EXPECT_TRUE(IsDiskFull(error)) << error;
  for (int error : {EIO, EACCES, EBADF, EINVAL}) EXPECT_FALSE(IsDiskFull(error)) << error;
  // The device that answers every write with a full disk, opened past the
  // file layer, which keeps regular files only.
  int handle = ::open("/dev/full", O_RDWR | O_CLOEXEC);
  ASSERT_GE(handle, 0);
  size_t moved = 99;
  EXPECT_EQ(OsWrite(handle, 0, "abcd", 4, moved), 0);
  EXPECT_EQ(moved, 0u);
  EXPECT_EQ(OsClose(handle), 0);
}

TEST(OsFile, TransfersAndTheFaultHook) {
  support::TempDir dir;
  int handle = -1;
  ASSERT_EQ(OsCreateNew(dir.path + "a.dat", 0600, handle), 0);
  size_t moved = 0;
  ASSERT_EQ(OsWrite(handle, 4, "abcd", 4, moved), 0);
  EXPECT_EQ(moved, 4u);
  int64_t size = 0;
  ASSERT_EQ(OsFileSize(handle, size), 0);
  EXPECT_EQ(size, 8);
  char buffer[8];
  ASSERT_EQ(OsRead(handle, 6, buffer, 8, moved), 0);
  EXPECT_EQ(moved, 2u);  // a short read is the caller's to judge

  ArmFileFault(2, kDosAccessDenied, "a.dat");
  EXPECT_EQ(OsRead(handle, 0, buffer, 1, moved), 0);
  EXPECT_EQ(OsRead(handle, 0, buffer, 1, moved), kDosAccessDenied);
  EXPECT_TRUE(FileFaultFired());
  EXPECT_EQ(OsRead(handle, 0, buffer, 1, moved), 0);  // it fires once
  DisarmFileFault();

  ASSERT_EQ(OsTruncate(handle, 3), 0);
  ASSERT_EQ(OsFileSize(handle, size), 0);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(OsClose(handle), 0);
}

// The reason a run-time fault gives: what failed on which file, and the
// words for its number; for a general failure what the system said, when it
// was the system's.
TEST(RunTimeFault, ReasonGivesTheWordsForItsNumber) {
  support::TempDir dir;
  const std::string tooLong = dir.path + std::string(300, 'x');
  int handle = -1;
  ASSERT_EQ(OsOpen(tooLong, false, handle), kDosGeneralFailure);
  try {
    RaiseFault(kDosGeneralFailure, "opening", tooLong);
  } catch (const RunTimeFault& fault) {
    EXPECT_EQ(FaultReason(fault), "opening " + tooLong + ": the system refused it (file name too long)");
  }
  ArmFileFault(1, kDosGeneralFailure);  // a failure the system never saw
  ASSERT_EQ(OsOpen(dir.path + "a.dat", false, handle), kDosGeneralFailure);
  DisarmFileFault();
  try {
    RaiseFault(kDosGeneralFailure, "opening", dir.path + "a.dat");
  } catch (const RunTimeFault& fault) {
    EXPECT_EQ(FaultReason(fault), "opening " + dir.path + "a.dat: the system refused it (general failure)");
  }

  const struct {
    int number;
    const char* words;
  } cases[] = {
      {kDosAccessDenied, "permission denied"},
      {kFaultShortWrite, "fewer bytes written than asked (the disk may be full)"},
      {kFaultPartialRecord, "the file's length is not a whole number of records"},
      {99, "DOS error 99"},
  };
  for (const auto& c : cases) EXPECT_EQ(FaultReason({c.number, "x"}), std::string("x: ") + c.words);
}
