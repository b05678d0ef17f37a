#pragma once
// Other processes for tests: this test binary run again in a helper mode.
// The helper is one test of the binary (chosen by a gtest filter) that does
// nothing unless the environment it is started with names its work; so it
// is skipped in ordinary runs and does its work when a test starts it.
//
//   pid_t helper = support::StartHelperProcess("Station.Run", {{"STATION", "3"}}, dir.path + "station3.out");
//   std::vector<int> codes = support::WaitForHelpers({helper}, 60000);  // 0: the helper's test passed
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace support {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts /proc/self/exe with --gtest_filter=`testName` and the variables set,
// standard output and error into `outputPath`; -1 when it cannot start.
pid_t StartHelperProcess(const std::string& testName, const Environment& environment, const std::string& outputPath);

// Waits for every helper until `timeoutMs` has passed; a helper still running
// then is killed. Exit codes in the helpers' order: 128 + n for one ended by
// signal n, -1 for one killed because it was still running.
std::vector<int> WaitForHelpers(const std::vector<pid_t>& helpers, int timeoutMs);

// The value of a variable the helper was started with; empty when unset.
std::string HelperSetting(const char* name);

}  // namespace support
