// The copies a run keeps of the files it changes (and dovetal-check's copy of
// a database) are made on the machine Dovetal runs on: a file another
// machine has just rewritten must be copied with the bytes that machine
// wrote, not those an earlier copy left in this machine's kernel.
#include <random>
#include <vector>

#include "platform/os_copy.h"
#include "platform/os_file.h"
#include "support/temp_dir.h"
#include "two_machines_fixture.h"

namespace cluster_test {
namespace {

class CopiesOnTwoMachinesTest : public TwoMachinesTest {};

std::vector<uint8_t> CopyOf(const std::string& from, const std::string& to) {
  int fromHandle = -1, toHandle = -1;
  EXPECT_EQ(platform::OsOpen(from, true, fromHandle), 0);
  // A copy is always a new file, as a run's copies are.
  EXPECT_EQ(platform::OsRemoveLeftover(to), 0);
  EXPECT_EQ(platform::OsCreateNew(to, 0600, toHandle), 0);
  int64_t copied = 0;
  bool noRoom = false;
  EXPECT_EQ(platform::OsCopyFileData(fromHandle, toHandle, copied, noRoom, nullptr), 0);
  EXPECT_FALSE(noRoom);
  platform::OsClose(toHandle);
  platform::OsClose(fromHandle);
  return support::ReadFileBytes(to);
}

TEST_F(CopiesOnTwoMachinesTest, ACopyOnOneMachineHasWhatTheOtherWroteLast) {
  support::TempDir local;
  std::mt19937 random(7);
  // Every round machine B rewrites the file in place (the same size, new
  // bytes, as the engine rewrites its pages); machine A copies it to its own
  // disk and beside it on the volume.
  for (int round = 0; round < 6; ++round) {
    std::vector<uint8_t> bytes(1 << 20);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    support::WriteFileBytes(OnMachine('B') + "ALLFILES.DAT", bytes);
    EXPECT_TRUE(CopyOf(OnMachine('A') + "ALLFILES.DAT", local.path + "copy") == bytes) << "round " << round;
    EXPECT_TRUE(CopyOf(OnMachine('A') + "ALLFILES.DAT", OnMachine('A') + "copy") == bytes) << "round " << round;
  }
}

}  // namespace
}  // namespace cluster_test
