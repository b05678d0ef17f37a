// The check of ALLFILES finds each kind of damage, one finding a line.
#include "file_db_fixture.h"
#include "filedb/file_keys.h"
#include "platform/little_endian.h"

namespace filedb_test {
namespace {

using namespace filedb;

// Damages a small sound database step by step and asks CheckFileDatabase for its findings. SetUp
// stores two records whose 700-byte tails spread them over several sections, so that each has a
// chain of links to spoil. LinkOf and SetLink work on the data file directly, past the record
// layer, and Has looks for a piece of text among the findings, so their order does not matter.
struct FileDatabaseCheckTest : FileDbTest {
  int32_t first = 0, second = 0;
  void SetUp() override {
    FileDbTest::SetUp();
    MakeHost(2, 2);
    OpenFileDatabase();
    first = AddFileRecord(fileDb, MakeRecord({.name = "ONE.ZIP", .keywords = {"disk"}, .tailLength = 700}));
    second = AddFileRecord(fileDb, MakeRecord({.name = "TWO.ZIP", .keywords = {"game"}, .tailLength = 700}));
    ASSERT_TRUE(isam::IsamStatus.ok);
  }
  std::vector<std::string> Findings() { return CheckFileDatabase(*fileDb); }
  // A section is 297 bytes with its link in the last four: the link of record 2 lies at 2 * 297 +
  // 293 = 887.
  int32_t LinkOf(int32_t record) {
    uint8_t link[4];
    isam::FileReadAt(fileDb->dataFile, static_cast<int64_t>(record) * 297 + 293, 4, link);
    return platform::ReadI32(link);
  }
  void SetLink(int32_t record, int32_t link) {
    uint8_t bytes[4];
    platform::WriteI32(bytes, link);
    isam::FileWriteAt(fileDb->dataFile, static_cast<int64_t>(record) * 297 + 293, 4, bytes);
  }
  static bool Has(const std::vector<std::string>& findings, const std::string& text) {
    for (const std::string& finding : findings)
      if (finding.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(FileDatabaseCheckTest, ASoundDatabaseHasNoFindings) { EXPECT_TRUE(Findings().empty()); }

TEST_F(FileDatabaseCheckTest, AMissingOrStrayEntryIsFound) {
  isam::IndexDelete(fileDb, 6, first, KeywordKey("disk"));
  isam::IndexAdd(fileDb, 3, 999, "ABCDEFGH");
  std::vector<std::string> findings = Findings();
  EXPECT_TRUE(Has(findings, "key 6: record " + std::to_string(first) + " has no entry")) << findings.size();
  EXPECT_TRUE(Has(findings, "refers to record 999, which is not a live record"));
}

TEST_F(FileDatabaseCheckTest, SharedOrphanedAndCircularSectionsAreFound) {
  // LinkOf(second) is TWO's second section. Pointing it at ONE's second section makes that one
  // reached from both records and leaves TWO's later sections reached from neither.
  SetLink(LinkOf(second), LinkOf(first));  // TWO's chain runs into ONE's
  std::vector<std::string> findings = Findings();
  EXPECT_TRUE(Has(findings, "is reached twice"));
  EXPECT_TRUE(Has(findings, "neither a section of a live record nor deleted"));
  SetLink(LinkOf(second), LinkOf(second));  // ... and now into itself
  EXPECT_TRUE(Has(Findings(), "is reached twice"));
}

}  // namespace
}  // namespace filedb_test
