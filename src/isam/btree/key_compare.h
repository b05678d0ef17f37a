#pragma once
// The order of index entries and the binary search inside one page.
//
// Entries are (key, data reference). Keys compare byte by byte as unsigned
// values over the shorter length; when those bytes agree the shorter key is
// the smaller. Equal keys are equal entries unless the key allows duplicates:
// then the data references decide, as signed 32-bit numbers.
#include <cstdint>
#include <string_view>

#include "isam/format/index_page.h"

namespace isam {

// Longest key a search or change argument keeps; longer ones are cut.
constexpr size_t kMaxKeyArgument = 30;

// The first 30 characters of a key argument, in place: no copy is made.
std::string_view CutKey(std::string_view key);

// <0, 0 or >0 as entry A is smaller than, equal to or greater than entry B.
int CompareEntries(std::string_view keyA, int32_t referenceA, std::string_view keyB, int32_t referenceB,
                   bool allowDuplicates);

// The search pair (key, reference) against item `item` of the page.
int CompareKeys(std::string_view key, int32_t reference, const IndexPage& page, int item, bool allowDuplicates);

// Result of the binary search: `smaller` is the number of items smaller than
// the search pair (R); when `found`, item `match` (M) equals it and `smaller`
// is M - 1.
struct PageSearch {
  bool found = false;
  int match = 0;
  int smaller = 0;
};

// L := 1, R := count; M := (L + R) div 2; a result <= 0 moves R below M, a
// result >= 0 moves L above M; until R < L. L - R > 1 means item M matched.
PageSearch SearchPage(const IndexPage& page, std::string_view key, int32_t reference, bool allowDuplicates);

// The child followed from a search result: the leftmost child when no item
// is smaller, else the child of the last smaller item.
int32_t ChildAfter(const IndexPage& page, int smaller);

}  // namespace isam
