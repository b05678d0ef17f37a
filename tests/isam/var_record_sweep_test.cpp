// A variable-length record's put and delete are made of several record
// calls. Failing each file operation of one in turn: the database then holds
// every record as before, or, once a section had changed, is refused by the
// next open, and then only when it really is not as before.
#include <functional>

#include "engine_fixture.h"
#include "platform/dos_error.h"

namespace isam_test {
namespace {

using namespace isam;

// A first section holds 291 data bytes and a continuation 290, so 700 bytes are 291 + 290 + 119
// and 900 are 291 + 290 + 290 + 29.
constexpr int32_t kLength = 297;

// Two seeds give bytes that differ at every position, so data taken from the wrong record is
// noticed.
std::vector<uint8_t> Content(size_t length, uint8_t seed) {
  std::vector<uint8_t> data(length);
  for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 7 + seed);
  return data;
}

class VarRecordSweepTest : public EngineTest {
 protected:
  // Records 1, 2 and 3 of 700, 900 and 100 bytes: 3, 4 and 1 sections.
  void SetUp() override {
    EngineTest::SetUp();
    IsamCreate(Name(), kLength, 1, kSixKeys);
    IsamFile* file = nullptr;
    IsamOpen(file, Name(), false, false, false, false);
    ASSERT_TRUE(IsamStatus.ok);
    std::vector<uint8_t> empty(kLength, 0);
    // The three records are added before any is filled, so they get the numbers 1 to 3 and their
    // continuations come after them.
    for (int i = 0; i < 3; ++i) {
      int32_t number = 0;
      RecordAdd(file, number, empty.data());
    }
    for (int32_t number = 1; number <= 3; ++number)
      VarRecordPut(file, number, records[number].data(), static_cast<uint16_t>(records[number].size()));
    ASSERT_TRUE(IsamStatus.ok);
    IsamClose(file);
    // Taken after the close, so it is a finished file that a round of the sweep can start from.
    pristine = Bytes("DB.DAT");
  }

  // Whether the database holds the records and its chains are sound.
  bool Holds(IsamFile* file, const std::map<int32_t, std::vector<uint8_t>>& expected) {
    // Structure comes first: a section that belongs to none of the expected records must not go
    // unnoticed just because the contents still read well.
    std::vector<std::string> findings = CheckDatabase(*file);
    std::vector<int32_t> live;
    for (const auto& [number, bytes] : expected) live.push_back(number);
    CheckSectionChains(*file, live, findings);
    if (!findings.empty()) return false;
    for (const auto& [number, bytes] : expected) {
      std::vector<uint8_t> read(2000);
      uint16_t length = static_cast<uint16_t>(read.size());
      VarRecordGet(file, number, read.data(), length);
      read.resize(length);
      if (!IsamStatus.ok || read != bytes) return false;
    }
    return true;
  }

  // Runs the change again and again, with the fault one file operation later each time. The first
  // round in which it does not fire has passed the last operation; the change must then have
  // worked, and the sweep ends.
  void Sweep(const std::function<void(IsamFile*)>& change, const std::map<int32_t, std::vector<uint8_t>>& after) {
    const std::map<int32_t, std::vector<uint8_t>> before = {{1, records[1]}, {2, records[2]}, {3, records[3]}};
    for (long nth = 1;; ++nth) {
      // The round before may have left the file half changed, so each one starts from the same
      // bytes.
      support::WriteFileBytes(Name("DB.DAT"), pristine);
      IsamFile* file = nullptr;
      IsamOpen(file, Name(), false, false, false, false);
      ASSERT_TRUE(IsamStatus.ok);
      platform::ArmFileFault(nth, platform::kDosGeneralFailure, "DB.DAT");
      change(file);
      // Both results are kept before the close, which sets IsamStatus anew. The fault is disarmed
      // first so that it cannot hit the close or the next open.
      bool failed = !IsamStatus.ok, fired = platform::FileFaultFired();
      platform::DisarmFileFault();
      IsamClose(file);
      ASSERT_TRUE(IsamStatus.ok) << "fault " << nth;
      IsamOpen(file, Name(), false, false, false, false);
      if (!fired) {
        ASSERT_FALSE(failed);
        ASSERT_TRUE(IsamStatus.ok);
        EXPECT_TRUE(Holds(file, after));
        IsamClose(file);
        return;
      }
      // A fault that fired must show in the change's status, never be swallowed.
      ASSERT_TRUE(failed) << "fault " << nth;
      if (IsamStatus.ok) {
        EXPECT_TRUE(Holds(file, before)) << "fault " << nth << ": opens, yet not as before";
        IsamClose(file);
        continue;
      }
      ASSERT_EQ(IsamStatus.code, kDatabaseNotUsable) << "fault " << nth;
      std::vector<uint8_t> data = Bytes("DB.DAT");
      // Clears the mark that makes the open refuse the file, so that the contents can be looked
      // at. Finding them as before would mean the refusal was needless.
      data[kModificationFlagOffset] = 0;
      support::WriteFileBytes(Name("DB.DAT"), data);
      IsamOpen(file, Name(), false, false, false, false);
      ASSERT_TRUE(IsamStatus.ok);
      EXPECT_FALSE(Holds(file, before)) << "fault " << nth << ": refused, yet as before";
      IsamClose(file);
    }
  }

  std::map<int32_t, std::vector<uint8_t>> records = {{1, Content(700, 1)}, {2, Content(900, 2)}, {3, Content(100, 3)}};
  std::vector<uint8_t> pristine;
};

// 1500 bytes are 291 + 4 * 290 + 49, so the record grows from 4 sections to 6 and the sweep covers
// both adding and freeing them.
TEST_F(VarRecordSweepTest, PutOverALongRecord) {
  std::vector<uint8_t> longer = Content(1500, 9);
  Sweep([&](IsamFile* file) { VarRecordPut(file, 2, longer.data(), static_cast<uint16_t>(longer.size())); },
        {{1, records[1]}, {2, longer}, {3, records[3]}});
}

// Record 2 is missing from the expected map and so from the live list too; sections left over from
// its chain would count against the result.
TEST_F(VarRecordSweepTest, DeleteOfALongRecord) {
  Sweep([](IsamFile* file) { VarRecordDelete(file, 2); }, {{1, records[1]}, {3, records[3]}});
}

}  // namespace
}  // namespace isam_test
