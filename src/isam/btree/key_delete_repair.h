#pragma once
// The steps of one deletion, shared by the descent (key_delete.cpp) and the
// repair of an underfilled page (key_delete_repair.cpp).
#include <cstdint>
#include <string_view>

#include "isam/btree/key_change_journal.h"
#include "isam/btree/key_tree.h"

namespace isam {

struct Deletion {
  IsamFile& file;
  int keyNumber;
  std::string_view key;
  int32_t dataReference;
  KeyChangeJournal journal;
  bool found = true;       // false when no entry matches
  bool underflow = false;  // the page just handled holds fewer than 31 items
};

// Child c, at position i of parent p (0 = leftmost child), holds 30 items.
// Borrows from the neighbour (the right one when there is one) until both
// are within one item of each other, or merges the two when the neighbour
// holds just 31; a merge may leave the parent underfilled in turn.
void RepairUnderflow(Deletion& deletion, int32_t parent, int position, int32_t child);

}  // namespace isam
