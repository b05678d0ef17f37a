#pragma once
// The structural checker: walks an open database and returns what it finds
// wrong, one finding a text naming the key and page (or record). An empty
// list means the database is sound. It reads the trees through the page
// stack, so it sees the changes of an open database that are not yet
// written, and it changes nothing. IsamStatus is left as it was.
//
// What it tests, for every key:
//  - the tree sentences of key_tree.h: at most 62 items a page, at least 31
//    in every page but the root (which holds at least 1), items in entry
//    order within each page and within the range its place in the tree
//    allows, keys no longer than the key's length, leaves without children
//    and inner pages with all of them, every leaf at the same depth, no page
//    reached twice, entryCount = the items in the tree;
//  - the free chain: links in 1..allocCount, no page twice, none that is also
//    in the tree, length = freeCount;
//  - page accounting: every page 1..allocCount is in the tree or on the free
//    chain, and allocCount pages fit in the index file.
// For the data file: the deleted-record chain (links in 1..allocCount, no
// record twice, length = freeCount) and allocCount records fitting the file.
#include <string>
#include <vector>

#include "isam/format/isam_file.h"

namespace isam {

std::vector<std::string> CheckDatabase(IsamFile& file);

// The section chains of a data file of variable-length records, given the
// records that are live (their first sections, as the index refers to
// them): every chain keeps the chain rules of var_records.h, no section
// belongs to two records or is also deleted, and every record of the file
// is a section of a live record or deleted. Findings are appended.
void CheckSectionChains(IsamFile& file, const std::vector<int32_t>& liveRecords, std::vector<std::string>& findings);

}  // namespace isam
