#include "isam/format/key_header.h"

#include "isam/format/status.h"
#include "platform/little_endian.h"

namespace isam {

void EncodeKeyHeader(const KeyDescriptor& key, uint8_t* bytes) {
  platform::WriteI32(bytes + 0, key.freeHead);
  platform::WriteI32(bytes + 4, key.freeCount);
  platform::WriteI32(bytes + 8, key.allocCount);
  platform::WriteI32(bytes + 12, key.pageLength);
  platform::WriteI32(bytes + 16, key.rootPage);
  bytes[20] = key.allowDuplicates;
  bytes[21] = 0;
  platform::WriteI32(bytes + 22, key.entryCount);
}

void DecodeKeyHeader(const uint8_t* bytes, KeyDescriptor& key) {
  key.freeHead = platform::ReadI32(bytes + 0);
  key.freeCount = platform::ReadI32(bytes + 4);
  key.allocCount = platform::ReadI32(bytes + 8);
  key.pageLength = platform::ReadI32(bytes + 12);
  key.rootPage = platform::ReadI32(bytes + 16);
  key.allowDuplicates = bytes[20];
  key.entryCount = platform::ReadI32(bytes + 22);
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
