#include "isam/records/section_runs.h"

#include "isam/calls/call_protocol.h"
#include "isam/format/engine_file.h"
#include "isam/format/status.h"

namespace isam {

namespace {

int64_t StepOffset(const IsamFile& file, const SectionStep& step) {
  return static_cast<int64_t>(step.number) * file.keys[0].pageLength;
}

// The state the record calls leave when step `failed` fails: an add gives its
// slot back, keeping what taking it marked; a delete has marked the header;
// the first section's put changes nothing of the entry. `partly`: some of
// the step's bytes reached the file. A failure before the step began (the
// modification flag) leaves the entry as it was.
void FailAt(IsamFile& file, const SectionStep& failed, bool began, bool partly) {
  RecordEntryState state = failed.before;
  if (began && failed.kind == SectionStep::Kind::add) {
    state.headerDirty = failed.taken.headerDirty;
    state.reusedFreePage = failed.taken.reusedFreePage;
    if (partly && failed.before.freeHead == failed.number) file.changedInCall = true;
  } else if (began && failed.kind == SectionStep::Kind::release) {
    state.headerDirty = 1;
    if (partly) file.changedInCall = true;
  }
  RestoreEntryState(file, state);
  NoteFailedChange(file);
}

}  // namespace

RecordEntryState EntryStateOf(const IsamFile& file) {
  const KeyDescriptor& entry = file.keys[0];
  return {entry.freeHead, entry.freeCount, entry.allocCount, entry.headerDirty, entry.reusedFreePage};
}

void RestoreEntryState(IsamFile& file, const RecordEntryState& state) {
  KeyDescriptor& entry = file.keys[0];
  entry.freeHead = state.freeHead;
  entry.freeCount = state.freeCount;
  entry.allocCount = state.allocCount;
  entry.headerDirty = state.headerDirty;
  entry.reusedFreePage = state.reusedFreePage;
}

bool WriteSectionRuns(IsamFile& file, const SectionPlan& plan, size_t& stepsWritten) {
  const std::vector<SectionStep>& steps = plan.steps;
  for (stepsWritten = 0; stepsWritten < steps.size();) {
    const size_t first = stepsWritten;
    // An add or a delete starts as its record call does: the modification
    // flag on disk before the database's first change.
    if (steps[first].kind != SectionStep::Kind::put) {
      MarkModified(file);
      if (!IsamStatus.ok) {
        FailAt(file, steps[first], false, false);
        return false;
      }
    }
    const int64_t start = StepOffset(file, steps[first]);
    int64_t end = start + steps[first].count;
    size_t last = first + 1;
    while (last < steps.size() && StepOffset(file, steps[last]) == end &&
           (steps[last].kind == SectionStep::Kind::put || file.modified))
      end += steps[last++].count;
    // The plan's bytes lie in step order, so a run's bytes lie together.
    FileWriteAt(file.dataFile, start, static_cast<uint32_t>(end - start), plan.bytes.data() + steps[first].at);
    if (IsamStatus.ok) {
      stepsWritten = last;
      continue;
    }
    const int64_t reached = PartlyWritten(file.dataFile, start) ? file.dataFile.position : start;
    size_t failed = first;
    while (StepOffset(file, steps[failed]) + steps[failed].count <= reached) ++failed;
    stepsWritten = failed;
    FailAt(file, steps[failed], true, reached > StepOffset(file, steps[failed]));
    return false;
  }
  return true;
}

}  // namespace isam
