// The bytes kept under the exclusive lock: a read is answered only from
// bytes kept whole, a write anywhere over kept bytes changes them, and
// nothing is answered once they are forgotten or while knowing is off.
#include "isam/format/known_bytes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace isam_test {
namespace {

using namespace isam;

std::vector<uint8_t> Counting(size_t count, uint8_t first) {
  std::vector<uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

TEST(KnownBytes, AReadIsAnsweredOnlyFromBytesKeptWholeAndAsLastWritten) {
  KnownBytes known;
  const std::vector<uint8_t> read = Counting(100, 0);  // offsets 1000..1099
  NoteBytes(known, 1000, 100, read.data());
  EXPECT_EQ(BytesToAsk(known, 10), 10u) << "knowing is off";
  uint8_t buffer[100] = {};
  EXPECT_FALSE(AnswerRead(known, 1000, 10, buffer)) << "nothing is kept while off";

  StartKnowing(known);
  EXPECT_EQ(BytesToAsk(known, 10), kLongestKnownRange);
  NoteBytes(known, 1000, 100, read.data());
  // A write over the range's start and beyond it, and one inside it.
  const std::vector<uint8_t> over = Counting(20, 200);  // 990..1009
  NoteBytes(known, 990, 20, over.data());
  const uint8_t inside[2] = {0xAA, 0xBB};  // 1050..1051
  NoteBytes(known, 1050, 2, inside);

  struct Case {
    int64_t offset;
    uint32_t count;
    bool answered;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {1000, 3, true, {210, 211, 212}},     // the write's part in the range
      {990, 20, true, over},                // the write itself, kept
      {1049, 4, true, {49, 0xAA, 0xBB, 52}},
      {1098, 2, true, {98, 99}},
      {1099, 2, false, {}},                 // past the range's end
      {985, 10, false, {}},                 // before anything kept
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> got(c.count);
    EXPECT_EQ(AnswerRead(known, c.offset, c.count, got.data()), c.answered) << c.offset;
    if (c.answered) {
      EXPECT_EQ(got, c.expected) << c.offset;
    }
  }

  ForgetAll(known);
  EXPECT_FALSE(AnswerRead(known, 1000, 3, buffer));
  NoteBytes(known, 1000, 100, read.data());
  StopKnowing(known);
  EXPECT_FALSE(AnswerRead(known, 1000, 3, buffer));
}

}  // namespace
}  // namespace isam_test
