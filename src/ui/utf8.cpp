/*
 * Converts between code points and UTF-8 in both directions. AppendUtf8 picks the sequence length
 * by range and trusts its caller on the value, while DecodeUtf8 checks every sequence and gives up
 * on the whole text at the first bad one.
 */
#include "ui/utf8.h"

namespace ui {

void AppendUtf8(std::string& text, char32_t character) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xC0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
    text += static_cast<char>(0xE0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (character >> 18));
    text += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string characters;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length;
    char32_t character;
    char32_t smallest;  // below this the sequence is overlong
    if (lead < 0x80) {
      length = 1, character = lead, smallest = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, character = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, character = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, character = lead & 0x07, smallest = 0x10000;
    } else {
      return std::nullopt;
    }
    // Tested before the continuation bytes are read, so a sequence cut off at the end of the text
    // is never read past it.
    if (text.size() - at < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      character = (character << 6) | (next & 0x3F);
    }
    // The length alone does not make a sequence valid: C0 80 decodes to 0, which is below the 0x80
    // a two-byte sequence must reach.
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
      return std::nullopt;
    characters += character;
    at += length;
  }
  return characters;
}

}  // namespace ui
