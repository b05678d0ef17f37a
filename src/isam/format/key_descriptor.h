#pragma once
// The in-memory record of one key of an open database, and of its data file
// (entry 0). It carries the key's header, the master copy while the file is
// open, and the key's current position.
//
// Key header in slot 0 of the index file (26 bytes at slotOffset of the key;
// little-endian, long = signed 32 bits):
//
// OFFSET | SIZE | DESCRIPTION
// -------+------+-----------------------------------------------------------
//      0 |    4 | freeHead: first page of the key's free chain, -1 = empty
//      4 |    4 | freeCount: pages in the free chain
//      8 |    4 | allocCount: highest page number ever allocated
//     12 |    4 | pageLength: 62 * (keyLength + 9) + 6
//     16 |    4 | rootPage: 0 = empty tree
//     20 |    1 | allowDuplicates: 1 = several entries may share a key string
//     21 |    1 | not significant (written as 0, never read)
//     22 |    4 | entryCount: entries (key, data reference) in the tree
//
// The key length is not stored: it is derived from pageLength at open.
#include <array>
#include <cstdint>

namespace isam {

constexpr int kMaxKeys = 10;
constexpr int kMinKeyLength = 1;
constexpr int kMaxKeyLength = 30;
constexpr int kMaxPathDepth = 8;  // tree levels the position path can hold
constexpr uint32_t kKeyHeaderSize = 26;

constexpr int32_t PageLengthFor(int keyLength) { return 62 * (keyLength + 9) + 6; }

// One level of a key's current position: a page and an item index in it
// (0 = before item 1, in the leftmost child's subtree).
struct KeyPathLevel {
  int32_t page = 0;
  uint8_t index = 0;
};

struct KeyDescriptor {
  int32_t entryCount = 0;
  int32_t freeHead = -1;
  int32_t freeCount = 0;
  int32_t allocCount = 0;
  int32_t pageLength = 0;  // record length for entry 0
  int32_t rootPage = 0;
  uint8_t allowDuplicates = 0;
  uint8_t headerDirty = 0;
  uint8_t headerWritten = 0;
  uint8_t reusedFreePage = 0;
  uint8_t pathValid = 0;
  uint8_t keyLength = 0;
  int32_t slotOffset = 0;
  // keyPath[0] is level 1 (the root) ... keyPath[pathDepth - 1] the current
  // page; pathDepth 0 = no current position.
  std::array<KeyPathLevel, kMaxPathDepth> keyPath{};
  uint8_t pathDepth = 0;
};

}  // namespace isam
