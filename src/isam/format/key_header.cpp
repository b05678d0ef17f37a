#include "isam/format/key_header.h"

#include "isam/format/status.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

// The long fields of a key header and where they lie (key_descriptor.h);
// byte 20 is allowDuplicates, byte 21 not significant.
struct KeyHeaderField {
  uint32_t offset;
  int32_t KeyDescriptor::*field;
};
constexpr KeyHeaderField kKeyHeaderFields[] = {
    {0, &KeyDescriptor::freeHead},   {4, &KeyDescriptor::freeCount}, {8, &KeyDescriptor::allocCount},
    {12, &KeyDescriptor::pageLength}, {16, &KeyDescriptor::rootPage}, {22, &KeyDescriptor::entryCount},
};
constexpr uint32_t kAllowDuplicatesOffset = 20;

}  // namespace

void EncodeKeyHeader(const KeyDescriptor& key, uint8_t* bytes) {
  for (const KeyHeaderField& field : kKeyHeaderFields) platform::WriteI32(bytes + field.offset, key.*field.field);
  bytes[kAllowDuplicatesOffset] = key.allowDuplicates;
  bytes[kAllowDuplicatesOffset + 1] = 0;
}

void DecodeKeyHeader(const uint8_t* bytes, KeyDescriptor& key) {
  for (const KeyHeaderField& field : kKeyHeaderFields) key.*field.field = platform::ReadI32(bytes + field.offset);
  key.allowDuplicates = bytes[kAllowDuplicatesOffset];
}

void EncodeDataHeader(const DataHeader& header, uint8_t* bytes) {
  platform::WriteI32(bytes + 0, header.freeHead);
  platform::WriteI32(bytes + 4, header.freeCount);
  platform::WriteI32(bytes + 8, header.allocCount);
  platform::WriteI32(bytes + 12, header.recordLength);
  platform::WriteI32(bytes + 16, header.keyCount);
  bytes[kModificationFlagOffset] = header.modificationFlag;
}

DataHeader DecodeDataHeader(const uint8_t* bytes) {
  DataHeader header;
  header.freeHead = platform::ReadI32(bytes + 0);
  header.freeCount = platform::ReadI32(bytes + 4);
  header.allocCount = platform::ReadI32(bytes + 8);
  header.recordLength = platform::ReadI32(bytes + 12);
  header.keyCount = bytes[16];
  header.modificationFlag = bytes[kModificationFlagOffset];
  return header;
}

DataHeader DataHeaderOf(const IsamFile& file) {
  const KeyDescriptor& entry = file.keys[0];
  uint8_t flag = file.changeFailed ? 1 : 0;
  return DataHeader{entry.freeHead, entry.freeCount, entry.allocCount, entry.pageLength, file.keyCount, flag};
}

void WriteKeyHeader(IsamFile& file, int keyNumber) {
  uint8_t bytes[kKeyHeaderSize];
  if (keyNumber == 0) {
    EncodeDataHeader(DataHeaderOf(file), bytes);
    FileWriteAt(file.dataFile, 0, kDataHeaderSize, bytes);
    return;
  }
  const KeyDescriptor& key = file.keys[keyNumber];
  EncodeKeyHeader(key, bytes);
  FileWriteAt(file.indexFile, key.slotOffset, kKeyHeaderSize, bytes);
}

void ReadKeyHeader(IsamFile& file, int keyNumber) {
  uint8_t bytes[kKeyHeaderSize];
  if (keyNumber == 0) {
    FileReadAt(file.dataFile, 0, kDataHeaderSize, bytes);
    if (!IsamStatus.ok) return;
    DataHeader header = DecodeDataHeader(bytes);
    KeyDescriptor& entry = file.keys[0];
    entry.freeHead = header.freeHead;
    entry.freeCount = header.freeCount;
    entry.allocCount = header.allocCount;
    entry.pageLength = header.recordLength;
    return;
  }
  KeyDescriptor& key = file.keys[keyNumber];
  FileReadAt(file.indexFile, key.slotOffset, kKeyHeaderSize, bytes);
  if (!IsamStatus.ok) return;
  DecodeKeyHeader(bytes, key);
}

}  // namespace isam
