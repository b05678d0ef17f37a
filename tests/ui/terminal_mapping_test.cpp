/*
 * Checks the two translations between terminal and program by calling them directly, without
 * starting an ncurses screen; the header is needed for its KEY_ codes. Characters are looked up in
 * both directions, and keys come in three ways: after Escape, as a keypad code and as a plain
 * character. Input without a meaning gives -1 from the glyph lookup and a result that tests false
 * from the key functions.
 */
#include <ncurses.h>

#include <gtest/gtest.h>

#include "ui/cp437.h"
#include "ui/terminal_keys.h"

namespace {

TEST(Cp437Glyphs, EveryByteIsAPrintableGlyphAndTypedGlyphsMapBack) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = ui::Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_GE(glyph, 0x20u) << byte;                               // no C0 control
    EXPECT_NE(glyph, 0x7Fu) << byte;                               // no DEL
    EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0) << byte;           // no C1 control
    // The way back leaves out the bytes below 0x20 and 0x7F; for them this loop asks only for a
    // printable glyph.
    if (byte >= 0x20 && byte != 0x7F) {
      EXPECT_EQ(ui::UnicodeToCp437(glyph), byte) << byte;
    }
  }
  EXPECT_EQ(ui::Cp437ToUnicode(27), U'\u2190');   // ESC shows as an arrow
  EXPECT_EQ(ui::Cp437ToUnicode(177), U'\u2592');  // the main screen's background
  EXPECT_EQ(ui::Cp437ToUnicode(196), U'\u2500');
  EXPECT_EQ(ui::Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(ui::UnicodeToCp437(U'\u20AC'), -1);   // no euro sign in code page 437
  // Lines for the normal terminal: plain text unchanged, every other byte its glyph in UTF-8.
  EXPECT_EQ(ui::Cp437ToUtf8("C:\\HOST\\NODEINFO.DAT"), "C:\\HOST\\NODEINFO.DAT");
  // The escape byte turns into an arrow and [2J stays text, so the sequence shows on the terminal
  // instead of clearing it.
  EXPECT_EQ(ui::Cp437ToUtf8("\x1b[2J\x82\xB1\x7F"), "\u2190[2J\u00E9\u2592\u2302");
}

TEST(TerminalKeys, EscapeAndACharacterMakeOneKey) {
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'i'), ui::kKeyAltI);
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'I'), ui::kKeyAltI);
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'd'), ui::kKeyAltD);
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'c'), ui::kKeyAltC);
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'q'), ui::Extended(0x10));
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'm'), ui::Extended(0x32));
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'0'), ui::kKeyAlt0);
  EXPECT_EQ(ui::KeyFromEscapeAnd(L'1'), ui::Extended(0x78));
  EXPECT_FALSE(ui::KeyFromEscapeAnd(L'['));
  EXPECT_FALSE(ui::KeyFromEscapeAnd(27));
}

TEST(TerminalKeys, KeypadCodesAndCharacters) {
  EXPECT_EQ(ui::KeyFromKeypad(KEY_F(10)), ui::kKeyF10);
  EXPECT_EQ(ui::KeyFromKeypad(KEY_F(1)), ui::Extended(0x3B));
  EXPECT_EQ(ui::KeyFromKeypad(KEY_UP), ui::kKeyUp);
  EXPECT_EQ(ui::KeyFromKeypad(KEY_NPAGE), ui::kKeyPgDn);
  EXPECT_EQ(ui::KeyFromKeypad(KEY_PPAGE), ui::kKeyPgUp);
  EXPECT_EQ(ui::KeyFromKeypad(KEY_HOME), ui::kKeyHome);
  EXPECT_EQ(ui::KeyFromKeypad(KEY_END), ui::kKeyEnd);
  EXPECT_FALSE(ui::KeyFromKeypad(KEY_MOUSE));
  EXPECT_EQ(ui::KeyFromCharacter(L'\r'), ui::kKeyEnter);
  EXPECT_EQ(ui::KeyFromCharacter(L'\n'), ui::kKeyEnter);
  EXPECT_EQ(ui::KeyFromCharacter(L' '), ui::kKeySpace);
  EXPECT_EQ(ui::KeyFromCharacter(L'Y'), ui::Key{'Y'});
  EXPECT_EQ(ui::KeyFromCharacter(L'\u00E9'), ui::Key{0x82});  // é
  // The character 0 is 0x30, and with the eighth bit set 0xB0. U+00B0 also has a byte in code page
  // 437, so the Alt reading must win over it.
  EXPECT_EQ(ui::KeyFromCharacter(L'\u00B0'), ui::kKeyAlt0);   // Alt-0 sent with the eighth bit
  EXPECT_EQ(ui::KeyFromCharacter(3), ui::kKeyEscape);          // Ctrl-C
  EXPECT_EQ(ui::KeyFromCharacter(16), ui::kKeyCtrlP);
  EXPECT_FALSE(ui::KeyFromCharacter(L'\u20AC'));
}

}  // namespace
