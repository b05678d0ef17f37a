#include "ui/terminal_keys.h"

#include <ncurses.h>

#include <cstring>

#include "ui/cp437.h"

namespace ui {

namespace {

constexpr wchar_t kCtrlC = 3;  // arrives as a byte: the terminal sends no signal in full-screen mode

// PC scan codes of the letter keys, by keyboard row.
uint8_t LetterScanCode(char letter) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t firstCodes[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row)
    if (const char* found = std::strchr(rows[row], letter)) return static_cast<uint8_t>(firstCodes[row] + (found - rows[row]));
  return 0;
}

}  // namespace

std::optional<Key> KeyFromKeypad(int keypadCode) {
  switch (keypadCode) {
    case KEY_UP: return kKeyUp;
    case KEY_DOWN: return kKeyDown;
    case KEY_LEFT: return kKeyLeft;
    case KEY_RIGHT: return kKeyRight;
    case KEY_PPAGE: return kKeyPgUp;
    case KEY_NPAGE: return kKeyPgDn;
    case KEY_HOME: return kKeyHome;
    case KEY_END: return kKeyEnd;
    case KEY_IC: return Extended(0x52);
    case KEY_DC: return Extended(0x53);
    case KEY_BTAB: return Extended(0x0F);
    case KEY_ENTER: return kKeyEnter;
    case KEY_BACKSPACE: return Key{8};
    case KEY_F(11): return Extended(0x85);
    case KEY_F(12): return Extended(0x86);
    default: break;
  }
  if (keypadCode >= KEY_F(1) && keypadCode <= KEY_F(10)) return Extended(static_cast<uint8_t>(0x3B + keypadCode - KEY_F(1)));
  return std::nullopt;
}

std::optional<Key> KeyFromEscapeAnd(wchar_t character) {
  if (character == L'0') return kKeyAlt0;
  if (character >= L'1' && character <= L'9') return Extended(static_cast<uint8_t>(0x78 + character - L'1'));
  if (character >= L'A' && character <= L'Z') character += L'a' - L'A';
  if (character >= L'a' && character <= L'z') return Extended(LetterScanCode(static_cast<char>(character)));
  return std::nullopt;
}

std::optional<Key> KeyFromCharacter(wchar_t character) {
  if (character == L'\n' || character == L'\r') return kKeyEnter;
  if (character == kCtrlC) return kKeyEscape;
  // A terminal that sends Alt as the eighth bit sends Alt-0 as 0x30 | 0x80,
  // which a UTF-8 terminal delivers as U+00B0.
  if (character == L'\u00B0') return kKeyAlt0;
  if (character == 127 || character == 8) return Key{8};
  if (character >= 0 && character < 0x20) return static_cast<Key>(character);
  int byte = UnicodeToCp437(static_cast<char32_t>(character));
  if (byte < 0) return std::nullopt;
  return static_cast<Key>(byte);
}

}  // namespace ui
