/*
 * Builds one sample record as text and checks that the decoder and encoder agree: input that
 * decodes is encoded, decoded and encoded again, and the two encodings must be equal.
 */
#include "run_record.h"

#include <cstdlib>
#include <string_view>

#include "undo/run_record.h"

namespace fuzz {

std::string SampleRunRecord() {
  undo::RunRecord record;
  record.state = undo::RunState::kRunning;
  record.started = {2026, 3, 7, 14, 5, 9, 0};
  record.areas = {{1, 0, true, false}, {2, 1, false, true}, {3, 2, false, false}};
  record.files = {{undo::FileRole::kData, {true, 297, 0x1234}, {0644, 1000, 100}, undo::FileState{true, 594, 7}, "/h/ALLFILES.DAT"},
                  {undo::FileRole::kHost, {}, {}, std::nullopt, "/h/FILEAREA.DVT"}};
  record.log = {12, undo::LogEntry{12, 300, 99}, "/h/DOVETAL.LOG"};
  return undo::EncodeRunRecord(record);
}

void ExerciseRunRecord(std::span<const uint8_t> input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  undo::RunRecord record;
  std::string problem;
  if (!undo::DecodeRunRecord(text, record, problem)) {
    // Aborting makes libFuzzer report the input; a plain return accepts it.
    if (problem.empty()) std::abort();
    return;
  }
  const std::string written = undo::EncodeRunRecord(record);
  undo::RunRecord again;
  // The second text is compared with the first, not with the input, so accepted input may differ
  // from what the encoder writes.
  if (!undo::DecodeRunRecord(written, again, problem) || undo::EncodeRunRecord(again) != written) std::abort();
}

}  // namespace fuzz
