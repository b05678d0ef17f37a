#pragma once
// The writes of a variable-length record's put or delete outside journal
// mode and change groups, made in runs. Each write is the step of one record
// call the operation is made of (an added section, the first section, a
// section's link as it is deleted), in the order those calls make them; a
// series of them that writes sections lying together on disk goes to the
// data file in one call (section_runs.cpp says which series may), the bytes
// between a link and the next section as the call read them. Their
// bookkeeping (the data file's deleted-record chain and allocCount) is done
// before the first write.
//
// A run that fails leaves what the single writes leave when the first step
// not written whole fails: the steps before it stand, the data file's entry
// is put back to what it was when that step began, and a step whose bytes
// partly reached the file counts as its record call counts them (a reused
// slot's or a link's bytes change the database). A run cut short may have
// written links of later deletes too, only in sections that no record and
// no chain reaches by then; they change the database as well.
#include <cstdint>
#include <vector>

#include "isam/format/isam_file.h"

namespace isam {

// The values of the data file's entry a record call's bookkeeping changes.
struct RecordEntryState {
  int32_t freeHead = 0, freeCount = 0, allocCount = 0;
  uint8_t headerDirty = 0, reusedFreePage = 0;
};

RecordEntryState EntryStateOf(const IsamFile& file);
void RestoreEntryState(IsamFile& file, const RecordEntryState& state);

struct SectionStep {
  enum class Kind : uint8_t { add, put, release } kind = Kind::put;
  int32_t number = 0;      // the section written
  uint32_t count = 0;      // bytes from the section's start: L, or 4 for a link
  size_t at = 0;           // where they are in the plan's bytes
  RecordEntryState before;  // the entry when the step began
  RecordEntryState taken;   // an add: the entry once its slot was taken
  const uint8_t* known = nullptr;  // a delete: the section's L bytes as the call read them
};

struct SectionPlan {
  std::vector<SectionStep> steps;  // in the order of the record calls
  std::vector<uint8_t> bytes;
  // The step after which the deleted sections are reached by no record: the
  // first section's put, or in a delete the first section's own.
  size_t unlinks = 0;
  uint64_t stampBefore = 0;  // the data file's stamp when the plan was made
};

// Writes the plan's steps in runs. False with the failure set when a write
// failed; `stepsWritten` is the number of steps, in their order, written
// whole.
bool WriteSectionRuns(IsamFile& file, const SectionPlan& plan, size_t& stepsWritten);

}  // namespace isam
