#pragma once
// Linux text on the screen and the console. Host text (names and paths read
// from host files) is code page 437 and is shown byte by byte as its glyphs.
// The home directory, given on the command line or in WCHOME, is Linux text:
// when it is valid UTF-8 it is shown as the characters it holds; when it is
// not, byte by byte like host text. Neither ever reaches the terminal as a
// control character.
#include <string>
#include <string_view>

namespace ui {

// The screen model holds code-page-437 bytes: a character that code page 437
// has becomes its byte, one it lacks becomes kMissingCharacterMark.
constexpr char kMissingCharacterMark = '?';
std::string LinuxTextForScreen(std::string_view text);

// UTF-8 for the normal terminal: characters as they are, except the control
// characters, which show as their code-page-437 glyphs (C0 and DEL) or as
// U+FFFD (C1).
std::string LinuxTextForConsole(std::string_view text);

// `text` is host text in which every occurrence of `linuxPart` (the home
// directory in a message or path) is Linux text. ScreenTextWith gives the
// bytes for the screen model, ConsoleTextWith the UTF-8 for the console.
std::string ScreenTextWith(std::string_view text, std::string_view linuxPart);
std::string ConsoleTextWith(std::string_view text, std::string_view linuxPart);

}  // namespace ui
