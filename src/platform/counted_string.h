#pragma once
// Counted strings as host records and index pages store them: one length
// byte, then that many characters in code page 437. Bytes behind the length
// are not significant.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The string at `offset`, cut to `maxLength` characters and to the buffer's end.
std::string ReadCountedString(std::span<const uint8_t> buffer, size_t offset, size_t maxLength);
// The same characters, left in the buffer.
std::string_view CountedStringView(std::span<const uint8_t> buffer, size_t offset, size_t maxLength);

// Writes `text` (cut to `maxLength`) as a counted string; the bytes behind the
// written characters keep what they held. Returns false when the field would
// run past the buffer.
bool WriteCountedString(std::span<uint8_t> buffer, size_t offset, std::string_view text, size_t maxLength);

}  // namespace platform
