/*
 * Runs a test body in a forked child, as an unprivileged user when the test is root, and turns the
 * child's gtest failures into an exit status.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace support {

bool RunningAsRoot() { return geteuid() == 0; }

int RunUnprivileged(const std::function<void()>& body, const std::vector<gid_t>& groups) {
  // Output still buffered at the fork would otherwise be printed by both processes.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (RunningAsRoot()) {
      // The user id goes last: once it is given up, the child may no longer change its groups.
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(kUnprivilegedGroup) != 0 ||
          setuid(kUnprivilegedUser) != 0) {
        std::perror("dropping privileges");
        _exit(2);
      }
    }
    // Only the failures `body` adds count, not those of the test before it.
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int partsBefore = result->total_part_count();
    body();
    std::fflush(nullptr);
    for (int part = partsBefore; part < result->total_part_count(); ++part)
      if (result->GetTestPartResult(part).failed()) _exit(1);
    // _exit skips the exit handlers and static destructors inherited from the parent.
    _exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A child killed by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

gid_t SupplementaryGroup(gid_t rootChoice) {
  if (RunningAsRoot()) return rootChoice;
  gid_t groups[256];
  int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i)
    if (groups[i] != getegid()) return groups[i];
  return static_cast<gid_t>(-1);
}

}  // namespace support
