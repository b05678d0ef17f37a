#pragma once
// Code page 437 as the terminal shows it: every byte has a printable glyph,
// the control bytes 1 to 31 and 127 included, so no byte of a host file
// reaches the terminal as a control character.
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

char32_t Cp437ToUnicode(uint8_t character);
// The code-page-437 byte of a typed character; -1 when it has none.
int UnicodeToCp437(char32_t character);
// Host text as UTF-8 for the normal (line-by-line) terminal: every byte as
// its glyph, so a control byte in a path or name prints as a character.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace ui
