#pragma once
// The steps of one insertion, shared by the descent (key_insert.cpp) and the
// passing of items to a neighbour (key_insert_pass.cpp).
#include <array>
#include <cstdint>
#include <string_view>

#include "isam/btree/key_change_journal.h"
#include "isam/btree/key_tree.h"
#include "isam/pager/free_chain.h"

namespace isam {

// Where a page p of the descent sits: its number, the insert position R (the
// item belongs after item R), its position in the parent and the parent's
// number (0 for the root).
struct FullPage {
  int32_t page;
  int position;
  int positionInParent;
  int32_t parent;
};

// One level of the descent, noted on the way down for the way back up.
struct DescentLevel {
  FullPage at;
  int count;          // the page's items as the descent found them
  int32_t neighbour;  // the page PassToNeighbour turns to (0 for the root)
};

struct Insertion {
  IsamFile& file;
  int keyNumber;
  std::string_view key;
  int32_t dataReference;
  KeyChangeJournal journal;
  bool inserted = true;  // false when an equal entry exists
  bool passUp = false;   // `item` still has to be placed one level higher
  ItemBytes item{};      // the item travelling upwards
  std::array<DescentLevel, kMaxPathDepth> levels{};  // levels[0] is the root
  int depth = 0;
  PageReservation reservation{};  // the new pages the splits and a new root take
};

// The 62 items of a full page with the insert item after item R: 63 items.
void CombineWithInsertItem(const IndexPage& page, int position, const ItemBytes& item, ItemBytes* combined);

enum class PassResult { passed, declined, failed };

// Moves items between the full page and its neighbour (the right one when
// there is one) through the parent, so that the insert item finds room.
// Declines at the root and when the neighbour is full too.
PassResult PassToNeighbour(Insertion& insertion, const FullPage& full);

}  // namespace isam
