#pragma once
// One fuzz input as a run record (runs/run_record.h): the whole input is the
// text of RUN.TXT, which every start of the program reads.
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// A sound record, for the seeds.
std::string SampleRunRecord();

// Reads the input as a run record. A record that is refused is the program's
// own answer; one that is taken must be written back as text that reads as
// the same record, and a refusal must say what is wrong. Anything else is a
// finding.
void ExerciseRunRecord(std::span<const uint8_t> input);

}  // namespace fuzz
