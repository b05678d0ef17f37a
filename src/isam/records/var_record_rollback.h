#pragma once
// Rolling back a variable-length record operation in journal mode. A put or a
// delete is made of several record operations (adds, a put, deletes), each
// journaled and played back on its own when it fails. So that a put or a
// delete that fails part-way leaves the record and the chain of deleted
// records as they were, the steps already made are rolled back, last first, by
// their inverse record operations: an added section is deleted again (given
// back when it was appended), an overwritten first section put back, a
// deleted section added again with its old bytes. Each inverse is one
// journaled change of its own, and in this order every link points at a
// record in use at every moment, so a run that ends half way through a
// rollback leaves sections that no record uses, never a record linked to a
// deleted one.
#include <cstdint>
#include <vector>

#include "isam/format/isam_file.h"

namespace isam {

struct SectionRollback {
  enum class Kind : uint8_t { kAdded, kAppended, kOverwritten, kDeleted };
  struct Step {
    Kind kind;
    int32_t number;
    std::vector<uint8_t> bytes;  // the old bytes of an overwritten or deleted section
  };
  IsamFile& file;
  std::vector<Step> steps;  // empty outside journal mode
  bool changed = false;     // a step succeeded: the record operation has changed sections
};

// Whether the operation's steps are kept: in journal mode. Reserves room for
// `steps` notes first; false with 10040 when there is no memory for them.
bool StartSectionRollback(SectionRollback& rollback, uint32_t steps);

// Notes, after a RecordAdd that returned `number`: reused or appended, told
// by the allocCount before the add. A failed add that was played back took
// no effect and is not noted; one that failed after its change was complete
// is.
void NoteAddedSection(SectionRollback& rollback, int32_t number, int32_t allocCountBefore);
// Notes a section about to be overwritten or deleted, with its bytes now;
// false with 10040 when there is no memory for them.
bool NoteOldSection(SectionRollback& rollback, SectionRollback::Kind kind, int32_t number, const uint8_t* bytes);
// The failed step took effect: a record operation that did not report its
// own playback (the rolled-back code) nor a failed playback.
bool StepTookEffect(int16_t rolledBackCode);

// After a failure: rolls back the noted steps, last first. The failure's code
// stands when every inverse succeeds; otherwise 10180.
void RollBackSections(SectionRollback& rollback);

}  // namespace isam
