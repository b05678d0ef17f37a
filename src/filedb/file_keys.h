#pragma once
// The six keys of ALLFILES and the encoders that build their strings. The
// host's programs find records through the same index, so every string is
// built exactly as theirs, byte for byte; the engine compares key strings
// byte by byte, a shorter one before a longer one it begins.
//
// KEY | LENGTH | DUPLICATES | STRING
// ----+--------+------------+------------------------------------------------
//   1 |      9 | no         | PackKey(file name, 9)
//   2 |     11 | no         | WordKey(area) + key 1
//   3 |      8 | yes        | WordKey(area) + WordKey(word 36) + LongKey(long 38)
//   4 |     10 | no         | '1' when flag bit 3 is set, else '0'; then key 1
//   5 |     19 | yes        | PackKey(string 48, 19); none when the string is empty
//   6 |      8 | yes        | PackKey(keyword, 8) for each keyword that is not empty
//
// An empty key string means "no entry": it is never added or deleted.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "filedb/file_record.h"
#include "isam/engine.h"

namespace filedb {

constexpr int kFileKeyCount = 6;
constexpr int kKeywordKey = 6;
// (key length, duplicates allowed) of keys 1..6, as ALLFILES is created.
extern const isam::KeySpec kFileKeyTable[10];

// The 6-bit code PackKey gives one character: c - 0x20 for 0x21..0x5F, the
// upper-case letter's code for a..z, 0 for everything else.
uint8_t PackCode(uint8_t character);
// The codes of `text`, first character first, as a bit stream filling exactly
// `length` bytes from the top bit; the rest of the text is dropped, unused
// bits are 0.
std::string PackKey(std::string_view text, size_t length);
std::string WordKey(uint16_t value);  // high byte first
std::string LongKey(int32_t value);   // top bit inverted, most significant byte first

// The string of key 1..5 for a record (empty: no entry).
std::string FileKey(const FileRecord& record, int keyNumber);
// The key 6 string of one keyword (empty for an empty keyword).
std::string KeywordKey(std::string_view keyword);

// The distinct key 6 strings of a record, in slot order. The index holds one
// entry per distinct string (the same string and reference are stored once),
// so two slots that give the same key stand for one entry.
struct KeywordKeys {
  std::array<std::string, kKeywordSlots> keys;
  int count = 0;

  bool Has(const std::string& key) const {
    return std::find(keys.begin(), keys.begin() + count, key) != keys.begin() + count;
  }
};
KeywordKeys KeywordKeysOf(const FileRecord& record);

// One index entry of a record: a key number and its string.
struct KeyEntry {
  int keyNumber = 0;
  std::string key;
};

// Every index entry a record has, in key order: keys 1 to 5 where their
// string is not empty, then the distinct key 6 strings.
struct RecordEntries {
  std::array<KeyEntry, kFileKeyCount - 1 + kKeywordSlots> entries;
  int count = 0;

  bool Has(const KeyEntry& entry) const {
    return std::any_of(entries.begin(), entries.begin() + count, [&](const KeyEntry& own) {
      return own.keyNumber == entry.keyNumber && own.key == entry.key;
    });
  }
};
RecordEntries RecordEntriesOf(const FileRecord& record);

}  // namespace filedb
