/*
 * Turns the raw bytes of a database into lines of text, so that two states can be compared line by
 * line. The data file comes first: its header, then the chain of deleted records, whose members
 * are left out when the records are listed. For the index, the page lengths of all keys are
 * gathered before any page is read, because their sum is the distance between one page number and
 * the next. Each key then gives its header, its free chain and its tree, and the chain and tree
 * walks stop at the first slot that makes no sense.
 */
#include "database_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/little_endian.h"
#include "support/temp_dir.h"

namespace isam_test {

namespace {

// Reads outside the data give INT32_MIN or 0xFFFF instead of failing. Callers rely on these values
// falling outside their own limits: a link of INT32_MIN is below 1 and so ends a chain as damaged.
struct Bytes {
  std::vector<uint8_t> data;
  bool Has(int64_t offset, int64_t count) const {
    return offset >= 0 && count >= 0 && offset + count <= static_cast<int64_t>(data.size());
  }
  int32_t Long(int64_t offset) const { return Has(offset, 4) ? platform::ReadI32(&data[offset]) : INT32_MIN; }
  uint16_t Word(int64_t offset) const { return Has(offset, 2) ? platform::ReadU16(&data[offset]) : 0xFFFF; }
};

// Does no range check, so the caller must have asked Has first. NUL bytes are kept, as the string
// is built from a range.
std::string Text(const std::vector<uint8_t>& data, int64_t offset, int64_t count) {
  return std::string(data.begin() + offset, data.begin() + offset + count);
}

// Follows a chain of free slots from `head`; the slot's link sits at linkOffset(n).
template <typename LinkOffset>
void AddChain(DatabaseImage& image, const std::string& name, const Bytes& file, int32_t head, int32_t limit,
              LinkOffset linkOffset, std::set<int32_t>& members) {
  std::string chain = name + " chain:";
  for (int32_t slot = head; slot != -1;) {
    // The range is tested before the insert, so only valid numbers enter `members`. A failed
    // insert means the slot was met before, which stops a chain that runs in a circle.
    if (slot < 1 || slot > limit || !members.insert(slot).second) {
      image.push_back(chain + " damaged at " + std::to_string(slot));
      return;
    }
    chain += " " + std::to_string(slot);
    slot = file.Long(linkOffset(slot));
  }
  image.push_back(chain);
}

// `offset` is the sum of the page lengths of the keys before this one. With lengths 9 and 11, key
// 2 has offset 1122, and its page n starts at n * slotSize + 1122.
struct KeyLayout {
  int number;
  int32_t offset;  // slotOffset
  int32_t pageLength;
  int keyLength;
};

void AddTree(DatabaseImage& image, const Bytes& index, int32_t slotSize, const KeyLayout& key, int32_t root,
             int32_t allocCount) {
  std::string name = "key " + std::to_string(key.number);
  std::vector<int32_t> pending;
  if (root != 0) pending.push_back(root);
  std::set<int32_t> seen;
  uint32_t itemSize = static_cast<uint32_t>(key.keyLength) + 9;
  // The pages wait in a queue, so the lines run level by level from the root, left to right. A
  // page number of 0 means no child and is not queued.
  while (!pending.empty()) {
    int32_t page = pending.front();
    pending.erase(pending.begin());
    int64_t at = static_cast<int64_t>(page) * slotSize + key.offset;
    if (page < 1 || page > allocCount || !seen.insert(page).second || !index.Has(at, 6)) {
      image.push_back(name + " page " + std::to_string(page) + " damaged");
      return;
    }
    int count = index.Word(at);
    int32_t leftmost = index.Long(at + 2);
    if (count > 62 || !index.Has(at + 6, static_cast<int64_t>(count) * itemSize)) {
      image.push_back(name + " page " + std::to_string(page) + " count " + std::to_string(count) + " damaged");
      return;
    }
    std::string line = name + " page " + std::to_string(page) + ": " + std::to_string(count) + " items, leftmost " +
                       std::to_string(leftmost);
    if (leftmost != 0) pending.push_back(leftmost);
    for (int item = 0; item < count; ++item) {
      int64_t itemAt = at + 6 + static_cast<int64_t>(item) * itemSize;
      // Limits the length byte to the key length, since a larger one would make Text read beyond
      // the item that Has covered.
      int length = std::min<int>(index.data[itemAt + 8], key.keyLength);
      int32_t child = index.Long(itemAt + 4);
      line += " | " + Text(index.data, itemAt + 9, length) + " ref " + std::to_string(index.Long(itemAt)) + " child " +
              std::to_string(child);
      if (child != 0) pending.push_back(child);
    }
    image.push_back(line);
  }
}

}  // namespace

DatabaseImage ReadDatabaseImage(const std::string& base) {
  DatabaseImage image;
  Bytes data{support::ReadFileBytes(base + ".DAT")};
  if (!data.Has(0, 21)) return {"data file header missing"};
  int32_t freeHead = data.Long(0), freeCount = data.Long(4), allocCount = data.Long(8), recordLength = data.Long(12);
  int keyCount = data.data[16];
  image.push_back("data header: head " + std::to_string(freeHead) + " free " + std::to_string(freeCount) + " alloc " +
                  std::to_string(allocCount) + " length " + std::to_string(recordLength) + " keys " +
                  std::to_string(keyCount) + " flag " + std::to_string(data.data[20]));
  if (recordLength < 21 || keyCount > 10 || allocCount < 0) return image;
  std::set<int32_t> deleted;
  auto recordAt = [&](int32_t record) { return static_cast<int64_t>(record) * recordLength; };
  AddChain(image, "record", data, freeHead, allocCount, recordAt, deleted);
  for (int32_t record = 1; record <= allocCount; ++record) {
    if (deleted.count(record)) continue;
    if (!data.Has(recordAt(record), recordLength)) {
      image.push_back("record " + std::to_string(record) + " missing");
      // Later records lie further on still, so one line is enough.
      break;
    }
    image.push_back("record " + std::to_string(record) + ": " + Text(data.data, recordAt(record), recordLength));
  }
  if (keyCount == 0) return image;

  Bytes index{support::ReadFileBytes(base + ".IX")};
  std::vector<KeyLayout> keys;
  int32_t slotSize = 0;
  for (int key = 1; key <= keyCount; ++key) {
    int32_t pageLength = index.Long(slotSize + 12);
    // The limits are the pages of key lengths 1 and 30: 62 * 10 + 6 = 626 and 62 * 39 + 6 = 2424.
    // A header beyond the end of the file reads as INT32_MIN and is caught here too.
    if (pageLength < 62 * 10 + 6 || pageLength > 62 * 39 + 6 || (pageLength - 6) % 62 != 0) {
      image.push_back("key " + std::to_string(key) + " header damaged");
      return image;
    }
    keys.push_back({key, slotSize, pageLength, (pageLength - 6) / 62 - 9});
    slotSize += pageLength;
  }
  for (const KeyLayout& key : keys) {
    int32_t at = key.offset;
    int32_t keyFree = index.Long(at), keyFreeCount = index.Long(at + 4), keyAlloc = index.Long(at + 8);
    int32_t root = index.Long(at + 16), entries = index.Long(at + 22);
    image.push_back("key " + std::to_string(key.number) + " header: head " + std::to_string(keyFree) + " free " +
                    std::to_string(keyFreeCount) + " alloc " + std::to_string(keyAlloc) + " root " +
                    std::to_string(root) + " duplicates " + std::to_string(index.data[at + 20]) + " entries " +
                    std::to_string(entries));
    std::set<int32_t> free;
    AddChain(image, "key " + std::to_string(key.number) + " page", index, keyFree, keyAlloc,
             [&](int32_t page) { return static_cast<int64_t>(page) * slotSize + key.offset; }, free);
    AddTree(image, index, slotSize, key, root, keyAlloc);
  }
  return image;
}

void ExpectSameImage(const DatabaseImage& expected, const DatabaseImage& actual, const std::string& context) {
  size_t line = 0;
  while (line < expected.size() && line < actual.size() && expected[line] == actual[line]) ++line;
  // Both ends reached means equal; if only one list has ended, the other's next line is reported
  // against "(nothing)".
  if (line == expected.size() && line == actual.size()) return;
  ADD_FAILURE() << context << ": line " << line << " differs\n  expected: "
                << (line < expected.size() ? expected[line] : "(nothing)")
                << "\n  actual:   " << (line < actual.size() ? actual[line] : "(nothing)");
}

}  // namespace isam_test
