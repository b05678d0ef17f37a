#pragma once
// Little-endian numbers in host records, data files and index pages.
// Every on-disk number is read and written through these helpers; nothing
// casts a struct over bytes. The *At forms take the buffer's size and report
// false instead of reading or writing past it, for bytes that came from disk.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

inline uint16_t ReadU16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t ReadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline int32_t ReadI32(const uint8_t* bytes) { return static_cast<int32_t>(ReadU32(bytes)); }

inline uint64_t ReadU64(const uint8_t* bytes) {
  return static_cast<uint64_t>(ReadU32(bytes)) | (static_cast<uint64_t>(ReadU32(bytes + 4)) << 32);
}

inline void WriteU16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteU32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void WriteI32(uint8_t* bytes, int32_t value) { WriteU32(bytes, static_cast<uint32_t>(value)); }

inline bool ReadU16At(std::span<const uint8_t> buffer, size_t offset, uint16_t& value) {
  if (offset > buffer.size() || buffer.size() - offset < 2) return false;
  value = ReadU16(buffer.data() + offset);
  return true;
}

inline bool ReadI32At(std::span<const uint8_t> buffer, size_t offset, int32_t& value) {
  if (offset > buffer.size() || buffer.size() - offset < 4) return false;
  value = ReadI32(buffer.data() + offset);
  return true;
}

inline bool WriteU16At(std::span<uint8_t> buffer, size_t offset, uint16_t value) {
  if (offset > buffer.size() || buffer.size() - offset < 2) return false;
  WriteU16(buffer.data() + offset, value);
  return true;
}

inline bool WriteI32At(std::span<uint8_t> buffer, size_t offset, int32_t value) {
  if (offset > buffer.size() || buffer.size() - offset < 4) return false;
  WriteI32(buffer.data() + offset, value);
  return true;
}

}  // namespace platform
