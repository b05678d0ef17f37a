/*
 * Checks the byte order of stored numbers and the limits of length-prefixed strings. Checked reads
 * and writes refuse what does not fit, while reading a string cuts it to what is there.
 */
#include "platform/little_endian.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/counted_string.h"

using namespace platform;

TEST(LittleEndian, WritesAndReadsExactBytes) {
  uint8_t bytes[8] = {};
  WriteU16(bytes, 0x1234);
  WriteI32(bytes + 2, -2);
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 6)), (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ReadU16(bytes), 0x1234);
  EXPECT_EQ(ReadI32(bytes + 2), -2);
  WriteU32(bytes, 0x80000001u);
  EXPECT_EQ(ReadI32(bytes), INT32_MIN + 1);
}

TEST(LittleEndian, CheckedFormsStopAtTheLimit) {
  std::vector<uint8_t> buffer(5, 0);
  int32_t value = 7;
  uint16_t word = 7;
  // Offset 1 plus four bytes ends exactly at 5, the buffer's size; offset 2 would end at 6.
  EXPECT_TRUE(ReadI32At(buffer, 1, value));
  EXPECT_FALSE(ReadI32At(buffer, 2, value));
  EXPECT_FALSE(ReadU16At(buffer, 4, word));
  EXPECT_FALSE(ReadU16At(buffer, 99, word));
  EXPECT_FALSE(WriteI32At(buffer, 3, 1));
  // A refused write must not leave part of the number behind.
  EXPECT_EQ(buffer, std::vector<uint8_t>(5, 0));
}

TEST(CountedString, CutsToMaximumAndBuffer) {
  std::vector<uint8_t> record(40, 'x');
  record[0] = 35;  // a stored length beyond the field's 30
  EXPECT_EQ(ReadCountedString(record, 0, 30), std::string(30, 'x'));
  // Only byte 39 follows the length byte at 38, so one character is left of the 200.
  record[38] = 200;  // a length running past the buffer
  EXPECT_EQ(ReadCountedString(record, 38, 255), "x");
  EXPECT_EQ(ReadCountedString(record, 40, 30), "");
}

TEST(CountedString, WriteKeepsBytesBehindTheText) {
  std::vector<uint8_t> field(8, 0xAA);
  ASSERT_TRUE(WriteCountedString(field, 0, "abc", 7));
  EXPECT_EQ(field, (std::vector<uint8_t>{3, 'a', 'b', 'c', 0xAA, 0xAA, 0xAA, 0xAA}));
  // The length byte and three letters from offset 5 would end at 9, past the 8 bytes.
  EXPECT_FALSE(WriteCountedString(field, 5, "abc", 7));
}
