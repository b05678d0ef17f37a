#pragma once
// File records for tests: a name, an area, keywords, the key 5 string and a
// tail, over non-zero filler so that a lost or moved byte shows.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "filedb/file_record.h"
#include "platform/counted_string.h"
#include "platform/little_endian.h"
#include "support/host_fixture.h"

namespace filedb_test {

struct RecordSpec {
  std::string name{};
  uint16_t area = 1;
  std::vector<std::string> keywords{};  // up to six, slot by slot ("" for an empty slot)
  std::string keyFive{};              // the string at offset 48
  uint16_t tailLength = 0;
  uint16_t flags = 0;
  uint32_t seed = 1;
};

inline filedb::FileRecord MakeRecord(const RecordSpec& spec) {
  filedb::FileRecord record;
  std::vector<uint8_t> filler = support::FillerBytes(record.bytes.size(), spec.seed);
  std::copy(filler.begin(), filler.end(), record.bytes.begin());
  filedb::SetFileName(record, spec.name);
  platform::WriteCountedString(record.bytes, filedb::kKeyFiveTextOffset, spec.keyFive, filedb::kKeyFiveTextMaxLength);
  platform::WriteU16(&record.bytes[filedb::kTailLengthOffset], spec.tailLength);
  platform::WriteU16(&record.bytes[filedb::kFlagWordOffset], spec.flags);
  filedb::SetAreaNumber(record, spec.area);
  for (int slot = 0; slot < filedb::kKeywordSlots; ++slot)
    filedb::SetKeyword(record, slot, slot < static_cast<int>(spec.keywords.size()) ? spec.keywords[slot] : "");
  return record;
}

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

}  // namespace filedb_test
