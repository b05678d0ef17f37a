#pragma once
// Keys as the program reads them: a character (0..255, code page 437) or an
// extended key, 256 + the PC scan code.
#include <cstdint>

namespace ui {

using Key = uint16_t;

constexpr Key kKeyEnter = 13;
constexpr Key kKeyEscape = 27;
constexpr Key kKeySpace = 32;
constexpr Key kKeyCtrlP = 16;
constexpr Key kKeyQuestionMark = '?';
constexpr Key kKeySlash = '/';
constexpr Key kKeyBackspace = 8;

constexpr Key Extended(uint8_t scanCode) { return static_cast<Key>(256 + scanCode); }

constexpr Key kKeyAltA = Extended(0x1E);
constexpr Key kKeyAltI = Extended(0x17);
constexpr Key kKeyAltD = Extended(0x20);
constexpr Key kKeyAltC = Extended(0x2E);
constexpr Key kKeyF1 = Extended(0x3B);
constexpr Key kKeyF2 = Extended(0x3C);
constexpr Key kKeyF3 = Extended(0x3D);
constexpr Key kKeyF10 = Extended(0x44);
constexpr Key kKeyAlt0 = Extended(0x81);
constexpr Key kKeyHome = Extended(0x47);
constexpr Key kKeyUp = Extended(0x48);
constexpr Key kKeyPgUp = Extended(0x49);
constexpr Key kKeyLeft = Extended(0x4B);
constexpr Key kKeyRight = Extended(0x4D);
constexpr Key kKeyEnd = Extended(0x4F);
constexpr Key kKeyDown = Extended(0x50);
constexpr Key kKeyPgDn = Extended(0x51);

}  // namespace ui
