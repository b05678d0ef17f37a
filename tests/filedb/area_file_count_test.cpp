// Counting one area's file records through key 2, as the preview of F10 does.
#include "file_db_fixture.h"
#include "filedb/area_file_count.h"

namespace filedb_test {
namespace {

using namespace filedb;

TEST_F(FileDbTest, CountsTheRecordsOfOneAreaThroughItsKey) {
  MakeHost(3, 0);
  EXPECT_EQ(CountAreaFiles(1).records, -1);  // ALLFILES not open
  OpenFileDatabase();
  ASSERT_TRUE(fileDbOpen);
  for (uint16_t area : {1, 2}) EXPECT_EQ(CountAreaFiles(area).records, 0) << area;  // an empty database

  // Areas whose key bytes sit next to each other (1 is 00 01, 256 is 01 00,
  // 257 is 01 01) and the highest number, last in the key.
  const std::map<uint16_t, int> records = {{1, 3}, {3, 2}, {256, 4}, {257, 1}, {65535, 2}};
  uint32_t seed = 1;
  for (const auto& [area, count] : records)
    for (int i = 0; i < count; ++i) {
      FileRecord record = MakeRecord({"F" + std::to_string(seed) + ".ZIP", area, {}, {}, 0, 0, seed});
      ++seed;
      ASSERT_NE(AddFileRecord(fileDb, record), 0) << isam::IsamStatus.code;
    }
  // Two more in area 3 whose names begin with a blank: the update pass,
  // which starts at "!.!", never reaches them.
  for (const char* name : {" README.1ST", " INDEX.TXT"})
    ASSERT_NE(AddFileRecord(fileDb, MakeRecord({name, 3, {}, {}, 0, 0, seed++})), 0);
  const std::map<uint16_t, std::pair<long, long>> expected = {
      {0, {0, 0}},   {1, {3, 0}},   {2, {0, 0}},   {3, {4, 2}},   {4, {0, 0}},
      {255, {0, 0}}, {256, {4, 0}}, {257, {1, 0}}, {258, {0, 0}}, {65535, {2, 0}}};
  for (const auto& [area, count] : expected) {
    AreaFileCount counted = CountAreaFiles(area);
    EXPECT_EQ(std::make_pair(counted.records, counted.unreached), count) << area;
  }
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace filedb_test
