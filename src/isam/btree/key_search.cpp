#include "isam/btree/key_search.h"

#include "isam/btree/key_compare.h"
#include "isam/btree/key_path.h"
#include "isam/btree/key_tree.h"
#include "isam/calls/call_protocol.h"
#include "isam/format/status.h"

namespace isam {

namespace {

bool InKeyRange(int16_t code) { return code >= 10200 && code <= 10299; }

// A miss, or a 102xx code met on the way, is reported as the operation's own
// not-found code.
void ReportMissAs(int16_t code) {
  if (!IsamStatus.ok && (IsamStatus.code == kOk || InKeyRange(IsamStatus.code))) SetFailure(code);
}

}  // namespace

void IndexClear(IsamFile* file, int keyNumber) {
  EnterCall(file, KeyCallClass(kClassKeyRead, keyNumber));
  if (IsamStatus.ok) ClearPath(file->keys[keyNumber]);
  LeaveCall(file);
}

void IndexNext(IsamFile* file, int keyNumber, int32_t& dataReference, std::string& key) {
  EnterCall(file, KeyCallClass(kClassKeyRead, keyNumber));
  if (IsamStatus.ok) {
    KeyDescriptor& descriptor = file->keys[keyNumber];
    if (descriptor.pathDepth == 0) ClearPath(descriptor);
    std::string_view next = NextEntry(*file, keyNumber, dataReference, key);
    if (IsamStatus.ok) key.assign(next);
  }
  LeaveCall(file);
}

void IndexFind(IsamFile* file, int keyNumber, int32_t& dataReference, std::string_view key) {
  EnterCall(file, KeyCallClass(kClassKeyRead, keyNumber));
  if (IsamStatus.ok) {
    std::string_view searchKey = CutKey(key);
    dataReference = 0;
    SearchPath(*file, keyNumber, searchKey, dataReference);
    // With duplicates (key, 0) sorts before every stored entry of the key, so
    // the step to the next entry lands on its first duplicate.
    if (!IsamStatus.ok && IsamStatus.code == kOk && file->keys[keyNumber].allowDuplicates) {
      ResetStatus();
      std::string_view next = NextEntry(*file, keyNumber, dataReference, searchKey);
      if (IsamStatus.ok) IsamStatus.ok = next == searchKey;
    }
    ReportMissAs(kKeyNotFound);
  }
  LeaveCall(file);
}

// The caller's key is searched as its first 30 characters without being cut
// itself: an exact match leaves it as it was and fills in the reference only.
void IndexSearch(IsamFile* file, int keyNumber, int32_t& dataReference, std::string& key) {
  EnterCall(file, KeyCallClass(kClassKeyRead, keyNumber));
  if (IsamStatus.ok) {
    std::string_view searchKey = CutKey(key);
    dataReference = 0;
    SearchPath(*file, keyNumber, searchKey, dataReference);
    if (!IsamStatus.ok && IsamStatus.code == kOk) {
      ResetStatus();
      std::string_view next = NextEntry(*file, keyNumber, dataReference, searchKey);
      if (IsamStatus.ok) key.assign(next);
    }
    ReportMissAs(kNoKeyAtOrAfter);
  }
  LeaveCall(file);
}

}  // namespace isam
