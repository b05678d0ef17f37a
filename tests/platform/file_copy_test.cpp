// The file services behind a run's copies: a whole file copied and hashed,
// a full disk part way, and the run directory's listing, making and free
// space.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/content_hash.h"
#include "platform/dos_error.h"
#include "platform/file_fault.h"
#include "platform/file_hash.h"
#include "platform/os_copy.h"
#include "platform/os_directory.h"
#include "platform/os_file.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"

namespace {

struct FileCopyTest : ::testing::Test {
  support::TempDir dir;
  void TearDown() override { platform::DisarmFileFault(); }

  // Copies `source` to a new file `target`; returns the bytes copied, and in
  // `progress` where each slice ended. Every byte handed over on the way is
  // kept in `handed`.
  int64_t Copy(const std::string& source, const std::string& target, bool& noRoom, std::vector<int64_t>& progress,
               std::vector<uint8_t>* handed = nullptr) {
    int from = -1, to = -1;
    EXPECT_EQ(platform::OsOpen(source, true, from), 0);
    EXPECT_EQ(platform::OsCreateNew(target, 0600, to), 0);
    int64_t copied = 0;
    // The slices follow each other from the first byte.
    auto slice = [&](int64_t offset, std::span<const uint8_t> bytes, int64_t) {
      EXPECT_EQ(offset, progress.empty() ? 0 : progress.back());
      progress.push_back(offset + static_cast<int64_t>(bytes.size()));
      if (handed) handed->insert(handed->end(), bytes.begin(), bytes.end());
    };
    EXPECT_EQ(platform::OsCopyFileData(from, to, copied, noRoom, slice), 0);
    platform::OsClose(from);
    platform::OsClose(to);
    return copied;
  }

  // The hash of the file at `path` through OsHashFile, and its size.
  int HashFile(const std::string& path, int64_t& size, uint64_t& hash) {
    int handle = -1;
    EXPECT_EQ(platform::OsOpen(path, true, handle), 0);
    const int error = platform::OsHashFile(handle, size, hash);
    platform::OsClose(handle);
    return error;
  }
};

// Sizes around the slices the reads are shared out in (1 MiB): none, less
// than one, exactly two, and more than the slices read ahead at once, so
// that their buffers are reused.
TEST_F(FileCopyTest, CopiesWholeFilesAndHashesThem) {
  constexpr size_t kMiB = size_t{1} << 20;
  for (size_t size : {size_t{0}, size_t{1}, 2 * kMiB, 3 * kMiB + 77, 13 * kMiB + 5}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> bytes = support::FillerBytes(size, 3);
    support::WriteFileBytes(dir.path + "source", bytes);
    std::filesystem::remove(dir.path + "copy");
    bool noRoom = true;
    std::vector<int64_t> progress;
    std::vector<uint8_t> handed;
    EXPECT_EQ(Copy(dir.path + "source", dir.path + "copy", noRoom, progress, &handed), static_cast<int64_t>(size));
    EXPECT_FALSE(noRoom);
    EXPECT_EQ(support::ReadFileBytes(dir.path + "copy"), bytes);
    EXPECT_TRUE(handed == bytes) << "the bytes handed over are the ones copied";
    if (size > 0) {
      EXPECT_EQ(progress.back(), static_cast<int64_t>(size));
    }

    int64_t hashed = -1;
    uint64_t hash = 0;
    EXPECT_EQ(HashFile(dir.path + "copy", hashed, hash), 0);
    EXPECT_EQ(hashed, static_cast<int64_t>(size));
    EXPECT_EQ(hash, platform::HashOfBytes(bytes));
  }
}

// Each read of a hash is one file operation, in order, however far the
// reading has got ahead: a failed read stops the hash there, the third (two
// slices read) as well as the one that finds the end.
TEST_F(FileCopyTest, AFailedReadStopsTheHashAtThatRead) {
  constexpr int64_t kMiB = int64_t{1} << 20;
  support::WriteFileBytes(dir.path + "source", support::FillerBytes(5 * kMiB + 9, 5));
  const struct {
    long nth;  // the open is operation 1
    int64_t hashedBefore;
  } cases[] = {{4, 2 * kMiB}, {8, 5 * kMiB + 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nth);
    platform::ArmFileFault(c.nth, platform::kDosGeneralFailure, "source");
    int64_t size = 0;
    uint64_t hash = 0;
    EXPECT_EQ(HashFile(dir.path + "source", size, hash), platform::kDosGeneralFailure);
    EXPECT_TRUE(platform::FileFaultFired());
    EXPECT_EQ(size, c.hashedBefore);
    platform::DisarmFileFault();
  }
}

// A file that grows while it is hashed is read to its new end, as a plain
// loop of reads would read it: the slices read ahead at the old size are
// not taken for the end.
TEST_F(FileCopyTest, AFileThatGrowsWhileHashedIsHashedToItsNewEnd) {
  constexpr size_t kMiB = size_t{1} << 20;
  std::vector<uint8_t> bytes = support::FillerBytes(2 * kMiB + 3, 6);
  support::WriteFileBytes(dir.path + "source", bytes);
  const std::vector<uint8_t> added = support::FillerBytes(kMiB + 11, 7);
  int handle = -1;
  ASSERT_EQ(platform::OsOpen(dir.path + "source", true, handle), 0);
  int64_t size = 0;
  uint64_t hash = 0;
  auto grow = [&](int64_t read) {
    if (read != static_cast<int64_t>(2 * kMiB)) return;
    std::FILE* file = std::fopen((dir.path + "source").c_str(), "ab");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(added.data(), 1, added.size(), file), added.size());
    std::fclose(file);
  };
  EXPECT_EQ(platform::OsHashFile(handle, size, hash, grow), 0);
  platform::OsClose(handle);
  bytes.insert(bytes.end(), added.begin(), added.end());
  EXPECT_EQ(size, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(hash, platform::HashOfBytes(bytes));
}

// Between two kinds of file system the kernel will not copy: the bytes go
// through a buffer instead.
TEST_F(FileCopyTest, CopiesAcrossFileSystems) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  // The source lies outside the test's own directory, so the process id keeps test runs at the
  // same time apart.
  const std::string source = "/dev/shm/dovetal-copy-test-" + std::to_string(getpid());
  const std::vector<uint8_t> bytes = support::FillerBytes((1 << 20) + 5, 4);
  support::WriteFileBytes(source, bytes);
  bool noRoom = true;
  std::vector<int64_t> progress;
  EXPECT_EQ(Copy(source, dir.path + "copy", noRoom, progress), static_cast<int64_t>(bytes.size()));
  // TempDir does not cover this file, so it is removed by hand, before the checks that no longer
  // need it.
  std::filesystem::remove(source);
  EXPECT_FALSE(noRoom);
  EXPECT_EQ(support::ReadFileBytes(dir.path + "copy"), bytes);
  // 1048576 + 5 bytes do not fit in one 1 MiB buffer, so the five left over make a second slice.
  EXPECT_EQ(progress.size(), 2u) << "one slice a buffer";
}

TEST_F(FileCopyTest, AFullDiskStopsTheCopyAndSaysSo) {
  support::WriteFileBytes(dir.path + "source", support::FillerBytes(100, 1));
  platform::ArmNoRoomFault(2, "copy");  // the copy's first slice, after its create
  bool noRoom = false;
  std::vector<int64_t> progress;
  // The fault strikes before any byte has moved, so the count is 0 while the call itself still
  // succeeds.
  EXPECT_EQ(Copy(dir.path + "source", dir.path + "copy", noRoom, progress), 0);
  EXPECT_TRUE(noRoom);
  EXPECT_TRUE(platform::FileFaultFired());

  // A write that meets the full disk moves nothing and is no error.
  platform::ArmNoRoomFault(2, "copy");
  int handle = -1;
  ASSERT_EQ(platform::OsOpen(dir.path + "copy", false, handle), 0);
  // A value the call would not give, so the 0 below must have been stored by OsWrite.
  size_t written = 99;
  EXPECT_EQ(platform::OsWrite(handle, 0, "x", 1, written), 0);
  EXPECT_EQ(written, 0u);
  platform::OsClose(handle);
}

TEST_F(FileCopyTest, DirectoriesAreMadeListedAndNeverFollowedThroughALink) {
  const std::string runDir = dir.path + "RUN";
  EXPECT_EQ(platform::OsMakeDirectory(runDir, 0700), 0);
  EXPECT_EQ(platform::OsMakeDirectory(runDir, 0700), 0) << "one already there is fine";
  struct stat info;
  ASSERT_EQ(stat(runDir.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  support::WriteFileBytes(runDir + "/01-FILE", {1});
  std::vector<std::string> names;
  EXPECT_EQ(platform::OsListDirectory(runDir + "/", names), 0);
  // The entries "." and ".." must not appear in the list.
  EXPECT_EQ(names, std::vector<std::string>{"01-FILE"});

  ASSERT_EQ(symlink(runDir.c_str(), (dir.path + "LINK").c_str()), 0);
  // The link points to a real directory that was listed just above, so the refusal is due to the
  // link alone. The path has no trailing slash, since with one the system would resolve the link
  // first.
  EXPECT_EQ(platform::OsListDirectory(dir.path + "LINK", names), platform::kDosAccessDenied);
  EXPECT_EQ(platform::OsMakeDirectory(dir.path + "LINK", 0700), platform::kDosAccessDenied);
  EXPECT_EQ(platform::OsRemoveDirectory(runDir), platform::kDosGeneralFailure) << "not empty";
  // Removing a directory that is not there counts as done.
  EXPECT_EQ(platform::OsRemoveDirectory(dir.path + "GONE"), 0);

  int64_t free = 0;
  EXPECT_EQ(platform::OsFreeSpace(dir.path, free), 0);
  EXPECT_GT(free, 0);
  // The set value replaces the real free space in later calls too, so it is cleared again at the
  // end for the tests that follow.
  platform::SetFreeSpaceForTesting(1234);
  EXPECT_EQ(platform::OsFreeSpace(dir.path, free), 0);
  EXPECT_EQ(free, 1234);
  platform::SetFreeSpaceForTesting(std::nullopt);
}

}  // namespace
