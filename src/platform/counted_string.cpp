#include "platform/counted_string.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::string ReadCountedString(std::span<const uint8_t> buffer, size_t offset, size_t maxLength) {
  return std::string(CountedStringView(buffer, offset, maxLength));
}

std::string_view CountedStringView(std::span<const uint8_t> buffer, size_t offset, size_t maxLength) {
  if (offset >= buffer.size()) return {};
  size_t length = std::min<size_t>(buffer[offset], maxLength);
  length = std::min(length, buffer.size() - offset - 1);
  return std::string_view(reinterpret_cast<const char*>(buffer.data() + offset + 1), length);
}

bool WriteCountedString(std::span<uint8_t> buffer, size_t offset, std::string_view text, size_t maxLength) {
  size_t length = std::min({text.size(), maxLength, size_t{255}});
  // Testing offset first keeps the subtraction from wrapping below zero.
  if (offset > buffer.size() || buffer.size() - offset < length + 1) return false;
  buffer[offset] = static_cast<uint8_t>(length);
  if (length > 0) std::memcpy(buffer.data() + offset + 1, text.data(), length);
  return true;
}

}  // namespace platform
