#pragma once
// The host's record of one file in ALLFILES, as far as Dovetal reads it.
// A fixed part of 291 bytes and a tail of at most 2048; the record is stored
// as a variable-length record of 291 + tail length bytes. Little-endian;
// strings are counted (a length byte, then the characters, code page 437).
// Every byte the program does not name is copied unchanged.
//
// OFFSET | SIZE | DESCRIPTION
// -------+------+-----------------------------------------------------------
//      8 |   13 | file name, at most 12 characters (keys 1, 2 and 4; unique)
//     36 |    2 | a word: second part of key 3
//     38 |    4 | a signed long: third part of key 3
//     48 |   87 | a counted string (key 5; no key 5 entry when empty)
//    135 |    2 | tail length in bytes (0..2048)
//    137 |    2 | flag word: bit 3 (value 8) gives the first byte of key 4
//    143 |    2 | area number, 1-based, the area's record in FILEAREA.DAT
//    145 |   66 | six keywords of at most 10 characters, 11 bytes each (key 6)
//    291 | 2048 | tail: read and written whole, never interpreted
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace filedb {

constexpr size_t kFixedPartSize = 291;
constexpr size_t kMaxTailLength = 2048;
constexpr size_t kMaxFileRecordSize = kFixedPartSize + kMaxTailLength;  // 2339

constexpr size_t kFileNameOffset = 8;
constexpr size_t kFileNameMaxLength = 12;
constexpr size_t kKeyThreeWordOffset = 36;
constexpr size_t kKeyThreeLongOffset = 38;
constexpr size_t kKeyFiveTextOffset = 48;
constexpr size_t kKeyFiveTextMaxLength = 86;
constexpr size_t kTailLengthOffset = 135;
constexpr size_t kFlagWordOffset = 137;
constexpr uint16_t kKeyFourFlag = 0x0008;
constexpr size_t kAreaNumberOffset = 143;
constexpr size_t kKeywordOffset = 145;
constexpr size_t kKeywordFieldSize = 11;
constexpr size_t kKeywordMaxLength = 10;
constexpr int kKeywordSlots = 6;

struct FileRecord {
  std::array<uint8_t, kMaxFileRecordSize> bytes{};
};

// Room to read a stored record into: one byte more than a file record can
// hold, so that a longer one shows.
constexpr size_t kStoredRecordRoom = kMaxFileRecordSize + 1;

// Copies `length` stored bytes (at most the room) into `record`; true when
// they are a whole file record: the fixed part and a tail of at most 2048
// bytes, 291 plus the tail length in all.
bool DecodeStoredRecord(const uint8_t* stored, size_t length, FileRecord& record);

std::string FileName(const FileRecord& record);
void SetFileName(FileRecord& record, std::string_view name);  // cut to 12
uint16_t AreaNumber(const FileRecord& record);
void SetAreaNumber(FileRecord& record, uint16_t area);
uint16_t TailLength(const FileRecord& record);
// 291 plus the tail length: the length the record is stored with.
size_t StoredLength(const FileRecord& record);
uint16_t FlagWord(const FileRecord& record);
uint16_t KeyThreeWord(const FileRecord& record);
int32_t KeyThreeLong(const FileRecord& record);
std::string KeyFiveText(const FileRecord& record);
std::string Keyword(const FileRecord& record, int slot);  // slot 0..5
void SetKeyword(FileRecord& record, int slot, std::string_view keyword);  // cut to 10

// Setters for the fields the program only reads, for whoever builds records
// (the demo host builder, tests, benchmarks).
void SetFlagWord(FileRecord& record, uint16_t flags);
void SetKeyThreeParts(FileRecord& record, uint16_t word, int32_t value);
void SetKeyFiveText(FileRecord& record, std::string_view text);  // cut to 86
void SetTail(FileRecord& record, std::string_view tail);  // cut to 2048; sets the tail length

}  // namespace filedb
