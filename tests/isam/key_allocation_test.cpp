// The key operations allocate nothing: a key argument is cut to 30
// characters in place, and the key a search returns goes into the caller's
// string. This program counts every allocation made while a test asks it to.
#include <cstdlib>
#include <new>

#include "key_tree_fixture.h"

namespace {
long allocations = 0;
bool counting = false;
}  // namespace

// Kept out of line, so the compiler does not pair the inlined free() with a
// new expression and take it for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace isam_test {
namespace {

using namespace isam;

// Keys of 19 characters, as key 5 of the file database has: too long for a
// string's own small buffer, so any copy of one would allocate.
std::string LongKey(int number) { return "PROGRAMS-FOR-" + KeyText(number).substr(1); }

TEST_F(KeyTreeTest, KeyCallsAllocateNothing) {
  CreateAndOpen({KeySpec{19, 1}});
  for (int number = 10; number <= 2000; number += 10) {
    IndexAdd(file, 1, number, LongKey(number));
    ASSERT_TRUE(IsamStatus.ok);
  }
  std::string searched = LongKey(15);
  std::string walked = LongKey(0);
  walked.reserve(30);
  const std::string present = LongKey(500), absent = LongKey(5);
  int32_t reference = 0;
  allocations = 0;
  counting = true;
  IndexFind(file, 1, reference, present);
  bool found = IsamStatus.ok;
  IndexSearch(file, 1, reference, searched);
  bool searchedOk = IsamStatus.ok;
  IndexAdd(file, 1, 5, absent);
  bool added = IsamStatus.ok;
  IndexDelete(file, 1, 5, absent);
  bool deleted = IsamStatus.ok;
  IndexClear(file, 1);
  IndexNext(file, 1, reference, walked);
  bool walkedOk = IsamStatus.ok;
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(found && searchedOk && added && deleted && walkedOk);
  EXPECT_EQ(searched, LongKey(20));
  EXPECT_EQ(walked, LongKey(10));
}

}  // namespace
}  // namespace isam_test
