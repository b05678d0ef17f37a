#pragma once
// The two kinds of header and their transfer between descriptor and disk: a
// key's 26-byte header in slot 0 of the index file (layout in
// key_descriptor.h) and the data file's 21-byte header (layout in
// isam_file.h).
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

// The 26-byte key header of a descriptor, and back (byte 21 written as 0).
void EncodeKeyHeader(const KeyDescriptor& key, uint8_t* bytes);
void DecodeKeyHeader(const uint8_t* bytes, KeyDescriptor& key);

void EncodeDataHeader(const DataHeader& header, uint8_t* bytes);  // 21 bytes
DataHeader DecodeDataHeader(const uint8_t* bytes);                // 21 bytes
// The header as written back from descriptor entry 0: flag 0, or 1 once a
// change failed part-way (changeFailed).
DataHeader DataHeaderOf(const IsamFile& file);

// One key header (26 bytes) or, for key 0, the data file header (21 bytes).
void WriteKeyHeader(IsamFile& file, int keyNumber);
void ReadKeyHeader(IsamFile& file, int keyNumber);

}  // namespace isam
