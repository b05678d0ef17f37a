#pragma once
// Stations of one database on two machines: a fresh directory on the shared
// volume for each test, reached through machine A's mount and through
// machine B's, and the engine started for file sharing (multi_user_fixture.h).
// Outside tests/cluster/gluster-pair every such test skips, saying why.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "isam/multi_user_fixture.h"
#include "support/two_machines.h"

namespace cluster_test {

class TwoMachinesTest : public isam_test::MultiUserTest {
 protected:
  void SetUp() override {
    MultiUserTest::SetUp();
    if (const std::string missing = support::TwoMachinesMissing(); !missing.empty()) GTEST_SKIP() << missing;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    volumeDir = std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(getpid()) + "/";
    ASSERT_TRUE(std::filesystem::create_directory(OnMachine('A')));
  }
  void TearDown() override {
    MultiUserTest::TearDown();
    if (!volumeDir.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(OnMachine('A'), ignored);
    }
  }

  // The test's directory on the volume as machine 'A' or 'B' sees it.
  std::string OnMachine(char machine) const { return support::MachineDir(machine) + volumeDir; }

  // Repeats a lock call while another station's lock keeps it out, for at
  // most `timeoutMs`; the status is the last attempt's.
  template <typename Call>
  static void Retrying(Call call, int timeoutMs = 30000) {
    std::mt19937 random(static_cast<uint32_t>(getpid()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (call(); !isam::IsamStatus.ok && isam::IsamErrorClass() == 2; call()) {
      if (std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 5000)(random)));
    }
  }

  std::string volumeDir;  // relative to each mount, ending in '/'
};

}  // namespace cluster_test
