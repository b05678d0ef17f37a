// Every input a fuzz target once failed on (fuzz/regressions/TARGET/) runs
// again here, in both builds; the sanitizers of the checked build and the
// exercises' own checks catch it if the fault comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "database_image.h"
#include "host_files.h"
#include "run_record.h"

namespace {

void RunEvery(const std::string& target, const std::function<void(std::span<const uint8_t>)>& exercise) {
  const std::filesystem::path dir = std::filesystem::path(DOVETAL_FUZZ_REGRESSIONS) / target;
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no input of " << target << " kept yet";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> input(std::istreambuf_iterator<char>(in), {});
    SCOPED_TRACE(entry.path().filename().string());
    exercise(input);
  }
}

TEST(FuzzRegressions, DatabaseImages) { RunEvery("database_image", fuzz::ExerciseDatabaseImage); }

TEST(FuzzRegressions, HostFiles) { RunEvery("host_files", fuzz::ExerciseHostFile); }

TEST(FuzzRegressions, RunRecords) { RunEvery("run_record", fuzz::ExerciseRunRecord); }

}  // namespace
