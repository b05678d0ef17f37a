#pragma once
// What the checker's walks saw, for the repair that mends what they found:
// the walks are the checker's own (checker.cpp, checker_tree.cpp), so a
// repair judges a database exactly as the check does.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "isam/check/checker_tree.h"
#include "isam/format/isam_file.h"

namespace isam {

using KeyEntry = std::pair<std::string, int32_t>;  // key string, data reference

// One key: the pages its tree and free chain hold, every entry its tree
// walk could read, and the findings of each part ("key K: " texts).
struct KeyState {
  int32_t pageLimit = 0;            // allocCount, cut to the index file
  std::vector<PagePlace> places;    // by page number 0..pageLimit
  std::vector<KeyEntry> entries;    // in walk order, repeats included
  std::vector<std::string> treeFindings;   // the tree, entryCount, allocCount
  std::vector<std::string> chainFindings;  // the free chain and page accounting
};
KeyState ReadKeyState(IsamFile& file, int keyNumber);

// The data file: the records its deleted-record chain holds (freeChain) as
// far as the chain can be followed, and the chain's findings. Section walks
// mark the sections of live records (tree). The records examined are
// 1..allocCount cut to the file, or with `wholeFile` every record the file
// holds: the repair keeps a live record that lies beyond a short allocCount.
enum class RecordRange { allocated, wholeFile };
struct DataState {
  int32_t recordLimit = 0;          // the last record examined
  std::vector<PagePlace> places;    // by record number 0..recordLimit
  std::vector<std::string> findings;
};
DataState ReadDataState(IsamFile& file, RecordRange range = RecordRange::allocated);

// Walks the section chain of the live record `record`, marking its sections
// in `state`; the bytes the chain holds, as far as it can be read, are
// appended to `bytes` when given. Returns the finding that ended the walk,
// empty when the chain keeps every rule.
std::string WalkRecordSections(IsamFile& file, int32_t record, DataState& state, std::vector<uint8_t>* bytes);

}  // namespace isam
