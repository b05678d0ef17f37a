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

// The step of the run first..last that writes section `number`.
const SectionStep* StepAt(const SectionPlan& plan, size_t first, size_t last, int32_t number) {
  for (size_t i = first; i < last; ++i)
    if (plan.steps[i].number == number) return &plan.steps[i];
  return nullptr;
}

// The bytes of section `number` as this call read them, or none.
const uint8_t* KnownSection(const ChainImage& chain, int32_t number) {
  for (size_t i = 0; i < chain.numbers.size(); ++i)
    if (chain.numbers[i] == number) return chain.Section(i);
  return nullptr;
}

// Whether steps first..last - 1 make one run over sections low..high: each
// writes another of them, every section but the highest is written whole or
// was read by this call (its bytes then fill what lies between a link and
// the next section), and the run's bytes, which reach the file lowest
// first, keep the calls' order where it matters: an added section or the
// first section lies above every step made before it, and a deleted
// section's link above the step that left it reached by no record (the
// first section's put, the first section's own delete). So a run cut short
// leaves the steps made before its cut, and beyond them only links in
// sections no record and no chain reaches.
bool MakeARun(const IsamFile& file, const SectionPlan& plan, const ChainImage& chain, size_t first, size_t last,
              int32_t low, int32_t high) {
  if (static_cast<size_t>(high - low) + 1 != last - first) return false;
  const uint32_t recordLength = static_cast<uint32_t>(file.keys[0].pageLength);
  for (int32_t number = low; number <= high; ++number) {
    const SectionStep* step = StepAt(plan, first, last, number);
    if (step == nullptr) return false;
    if (number < high && step->count < recordLength && KnownSection(chain, number) == nullptr) return false;
  }
  const size_t unlinks = plan.unlinks;
  for (size_t i = first; i < last; ++i) {
    const SectionStep& step = plan.steps[i];
    if (step.kind == SectionStep::Kind::release) {
      if (unlinks >= first && unlinks != i && plan.steps[unlinks].number > step.number) return false;
      continue;
    }
    for (size_t earlier = first; earlier < i; ++earlier)
      if (plan.steps[earlier].number > step.number) return false;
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

bool WriteSectionRuns(IsamFile& file, const SectionPlan& plan, const ChainImage& chain, size_t& stepsWritten) {
  const std::vector<SectionStep>& steps = plan.steps;
  const int64_t recordLength = file.keys[0].pageLength;
  std::vector<uint8_t> run;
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
      if (MakeARun(file, plan, chain, first, next + 1, lowest, highest)) {
        last = next + 1;
        low = lowest;
        high = highest;
      }
    }
    const int64_t start = low * recordLength;
    const uint32_t count = static_cast<uint32_t>((high - low) * recordLength) + StepAt(plan, first, last, high)->count;
    const uint8_t* bytes = plan.bytes.data() + steps[first].at;
    if (last > first + 1) {
      run.resize(count);
      for (int32_t number = low; number <= high; ++number) {
        const SectionStep& step = *StepAt(plan, first, last, number);
        uint8_t* section = run.data() + (number - low) * recordLength;
        if (step.count < recordLength && number < high)
          std::memcpy(section, KnownSection(chain, number), static_cast<size_t>(recordLength));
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
