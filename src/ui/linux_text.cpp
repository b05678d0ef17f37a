/*
 * Converts text that mixes host bytes and Linux UTF-8 into one form for the screen model or the
 * console. The mixed text is cut at each occurrence of the Linux part, and each piece goes through
 * its own conversion before being joined again. Text that is not valid UTF-8 falls back to
 * byte-by-byte treatment as code page 437.
 */
#include "ui/linux_text.h"

#include <optional>

#include "ui/cp437.h"
#include "ui/utf8.h"

namespace ui {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsC0OrDelete(char32_t character) { return character < 0x20 || character == 0x7F; }
bool IsC1(char32_t character) { return character >= 0x80 && character < 0xA0; }

// Every occurrence of `linuxPart` through `asLinux`, the text around it through `asHost`.
template <typename LinuxForm, typename HostForm>
std::string Joined(std::string_view text, std::string_view linuxPart, LinuxForm asLinux, HostForm asHost) {
  std::string shown;
  size_t at = 0;
  // An empty part would match everywhere without moving `at`, so the loop is skipped and the whole
  // text counts as host text. With part "/a", the text "in /a/b" splits into host "in ", Linux
  // "/a" and host "/b".
  while (!linuxPart.empty()) {
    size_t found = text.find(linuxPart, at);
    if (found == std::string_view::npos) break;
    shown += asHost(text.substr(at, found - at));
    shown += asLinux(linuxPart);
    at = found + linuxPart.size();
  }
  return shown + asHost(text.substr(at));
}

}  // namespace

std::string LinuxTextForScreen(std::string_view text) {
  std::optional<std::u32string> characters = DecodeUtf8(text);
  if (!characters) return std::string(text);
  std::string bytes;
  for (char32_t character : *characters) {
    // The screen shows every byte below 128 as a glyph, control bytes included.
    int byte = character < 0x80 ? static_cast<int>(character) : UnicodeToCp437(character);
    bytes += byte < 0 ? kMissingCharacterMark : static_cast<char>(byte);
  }
  return bytes;
}

std::string LinuxTextForConsole(std::string_view text) {
  std::optional<std::u32string> characters = DecodeUtf8(text);
  if (!characters) return Cp437ToUtf8(text);
  std::string utf8;
  for (char32_t character : *characters) {
    if (IsC0OrDelete(character)) character = Cp437ToUnicode(static_cast<uint8_t>(character));
    // Terminals may obey C1 characters as commands; U+009B, for example, starts a control sequence
    // just as ESC [ does.
    if (IsC1(character)) character = kReplacementCharacter;
    AppendUtf8(utf8, character);
  }
  return utf8;
}

std::string ScreenTextWith(std::string_view text, std::string_view linuxPart) {
  return Joined(text, linuxPart, LinuxTextForScreen, [](std::string_view host) { return std::string(host); });
}

std::string ConsoleTextWith(std::string_view text, std::string_view linuxPart) {
  return Joined(text, linuxPart, LinuxTextForConsole, Cp437ToUtf8);
}

}  // namespace ui
