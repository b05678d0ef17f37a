#include "isam/btree/key_path.h"

#include <algorithm>

#include "isam/btree/key_compare.h"
#include "isam/btree/key_tree.h"
#include "isam/format/status.h"

namespace isam {

namespace {

// Adds a level; a tree deeper than the path can hold is a damaged one.
bool PushLevel(KeyDescriptor& key, int32_t pageNumber, uint8_t index) {
  if (key.pathDepth >= kMaxPathDepth) {
    SetFailure(kTreeCorrupt);
    return false;
  }
  key.keyPath[key.pathDepth] = {pageNumber, index};
  ++key.pathDepth;
  return true;
}

KeyPathLevel& Deepest(KeyDescriptor& key) { return key.keyPath[key.pathDepth - 1]; }

// The entry a step starts from, kept apart from the page it came from, which
// the step may push out of its frame.
struct EntryCopy {
  bool present = false;
  uint8_t length = 0;
  char characters[kMaxKeyArgument] = {};
  int32_t reference = 0;

  EntryCopy() = default;
  EntryCopy(std::string_view key, int32_t entryReference) : present(true), reference(entryReference) {
    key = CutKey(key);
    length = static_cast<uint8_t>(key.size());
    std::copy(key.begin(), key.end(), characters);
  }
  std::string_view Key() const { return std::string_view(characters, length); }
};

}  // namespace

void ClearPath(KeyDescriptor& key) {
  key.pathDepth = 0;
  key.pathValid = 1;
}

void SearchPath(IsamFile& file, int keyNumber, std::string_view key, int32_t& dataReference) {
  KeyDescriptor& descriptor = file.keys[keyNumber];
  descriptor.pathValid = 0;
  descriptor.pathDepth = 0;
  int32_t pageNumber = descriptor.rootPage;
  bool found = false;
  while (pageNumber != 0 && !found) {
    if (!PushLevel(descriptor, pageNumber, 0)) return;
    IndexPage* page = FetchTreePage(file, keyNumber, pageNumber);
    if (page == nullptr) return;
    PageSearch search = SearchPage(*page, key, dataReference, descriptor.allowDuplicates != 0);
    int index = search.smaller;
    if (search.found) {
      dataReference = ItemDataReference(*page, search.match);
      index = search.match;
      found = true;
    } else {
      pageNumber = ChildAfter(*page, index);
    }
    Deepest(descriptor).index = static_cast<uint8_t>(index);
  }
  if (!found)
    while (descriptor.pathDepth > 0 && Deepest(descriptor).index == 0) --descriptor.pathDepth;
  descriptor.pathValid = 1;
  IsamStatus.ok = found;
}

std::string_view NextEntry(IsamFile& file, int keyNumber, int32_t& dataReference, std::string_view lastKey) {
  KeyDescriptor& descriptor = file.keys[keyNumber];
  EntryCopy from;
  if (!descriptor.pathValid) {
    SearchPath(file, keyNumber, lastKey, dataReference);
    if (IsamStatus.code != kOk) return {};
    ResetStatus();
    from = EntryCopy(lastKey, dataReference);
  }
  descriptor.pathValid = 0;

  IndexPage* page = nullptr;
  int32_t pageNumber = descriptor.rootPage;
  if (descriptor.pathDepth > 0) {
    page = FetchTreePage(file, keyNumber, Deepest(descriptor).page);
    if (page == nullptr) return {};
    int index = Deepest(descriptor).index;
    if (index < 1 || index > ItemCount(*page)) {
      SetFailure(kTreeCorrupt);
      return {};
    }
    if (!from.present) from = EntryCopy(ItemKey(*page, index), ItemDataReference(*page, index));
    pageNumber = ItemChild(*page, index);
  }
  while (pageNumber != 0) {
    if (!PushLevel(descriptor, pageNumber, 0)) return {};
    page = FetchTreePage(file, keyNumber, pageNumber);
    if (page == nullptr) return {};
    pageNumber = LeftmostChild(*page);
  }

  std::string_view key;
  if (descriptor.pathDepth > 0) {
    while (descriptor.pathDepth > 1 && Deepest(descriptor).index >= ItemCount(*page)) {
      --descriptor.pathDepth;
      page = FetchTreePage(file, keyNumber, Deepest(descriptor).page);
      if (page == nullptr) return {};
    }
    KeyPathLevel& level = Deepest(descriptor);
    if (level.index < ItemCount(*page)) {
      ++level.index;
      key = ItemKey(*page, level.index);
      int32_t reference = ItemDataReference(*page, level.index);
      if (from.present &&
          CompareEntries(key, reference, from.Key(), from.reference, descriptor.allowDuplicates != 0) <= 0) {
        SetFailure(kTreeCorrupt);
        return {};
      }
      dataReference = reference;
    } else {
      descriptor.pathDepth = 0;
    }
  }
  descriptor.pathValid = 1;
  if (descriptor.pathDepth == 0) SetFailure(kNoNextKey);
  return key;
}

}  // namespace isam
