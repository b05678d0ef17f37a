#pragma once
// Pieces shared by the B-tree operations of a key: whole items as values,
// moving runs of items inside and between pages, and fetching a tree page
// with the checks that keep a damaged index from leading the code astray.
//
// Shape of every key's tree (the checker tests these same sentences):
//  (1) every page holds at most 62 items; every page but the root at least 31;
//  (2) the items of a page ascend in entry order (key_compare.h), and every
//      entry of the subtree left of item i sorts before item i, every entry of
//      its child after it;
//  (3) a page is a leaf exactly when its leftmost child is 0, and then every
//      item's child is 0; all leaves lie at the same depth, at most 8;
//  (4) the key header's entryCount is the number of items in the tree;
//  (5) every page 1..allocCount is in the tree or on the key's free chain,
//      and in exactly one place.
#include <array>
#include <cstdint>
#include <string_view>

#include "isam/format/index_page.h"
#include "isam/format/isam_file.h"
#include "isam/format/status.h"

namespace isam {

// A damaged tree (a count above 62, a page number outside the key's pages, a
// descent deeper than the path can hold) is reported as a corrupt index.
constexpr int16_t kTreeCorrupt = kChainCorrupt;

// One item as it sits in a page in memory: data reference, child, key field.
using ItemBytes = std::array<uint8_t, kItemStride>;

ItemBytes ReadItem(const IndexPage& page, int item);
void WriteItem(IndexPage& page, int item, const ItemBytes& bytes);
ItemBytes MakeItem(int32_t dataReference, int32_t child, std::string_view key);
int32_t ItemBytesChild(const ItemBytes& bytes);
void SetItemBytesChild(ItemBytes& bytes, int32_t child);

// Writes `count` items starting at `items` into the page from item `first` on.
void WriteItems(IndexPage& page, int first, const ItemBytes* items, int count);
// Copies `count` items of the page from item `first` on into `items`.
void ReadItems(const IndexPage& page, int first, int count, ItemBytes* items);

// Inserts an item at position `item` (1..count + 1) of a page with room.
void InsertItem(IndexPage& page, int item, const ItemBytes& bytes);
// Removes item `item`, moving the ones after it down.
void RemoveItem(IndexPage& page, int item);

// FetchPage for a page of the key's tree: the number must lie in
// 1..allocCount and the page may hold at most 62 items, else 10170.
IndexPage* FetchTreePage(IsamFile& file, int keyNumber, int32_t pageNumber);
// The item count of such a page without fetching it, the page stack left as
// it is; the page number is checked alike. False (with the status) on failure.
bool PeekTreeItemCount(IsamFile& file, int keyNumber, int32_t pageNumber, int& count);

// The key number as the low byte of a call class: 0 (refused by EnterCall)
// for a number that does not fit.
uint16_t KeyCallClass(uint16_t callClass, int keyNumber);

}  // namespace isam
