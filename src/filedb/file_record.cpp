/*
 * Reads and writes the named fields of a file record in place in its byte array, so the bytes
 * between them survive a load, change and store. DecodeStoredRecord fills the array and
 * StoredLength tells how much of it to write back. The setters do not touch the index, so whoever
 * changes a key field must also bring the record's entries into step.
 */
#include "filedb/file_record.h"

#include <algorithm>

#include "platform/counted_string.h"
#include "platform/little_endian.h"

namespace filedb {

namespace {
// The slot must be 0 to 5: slot 5 starts at 145 + 5 * 11 = 200 and ends just before byte 211.
size_t KeywordFieldOffset(int slot) { return kKeywordOffset + static_cast<size_t>(slot) * kKeywordFieldSize; }
}  // namespace

bool DecodeStoredRecord(const uint8_t* stored, size_t length, FileRecord& record) {
  // Cleared first, so that a short input is followed by zeros and not by bytes of an earlier
  // record.
  record = FileRecord{};
  std::copy_n(stored, std::min(length, kMaxFileRecordSize), record.bytes.begin());
  // The record has been filled even when this is false. With a tail length of 100 only an input of
  // 391 bytes passes; one of 2340 bytes fails whatever its tail length says.
  return length >= kFixedPartSize && TailLength(record) <= kMaxTailLength && length == StoredLength(record);
}

std::string FileName(const FileRecord& record) {
  return platform::ReadCountedString(record.bytes, kFileNameOffset, kFileNameMaxLength);
}

void SetFileName(FileRecord& record, std::string_view name) {
  platform::WriteCountedString(record.bytes, kFileNameOffset, name, kFileNameMaxLength);
}

uint16_t AreaNumber(const FileRecord& record) { return platform::ReadU16(&record.bytes[kAreaNumberOffset]); }

void SetAreaNumber(FileRecord& record, uint16_t area) { platform::WriteU16(&record.bytes[kAreaNumberOffset], area); }

uint16_t TailLength(const FileRecord& record) { return platform::ReadU16(&record.bytes[kTailLengthOffset]); }

size_t StoredLength(const FileRecord& record) { return kFixedPartSize + TailLength(record); }

uint16_t FlagWord(const FileRecord& record) { return platform::ReadU16(&record.bytes[kFlagWordOffset]); }

uint16_t KeyThreeWord(const FileRecord& record) { return platform::ReadU16(&record.bytes[kKeyThreeWordOffset]); }

int32_t KeyThreeLong(const FileRecord& record) { return platform::ReadI32(&record.bytes[kKeyThreeLongOffset]); }

std::string KeyFiveText(const FileRecord& record) {
  return platform::ReadCountedString(record.bytes, kKeyFiveTextOffset, kKeyFiveTextMaxLength);
}

std::string Keyword(const FileRecord& record, int slot) {
  return platform::ReadCountedString(record.bytes, KeywordFieldOffset(slot), kKeywordMaxLength);
}

void SetKeyword(FileRecord& record, int slot, std::string_view keyword) {
  platform::WriteCountedString(record.bytes, KeywordFieldOffset(slot), keyword, kKeywordMaxLength);
}

void SetFlagWord(FileRecord& record, uint16_t flags) { platform::WriteU16(&record.bytes[kFlagWordOffset], flags); }

void SetKeyThreeParts(FileRecord& record, uint16_t word, int32_t value) {
  platform::WriteU16(&record.bytes[kKeyThreeWordOffset], word);
  platform::WriteI32(&record.bytes[kKeyThreeLongOffset], value);
}

void SetKeyFiveText(FileRecord& record, std::string_view text) {
  platform::WriteCountedString(record.bytes, kKeyFiveTextOffset, text, kKeyFiveTextMaxLength);
}

void SetTail(FileRecord& record, std::string_view tail) {
  // Cut before the cast below, so the length fits its 16-bit field. Bytes of a longer earlier tail
  // stay in the array, but StoredLength ends before them.
  size_t length = std::min(tail.size(), kMaxTailLength);
  std::copy_n(tail.begin(), length, record.bytes.begin() + kFixedPartSize);
  platform::WriteU16(&record.bytes[kTailLengthOffset], static_cast<uint16_t>(length));
}

}  // namespace filedb
