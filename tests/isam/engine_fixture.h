#pragma once
// A test fixture for the engine: a fresh temporary directory, the engine
// started with the program's small page stack, and every engine-wide setting
// and test hook put back afterwards, so tests never see each other's state.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "platform/file_fault.h"
#include "platform/free_memory.h"
#include "platform/os_file.h"
#include "support/temp_dir.h"

namespace isam_test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    isam::IsamInit(0, 0x40000000, 0);
    ASSERT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
  }

  void TearDown() override {
    platform::DisarmFileFault();
    if (isam::engineInitialised) {
      isam::IsamExit();
      if (!isam::IsamStatus.ok) {  // a database that cannot be closed: drop it
        isam::AbandonOpenDatabases();
        isam::IsamExit();
      }
    }
    platform::SetNotionalHeap(std::nullopt);
    isam::ResetStatus();
    isam::ResetEngineSettings();
  }

  std::string Name(const std::string& base = "DB") const { return dir.path + base; }
  std::vector<uint8_t> Bytes(const std::string& file) const { return support::ReadFileBytes(dir.path + file); }

  support::TempDir dir;
};

// Every entry (key, data reference) of a key in IndexNext order; the walk
// ends with 10250.
inline std::vector<std::pair<std::string, int32_t>> KeyEntries(isam::IsamFile* file, int keyNumber) {
  std::vector<std::pair<std::string, int32_t>> entries;
  isam::IndexClear(file, keyNumber);
  int32_t reference = 0;
  std::string key;
  for (;;) {
    isam::IndexNext(file, keyNumber, reference, key);
    if (!isam::IsamStatus.ok) break;
    entries.emplace_back(key, reference);
  }
  EXPECT_EQ(isam::IsamStatus.code, isam::kNoNextKey);
  return entries;
}

// The key table of the host's file database: lengths 9, 11, 8, 10, 19, 8;
// keys 3, 5 and 6 allow duplicates.
inline const isam::KeySpec kSixKeys[10] = {{9, 0}, {11, 0}, {8, 1}, {10, 0}, {19, 1}, {8, 1}};

}  // namespace isam_test
