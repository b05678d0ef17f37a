/*
 * Turns the fields of a file record into the strings of its index entries. Text is packed into
 * 6-bit codes, and numbers are written high byte first so that byte order is number order. FileKey
 * and KeywordKey build single strings from these, and RecordEntriesOf gathers them into the full
 * set that adding, changing and deleting a record work from.
 */
#include "filedb/file_keys.h"

namespace filedb {

const isam::KeySpec kFileKeyTable[10] = {{9, 0}, {11, 0}, {8, 1}, {10, 0}, {19, 1}, {8, 1}};

namespace {
constexpr size_t kKeyOneLength = 9;
constexpr size_t kKeyFiveLength = 19;
constexpr size_t kKeySixLength = 8;
}  // namespace

// A lower-case letter gets its capital's code: 'a' is 0x61 - 0x40 = 0x21, as 'A' is 0x41 - 0x20. A
// space gives 0, the same as the padding, so trailing spaces do not change a key.
uint8_t PackCode(uint8_t character) {
  if (character >= 0x21 && character <= 0x5F) return static_cast<uint8_t>(character - 0x20);
  if (character >= 'a' && character <= 'z') return static_cast<uint8_t>(character - 0x40);
  return 0;
}

std::string PackKey(std::string_view text, size_t length) {
  std::string key(length, '\0');
  // Four 6-bit codes fill three bytes exactly: the text is packed four
  // characters at a time. A group that only partly fits gives its top bits
  // to the last bytes.
  size_t next = 0;  // the next character of the text
  // Example: "AB" has the codes 0x21 and 0x22, which make the group 0x862000 and the bytes 86 20
  // 00.
  for (size_t byte = 0; byte < length && next < text.size(); byte += 3) {
    uint32_t group = 0;
    for (int i = 0; i < 4; ++i, ++next)
      group = group << 6 | (next < text.size() ? PackCode(static_cast<uint8_t>(text[next])) : 0u);
    for (size_t i = 0; i < 3 && byte + i < length; ++i) key[byte + i] = static_cast<char>(group >> (16 - 8 * i));
  }
  return key;
}

std::string WordKey(uint16_t value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string LongKey(int32_t value) {
  // Flipping the sign bit puts negative values first in byte order: -1 becomes 7F FF FF FF and 0
  // becomes 80 00 00 00.
  uint32_t bits = static_cast<uint32_t>(value) ^ 0x80000000u;
  return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
          static_cast<char>(bits)};
}

std::string FileKey(const FileRecord& record, int keyNumber) {
  switch (keyNumber) {
    case 1: return PackKey(FileName(record), kKeyOneLength);
    case 2: return WordKey(AreaNumber(record)) + FileKey(record, 1);
    case 3: return WordKey(AreaNumber(record)) + WordKey(KeyThreeWord(record)) + LongKey(KeyThreeLong(record));
    case 4: return ((FlagWord(record) & kKeyFourFlag) ? "1" : "0") + FileKey(record, 1);
    case 5: {
      std::string text = KeyFiveText(record);
      // Tested before packing, because PackKey makes 19 zero bytes of an empty text, and that
      // would count as an entry.
      return text.empty() ? std::string() : PackKey(text, kKeyFiveLength);
    }
    default: return {};
  }
}

std::string KeywordKey(std::string_view keyword) {
  if (keyword.empty()) return {};
  // Ten codes take 60 of the 64 bits; an eleventh character would leak its top bits into the last
  // four.
  return PackKey(keyword.substr(0, kKeywordMaxLength), kKeySixLength);
}

KeywordKeys KeywordKeysOf(const FileRecord& record) {
  KeywordKeys set;
  for (int slot = 0; slot < kKeywordSlots; ++slot) {
    std::string key = KeywordKey(Keyword(record, slot));
    if (!key.empty() && !set.Has(key)) set.keys[set.count++] = std::move(key);
  }
  return set;
}

// At most 5 + 6 = 11 entries, exactly the size of the array.
RecordEntries RecordEntriesOf(const FileRecord& record) {
  RecordEntries entries;
  for (int keyNumber = 1; keyNumber < kKeywordKey; ++keyNumber) {
    std::string key = FileKey(record, keyNumber);
    if (!key.empty()) entries.entries[entries.count++] = {keyNumber, std::move(key)};
  }
  KeywordKeys keywords = KeywordKeysOf(record);
  for (int i = 0; i < keywords.count; ++i) entries.entries[entries.count++] = {kKeywordKey, keywords.keys[i]};
  return entries;
}

}  // namespace filedb
