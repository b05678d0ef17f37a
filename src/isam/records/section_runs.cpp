#include "isam/records/section_runs.h"

#include <algorithm>
#include <cstring>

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

// Whether steps first..last - 1 make one run over sections low..high, and
// then which step writes each of them (`bySection`, from low on): each step
// writes another of the sections, every section but the highest is written
// whole or its bytes are known (those between a link and the next section
// are written as they are), and the run's bytes, which reach the file lowest
// first, keep the calls' order where it matters: an added section or the
// first section lies above every step made before it, and a deleted
// section's link above the step that left it reached by no record (the
// first section's put, the first section's own delete). So a run cut short
// leaves the steps made before its cut, and beyond them only links in
// sections no record and no chain reaches.
bool MakeARun(const IsamFile& file, const SectionPlan& plan, size_t first, size_t last, int32_t low, int32_t high,
              std::vector<const SectionStep*>& bySection) {
  if (static_cast<size_t>(high - low) + 1 != last - first) return false;
  bySection.assign(last - first, nullptr);
  const uint32_t recordLength = static_cast<uint32_t>(file.keys[0].pageLength);
  const size_t unlinks = plan.unlinks;
  const bool unlinksInRun = unlinks >= first && unlinks < last;
  int32_t highestBefore = 0;
  for (size_t i = first; i < last; ++i) {
    const SectionStep& step = plan.steps[i];
    const SectionStep*& at = bySection[static_cast<size_t>(step.number - low)];
    if (at != nullptr) return false;
    at = &step;
    if (step.number < high && step.count < recordLength && step.known == nullptr) return false;
    if (step.kind == SectionStep::Kind::release) {
      if (unlinksInRun && unlinks != i && plan.steps[unlinks].number > step.number) return false;
    } else if (i > first && highestBefore > step.number) {
      return false;
    }
    highestBefore = std::max(highestBefore, step.number);
  }
  return true;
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
  const int64_t recordLength = file.keys[0].pageLength;
  std::vector<uint8_t> run;
  std::vector<const SectionStep*> bySection;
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
    // The longest run from this step on, in the calls' order.
    size_t last = first + 1;
    int32_t low = steps[first].number, high = low;
    int32_t lowest = low, highest = high;
    for (size_t next = first + 1; next < steps.size(); ++next) {
      if (steps[next].kind != SectionStep::Kind::put && !file.modified) break;
      lowest = std::min(lowest, steps[next].number);
      highest = std::max(highest, steps[next].number);
      if (static_cast<size_t>(highest - lowest) >= steps.size() - first) break;
      if (MakeARun(file, plan, first, next + 1, lowest, highest, bySection)) {
        last = next + 1;
        low = lowest;
        high = highest;
      }
    }
    const int64_t start = low * recordLength;
    const uint8_t* bytes = plan.bytes.data() + steps[first].at;
    uint32_t count = steps[first].count;
    if (last > first + 1) {
      MakeARun(file, plan, first, last, low, high, bySection);
      count = static_cast<uint32_t>((high - low) * recordLength) + bySection.back()->count;
      run.resize(count);
      for (int32_t number = low; number <= high; ++number) {
        const SectionStep& step = *bySection[static_cast<size_t>(number - low)];
        uint8_t* section = run.data() + (number - low) * recordLength;
        if (step.count < recordLength && number < high)
          std::memcpy(section, step.known, static_cast<size_t>(recordLength));
        std::memcpy(section, plan.bytes.data() + step.at, step.count);
      }
      bytes = run.data();
    }
    FileWriteAt(file.dataFile, start, count, bytes);
    if (IsamStatus.ok) {
      stepsWritten = last;
      continue;
    }
    // The steps done are those, in the calls' order, whose bytes all reached
    // the file; a later step's bytes that reached it changed the database.
    const int64_t reached = PartlyWritten(file.dataFile, start) ? file.dataFile.position : start;
    size_t failed = first;
    while (StepOffset(file, steps[failed]) + steps[failed].count <= reached) ++failed;
    bool laterReached = false;
    for (size_t later = failed + 1; later < last; ++later)
      laterReached = laterReached || StepOffset(file, steps[later]) < reached;
    stepsWritten = failed;
    if (laterReached) file.changedInCall = true;
    FailAt(file, steps[failed], true, reached > StepOffset(file, steps[failed]));
    return false;
  }
  return true;
}

}  // namespace isam
