// The host's instance lock on real files: one open holds it, a second one
// learns the holder's pid and machine, and the lock file is made once and
// never written; what is not a regular file, a missing home directory and a
// home directory the user may not write are each told apart.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/instance_lock.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using platform::InstanceLockOutcome;

struct Stamp {
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  mode_t mode = 0;
};

Stamp StampOf(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return {};
  return {true, info.st_ino, info.st_size, info.st_mtim, info.st_mode};
}

bool Same(const Stamp& a, const Stamp& b) {
  return a.exists == b.exists && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.mode == b.mode;
}

std::string MachineName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

struct InstanceLockTest : ::testing::Test {
  support::TempDir home;
  std::string LockFile() const { return home.path + "DOVETAL.LCK"; }
};

TEST_F(InstanceLockTest, OneOpenHoldsTheHostAndAnotherLearnsItsPidAndMachineUntilItLetsGo) {
  const mode_t previousMask = umask(022);
  platform::InstanceLock first = platform::TakeInstanceLock(home.path);
  umask(previousMask);
  ASSERT_EQ(first.outcome, InstanceLockOutcome::kHeld);
  EXPECT_GE(first.handle, 0);
  EXPECT_TRUE(fcntl(first.handle, F_GETFD) & FD_CLOEXEC);
  const Stamp made = StampOf(LockFile());
  ASSERT_TRUE(made.exists);
  EXPECT_TRUE(S_ISREG(made.mode));
  EXPECT_EQ(made.mode & 07777, 0644u);
  EXPECT_EQ(made.size, 0);

  // Another open in this very process is refused: the lock is the open's.
  platform::InstanceLock second = platform::TakeInstanceLock(home.path);
  EXPECT_EQ(second.outcome, InstanceLockOutcome::kHeldElsewhere);
  EXPECT_EQ(second.handle, -1);
  EXPECT_EQ(second.holderPid, static_cast<long>(getpid()));
  EXPECT_EQ(second.holderMachine, MachineName());

  platform::ReleaseInstanceLock(first);
  EXPECT_EQ(first.handle, -1);
  platform::InstanceLock third = platform::TakeInstanceLock(home.path);
  EXPECT_EQ(third.outcome, InstanceLockOutcome::kHeld);
  platform::ReleaseInstanceLock(third);
  // Made once: neither the refused start nor the later one wrote, cut or
  // replaced the file.
  EXPECT_TRUE(Same(StampOf(LockFile()), made));
}

// Whatever sits at DOVETAL.LCK that is not a regular file is refused and
// left as it is, and a file a link points to keeps its bytes and times. A
// FIFO must not hang the start.
TEST_F(InstanceLockTest, WhatIsNotARegularFileIsRefusedAndLeftAsItIs) {
  support::TempDir elsewhere;
  const std::string target = elsewhere.path + "target";
  support::WriteFileBytes(target, {'k', 'e', 'e', 'p'});
  struct Case {
    const char* what;
    std::function<int(const std::string&)> make;
  } cases[] = {
      {"a link to a file", [&](const std::string& at) { return symlink(target.c_str(), at.c_str()); }},
      {"a dangling link", [&](const std::string& at) { return symlink((elsewhere.path + "none").c_str(), at.c_str()); }},
      {"a directory", [](const std::string& at) { return mkdir(at.c_str(), 0755); }},
      {"a FIFO", [](const std::string& at) { return mkfifo(at.c_str(), 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir host;
    const std::string at = host.path + "DOVETAL.LCK";
    ASSERT_EQ(c.make(at), 0);
    const Stamp before = StampOf(at), targetBefore = StampOf(target);
    platform::InstanceLock lock = platform::TakeInstanceLock(host.path);
    EXPECT_EQ(lock.outcome, InstanceLockOutcome::kNotRegularFile);
    EXPECT_EQ(lock.handle, -1);
    EXPECT_EQ(lock.path, at);
    EXPECT_TRUE(Same(StampOf(at), before));
    EXPECT_TRUE(Same(StampOf(target), targetBefore));
    EXPECT_EQ(support::ReadFileBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(support::PathExists(elsewhere.path + "none"));
  }
}

// Nothing of a host can be read there: the start goes on to say so as it
// always has, and nothing is made.
TEST_F(InstanceLockTest, AHomeDirectoryThatDoesNotExistHasNothingToLock) {
  for (const std::string& missing : {home.path + "none/", home.path + "none/deeper/", std::string("Q:\\HOST\\")}) {
    SCOPED_TRACE(missing);
    unsetenv("DOVETAL_DRIVE_Q");
    EXPECT_EQ(platform::TakeInstanceLock(missing).outcome, InstanceLockOutcome::kNoDirectory);
  }
  support::WriteFileBytes(home.path + "plain", {});
  EXPECT_EQ(platform::TakeInstanceLock(home.path + "plain/").outcome, InstanceLockOutcome::kNoDirectory);
  EXPECT_FALSE(support::PathExists(home.path + "none"));
}

// A user who may not make the lock file, or may not open the one there for
// writing, is told so (and never runs without the lock); the file there is
// left as it is.
TEST_F(InstanceLockTest, AUserWhoCannotMakeOrOpenTheLockFileIsToldWhy) {
  support::TempDir parent;
  ASSERT_EQ(chmod(parent.path.c_str(), 0755), 0);
  support::TempDir readOnlyHome(parent.path), foreignFileHome(parent.path);
  ASSERT_EQ(chmod(readOnlyHome.path.c_str(), 0555), 0);
  const std::string foreign = foreignFileHome.path + "DOVETAL.LCK";
  support::WriteFileBytes(foreign, {});
  ASSERT_EQ(chmod(foreign.c_str(), 0444), 0);
  ASSERT_EQ(chmod(foreignFileHome.path.c_str(), 0777), 0);
  const Stamp foreignBefore = StampOf(foreign);
  EXPECT_EQ(support::RunUnprivileged([&] {
    for (const std::string& dir : {readOnlyHome.path, foreignFileHome.path}) {
      SCOPED_TRACE(dir);
      platform::InstanceLock lock = platform::TakeInstanceLock(dir);
      EXPECT_EQ(lock.outcome, InstanceLockOutcome::kCannotOpen);
      EXPECT_EQ(lock.error, EACCES);
      EXPECT_EQ(lock.handle, -1);
    }
  }), 0);
  EXPECT_FALSE(support::PathExists(readOnlyHome.path + "DOVETAL.LCK"));
  EXPECT_TRUE(Same(StampOf(foreign), foreignBefore));
  chmod(readOnlyHome.path.c_str(), 0700);
}

}  // namespace
