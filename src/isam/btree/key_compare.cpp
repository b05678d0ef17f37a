#include "isam/btree/key_compare.h"

#include <algorithm>
#include <cstring>

namespace isam {

std::string_view CutKey(std::string_view key) { return key.substr(0, kMaxKeyArgument); }

int CompareEntries(std::string_view keyA, int32_t referenceA, std::string_view keyB, int32_t referenceB,
                   bool allowDuplicates) {
  size_t common = std::min(keyA.size(), keyB.size());
  // memcmp compares as unsigned char, which is the byte order wanted here.
  int bytes = common == 0 ? 0 : std::memcmp(keyA.data(), keyB.data(), common);
  if (bytes != 0) return bytes;
  if (keyA.size() != keyB.size()) return keyA.size() < keyB.size() ? -1 : 1;
  if (!allowDuplicates || referenceA == referenceB) return 0;
  return referenceA < referenceB ? -1 : 1;
}

int CompareKeys(std::string_view key, int32_t reference, const IndexPage& page, int item, bool allowDuplicates) {
  return CompareEntries(key, reference, ItemKey(page, item), ItemDataReference(page, item), allowDuplicates);
}

PageSearch SearchPage(const IndexPage& page, std::string_view key, int32_t reference, bool allowDuplicates) {
  int low = 1;
  int high = std::min<int>(ItemCount(page), kMaxItems);
  int middle = 0;
  while (low <= high) {
    middle = (low + high) / 2;
    int result = CompareKeys(key, reference, page, middle, allowDuplicates);
    if (result <= 0) high = middle - 1;
    if (result >= 0) low = middle + 1;
  }
  PageSearch search;
  search.found = low - high > 1;
  search.match = search.found ? middle : 0;
  search.smaller = high;
  return search;
}

int32_t ChildAfter(const IndexPage& page, int smaller) {
  return smaller == 0 ? LeftmostChild(page) : ItemChild(page, smaller);
}

}  // namespace isam
