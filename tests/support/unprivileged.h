#pragma once
// Runs part of a test as a user without privileges, so the rules that differ
// for root (who may open a read-only file, or give a file away) are tested
// both ways on the one machine.
#include <sys/types.h>

#include <functional>
#include <vector>

namespace support {

constexpr uid_t kUnprivilegedUser = 65534;  // nobody
constexpr gid_t kUnprivilegedGroup = 65534;

bool RunningAsRoot();

// Runs `body` in a child process and returns its exit status: 0 when `body`
// ended without a test failure (its failures are printed by the child). When
// the test runs as root the child first becomes kUnprivilegedUser and
// kUnprivilegedGroup with `groups` as its supplementary groups; otherwise it
// stays the test's own user.
int RunUnprivileged(const std::function<void()>& body, const std::vector<gid_t>& groups = {});

// A group the unprivileged user of RunUnprivileged belongs to besides its
// own: the first of `rootChoice` when running as root (it is given to the
// child), otherwise a supplementary group of the test's user; -1 when there
// is none.
gid_t SupplementaryGroup(gid_t rootChoice);

}  // namespace support
