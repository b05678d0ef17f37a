#include "run_record.h"

#include <cstdlib>
#include <string_view>

#include "runs/run_record.h"

namespace fuzz {

std::string SampleRunRecord() {
  runs::RunRecord record;
  record.state = runs::RunState::kRunning;
  record.started = {2026, 3, 7, 14, 5, 9, 0};
  record.areas = {{1, 0, true, false}, {2, 1, false, true}, {3, 2, false, false}};
  record.files = {{runs::FileRole::kData, {true, 297, 0x1234}, {0644, 1000, 100}, runs::FileState{true, 594, 7}, "/h/ALLFILES.DAT"},
                  {runs::FileRole::kHost, {}, {}, std::nullopt, "/h/FILEAREA.DVT"}};
  record.log = {12, runs::LogEntry{12, 300, 99}, "/h/DOVETAL.LOG"};
  return runs::EncodeRunRecord(record);
}

void ExerciseRunRecord(std::span<const uint8_t> input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  runs::RunRecord record;
  std::string problem;
  if (!runs::DecodeRunRecord(text, record, problem)) {
    if (problem.empty()) std::abort();
    return;
  }
  const std::string written = runs::EncodeRunRecord(record);
  runs::RunRecord again;
  if (!runs::DecodeRunRecord(written, again, problem) || runs::EncodeRunRecord(again) != written) std::abort();
}

}  // namespace fuzz
