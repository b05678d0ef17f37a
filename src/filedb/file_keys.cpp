#include "filedb/file_keys.h"

namespace filedb {

const isam::KeySpec kFileKeyTable[10] = {{9, 0}, {11, 0}, {8, 1}, {10, 0}, {19, 1}, {8, 1}};

namespace {
constexpr size_t kKeyOneLength = 9;
constexpr size_t kKeyFiveLength = 19;
constexpr size_t kKeySixLength = 8;
}  // namespace

uint8_t PackCode(uint8_t character) {
  if (character >= 0x21 && character <= 0x5F) return static_cast<uint8_t>(character - 0x20);
  if (character >= 'a' && character <= 'z') return static_cast<uint8_t>(character - 0x40);
  return 0;
}

std::string PackKey(std::string_view text, size_t length) {
  std::string key(length, '\0');
  size_t bit = 0;  // next bit to fill, counted from the top of byte 0
  const size_t bits = length * 8;
  for (char character : text) {
    uint8_t code = PackCode(static_cast<uint8_t>(character));
    // A code that only partly fits gives its top bits to the last byte.
    for (int i = 5; i >= 0 && bit < bits; --i, ++bit)
      if (code & (1 << i)) key[bit / 8] = static_cast<char>(key[bit / 8] | (0x80 >> (bit % 8)));
    if (bit == bits) break;
  }
  return key;
}

std::string WordKey(uint16_t value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string LongKey(int32_t value) {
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
      return text.empty() ? std::string() : PackKey(text, kKeyFiveLength);
    }
    default: return {};
  }
}

std::string KeywordKey(std::string_view keyword) {
  if (keyword.empty()) return {};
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

}  // namespace filedb
