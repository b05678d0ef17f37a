#pragma once
// Stations sharing one database. The engine runs the file-sharing network
// kind; every station is its own open of the database (each its own open of
// the DIA file, so their byte-range locks exclude each other even inside one
// process), made with the engine's station number set to its number.
#include <vector>

#include "engine_fixture.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/little_endian.h"
#include "platform/region_lock.h"

namespace isam_test {

// Opens `database` as station `number`; nullptr (status kept) on failure.
inline isam::IsamFile* OpenStationAt(uint16_t number, const std::string& database, bool readOnly, bool journalMode) {
  isam::engineSettings.stationNumber = number;
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, database, readOnly, false, journalMode, true);
  return file;
}

class MultiUserTest : public EngineTest {
 protected:
  void SetUp() override {
    isam::IsamInit(isam::kFileSharingKind, 0x40000000, 0);
    ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
    // No real pauses: a lock that is not granted fails after its attempts at once.
    platform::ReplaceDelay(CountDelay);
    delays = 0;
  }
  void TearDown() override {
    platform::ReplaceDelay(nullptr);
    EngineTest::TearDown();
  }

  void CreateSixKeys(int32_t recordLength = 297) {
    isam::IsamCreate(Name(), recordLength, 6, kSixKeys);
    ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
  }
  // Opens the database as station `number`; nullptr (status kept) on failure.
  isam::IsamFile* OpenStation(uint16_t number, bool readOnly = false, bool journalMode = false) {
    return OpenStationAt(number, Name(), readOnly, journalMode);
  }

  // Whether another open of the DIA file finds the byte locked.
  bool DiaByteLocked(int64_t offset) {
    int handle = -1;
    if (platform::OsOpen(Name("DB.DIA"), false, handle) != 0) return false;
    int result = platform::OsLockRegion(handle, offset, 1);
    platform::OsClose(handle);
    return result == platform::kDosLockViolation;
  }
  // The offsets 0..D of the DIA file that another open finds locked.
  std::vector<int64_t> LockedDiaBytes(int64_t dialogSize = 254) {
    std::vector<int64_t> locked;
    for (int64_t offset = 0; offset <= dialogSize; ++offset)
      if (DiaByteLocked(offset)) locked.push_back(offset);
    return locked;
  }
  static std::vector<int64_t> Range(int64_t first, int64_t last) {
    std::vector<int64_t> offsets;
    for (int64_t offset = first; offset <= last; ++offset) offsets.push_back(offset);
    return offsets;
  }

  static void CountDelay(int) { ++delays; }
  static inline int delays = 0;
};

}  // namespace isam_test
