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

// What follows an ESC, as the terminal delivers it: every prefix of a
// sequence asks for more, the whole sequence gives its key or is swallowed,
// and the escape delay passing ends what is still open.
TEST(TerminalKeys, SequencesAfterEscape) {
  using ui::EscapeOutcome;
  struct Case {
    const wchar_t* tail;
    EscapeOutcome outcome;
    ui::Key key;
  };
  const Case cases[] = {
      // CSI and SS3 forms of the navigation and function keys.
      {L"[A", EscapeOutcome::kKey, ui::kKeyUp},
      {L"OB", EscapeOutcome::kKey, ui::kKeyDown},
      {L"[C", EscapeOutcome::kKey, ui::kKeyRight},
      {L"OD", EscapeOutcome::kKey, ui::kKeyLeft},
      {L"[5~", EscapeOutcome::kKey, ui::kKeyPgUp},
      {L"[6~", EscapeOutcome::kKey, ui::kKeyPgDn},
      {L"[H", EscapeOutcome::kKey, ui::kKeyHome},
      {L"OH", EscapeOutcome::kKey, ui::kKeyHome},
      {L"[1~", EscapeOutcome::kKey, ui::kKeyHome},
      {L"[7~", EscapeOutcome::kKey, ui::kKeyHome},
      {L"[F", EscapeOutcome::kKey, ui::kKeyEnd},
      {L"[4~", EscapeOutcome::kKey, ui::kKeyEnd},
      {L"OP", EscapeOutcome::kKey, ui::kKeyF1},
      {L"[11~", EscapeOutcome::kKey, ui::kKeyF1},
      {L"[[A", EscapeOutcome::kKey, ui::kKeyF1},
      {L"OQ", EscapeOutcome::kKey, ui::kKeyF2},
      {L"[12~", EscapeOutcome::kKey, ui::kKeyF2},
      {L"OR", EscapeOutcome::kKey, ui::kKeyF3},
      {L"[13~", EscapeOutcome::kKey, ui::kKeyF3},
      {L"[21~", EscapeOutcome::kKey, ui::kKeyF10},
      // With a modifier: the plain key.
      {L"[1;5A", EscapeOutcome::kKey, ui::kKeyUp},
      {L"[1;2F", EscapeOutcome::kKey, ui::kKeyEnd},
      {L"[6;5~", EscapeOutcome::kKey, ui::kKeyPgDn},
      {L"[1;2P", EscapeOutcome::kKey, ui::kKeyF1},
      {L"O5Q", EscapeOutcome::kKey, ui::kKeyF2},
      {L"[21;3~", EscapeOutcome::kKey, ui::kKeyF10},
      // Unknown sequences, swallowed whole.
      {L"[200~", EscapeOutcome::kIgnored, 0},     // start of a paste
      {L"[?1;2c", EscapeOutcome::kIgnored, 0},    // a device attribute answer
      {L"[<0;12;5M", EscapeOutcome::kIgnored, 0}, // a mouse report
      {L"[I", EscapeOutcome::kIgnored, 0},        // focus in
      {L"[99~", EscapeOutcome::kIgnored, 0},
      {L"[1 q", EscapeOutcome::kIgnored, 0},      // an intermediate byte
      {L"[[Z", EscapeOutcome::kIgnored, 0},
      {L"Ox", EscapeOutcome::kIgnored, 0},
      {L"%", EscapeOutcome::kIgnored, 0},         // Alt with no letter
      // Alt+letter and Alt+digit.
      {L"i", EscapeOutcome::kKey, ui::kKeyAltI},
      {L"A", EscapeOutcome::kKey, ui::kKeyAltA},
      {L"a", EscapeOutcome::kKey, ui::kKeyAltA},
      {L"0", EscapeOutcome::kKey, ui::kKeyAlt0},
  };
  for (const Case& c : cases) {
    const std::wstring tail = c.tail;
    SCOPED_TRACE(std::string(tail.begin(), tail.end()));
    for (size_t length = 1; length < tail.size(); ++length)
      EXPECT_EQ(ui::DecodeEscapeTail(tail.substr(0, length), false).outcome, EscapeOutcome::kNeedMore) << length;
    ui::EscapeDecoding decoding = ui::DecodeEscapeTail(tail, false);
    EXPECT_EQ(decoding.outcome, c.outcome);
    EXPECT_FALSE(decoding.lastReadAgain);
    if (c.outcome == EscapeOutcome::kKey) {
      EXPECT_EQ(decoding.key, c.key);
    }
  }
}

TEST(TerminalKeys, EscapeAloneAndSequencesCutShort) {
  using ui::EscapeOutcome;
  // Nothing after ESC: ESC itself, at once when the delay has passed.
  EXPECT_EQ(ui::DecodeEscapeTail(L"", false).outcome, EscapeOutcome::kNeedMore);
  EXPECT_EQ(ui::DecodeEscapeTail(L"", true).outcome, EscapeOutcome::kEscape);
  // ESC O alone is Alt-O; a sequence cut short by the delay is swallowed.
  ui::EscapeDecoding altO = ui::DecodeEscapeTail(L"O", true);
  EXPECT_EQ(altO.outcome, EscapeOutcome::kKey);
  EXPECT_EQ(altO.key, ui::Extended(0x18));
  for (const wchar_t* cut : {L"[", L"[6", L"[1;5", L"O5", L"[["})
    EXPECT_EQ(ui::DecodeEscapeTail(cut, true).outcome, EscapeOutcome::kIgnored);
  // ESC and a control character are two keys: the second is read again
  // (ESC ESC [6~ is ESC, then PgDn).
  for (const wchar_t* twoKeys : {L"\x1b", L"\r", L"\x03"}) {
    ui::EscapeDecoding decoding = ui::DecodeEscapeTail(twoKeys, false);
    EXPECT_EQ(decoding.outcome, EscapeOutcome::kEscape);
    EXPECT_TRUE(decoding.lastReadAgain);
  }
  // A control character inside a sequence ends it; it is read again, while
  // a printable one is swallowed with the rest.
  ui::EscapeDecoding broken = ui::DecodeEscapeTail(L"[6\x1b", false);
  EXPECT_EQ(broken.outcome, EscapeOutcome::kIgnored);
  EXPECT_TRUE(broken.lastReadAgain);
  // A runaway sequence is swallowed without waiting for its end.
  EXPECT_EQ(ui::DecodeEscapeTail(L"[" + std::wstring(40, L'1'), false).outcome, EscapeOutcome::kIgnored);
}

}  // namespace
