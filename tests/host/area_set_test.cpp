#include <gtest/gtest.h>

#include "host/area_set.h"
#include "rewrite_test_support.h"
#include "support/rewrite_fixture.h"

namespace {

using host::AreaSet;

AreaSet SetOf(const std::vector<int>& areas) {
  std::vector<uint8_t> bytes = support::AreaSetBytes(areas);
  return host::ReadAreaSet(bytes, 0);
}

std::vector<int> AreasOf(const AreaSet& set) { return support::AreasInSet(set.bytes, 0); }

TEST(AreaSetTest, BitsSitWhereTheHostKeepsThem) {
  AreaSet set;
  for (int area : {1, 7, 8, 1007}) host::SetArea(set, area);
  EXPECT_EQ(set.bytes[0], 0x82);   // areas 1 and 7
  EXPECT_EQ(set.bytes[1], 0x01);   // area 8
  // Area n is bit n % 8, lowest first, of byte n / 8: 1007 = 125 * 8 + 7, the top bit of the last
  // byte.
  EXPECT_EQ(set.bytes[125], 0x80); // area 1007
  EXPECT_TRUE(host::TestArea(set, 7));
  EXPECT_FALSE(host::TestArea(set, 2));
}

TEST(AreaSetTest, NumbersWithoutABitAreNeverSetOrRead) {
  AreaSet full;
  // With every bit set, a false answer can only come from the range check; 1008 is the first
  // number past the 126 bytes.
  full.bytes.fill(0xFF);
  for (int area : {-1, 1008, 1009, 65535}) {
    EXPECT_FALSE(host::TestArea(full, area)) << area;
    AreaSet empty;
    host::SetArea(empty, area);
    EXPECT_EQ(AreasOf(empty), std::vector<int>{}) << area;
  }
}

TEST(AreaSetTest, ReadAndStoreTouchOnlyTheSetBytes) {
  std::vector<uint8_t> record(200, 0xAA);
  host::StoreAreaSet(record, 10, SetOf({3, 1000}));
  EXPECT_EQ(record[9], 0xAA);
  // The set fills bytes 10 to 135, so 9 and 136 are its immediate neighbours.
  EXPECT_EQ(record[136], 0xAA);
  EXPECT_EQ(AreasOf(host::ReadAreaSet(record, 10)), (std::vector<int>{3, 1000}));
}

TEST(AreaSetTest, RemapCarriesAccessToTheNewNumbers) {
  for (const host_test::RemapCase& c : host_test::RemapCases()) {
    host::AreaTable table;
    host_test::ArrangeAreas(table, c.areaCount, c.plan);
    std::vector<const host::AreaNode*> shown;
    AreaSet after = host::RemapAreaSet(SetOf(c.before), table, host::NewAreaNumbers(table),
                                       [&](const host::AreaNode& node) { shown.push_back(&node); });
    EXPECT_EQ(AreasOf(after), c.after) << c.what;
    EXPECT_EQ(shown.size(), c.after.size()) << c.what << ": one report per area whose access is kept";
  }
}

}  // namespace
