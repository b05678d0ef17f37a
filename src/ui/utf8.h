#pragma once
// UTF-8, the encoding of the terminal and of Linux text (paths given on the
// command line or in the environment).
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Appends `character` (at most U+10FFFF) in UTF-8.
void AppendUtf8(std::string& text, char32_t character);

// The characters of `text`; nullopt when it is not valid UTF-8 (a broken or
// overlong sequence, a surrogate, a value above U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view text);

}  // namespace ui
