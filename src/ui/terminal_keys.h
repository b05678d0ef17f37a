#pragma once
// Key decoding for the terminal backend: ncurses key codes, characters and
// the sequences that start with ESC, to the program's keys.
#include <optional>
#include <string_view>

#include "ui/keys.h"

namespace ui {

// An ncurses keypad code (KEY_UP, KEY_F(10) ...); nullopt for keys the
// program has no use for. Shifted arrows and paging keys are the keys
// themselves.
std::optional<Key> KeyFromKeypad(int keypadCode);

// The key that ESC followed at once by `character` stands for: Alt+letter
// (either case) and Alt+digit. nullopt: ESC and the character are two keys.
std::optional<Key> KeyFromEscapeAnd(wchar_t character);

// A typed character: Enter as 13, Backspace as 8, Ctrl-C as ESC, U+00B0 (Alt-0
// from a terminal that sends Alt as the eighth bit) as Alt-0, others as their
// code-page-437 byte; nullopt for a character code page 437 lacks.
std::optional<Key> KeyFromCharacter(wchar_t character);

// What the characters that came after an ESC stand for. The terminal
// description does not decide it: the standard VT220 and xterm sequences of
// the arrows, PgUp, PgDn, Home, End, Insert, Delete and F1 to F12 are known
// whatever TERM says, in their CSI form (ESC [ parameters final, also with a
// modifier parameter such as ESC [1;5A, which counts as the plain key) and
// their SS3 form (ESC O final), and the console's F1 to F5 (ESC [ [ A to E).
// Any other control sequence is swallowed whole: a CSI runs through its
// parameter bytes (0x30 to 0x3F) and intermediate bytes (0x20 to 0x2F) to
// its final byte (0x40 to 0x7E). ESC and a letter or digit is Alt+letter;
// ESC and nothing within the escape delay is ESC.
enum class EscapeOutcome {
  kNeedMore,  // the sequence is not complete yet: read on within the escape delay
  kKey,       // the sequence stands for `key`
  kIgnored,   // a sequence the program has no key for, swallowed whole
  kEscape,    // a lone ESC
};
struct EscapeDecoding {
  EscapeOutcome outcome = EscapeOutcome::kNeedMore;
  Key key = 0;                 // for kKey
  bool lastReadAgain = false;  // the last character is no part of the sequence: read it again as a key of its own
};
// `tail`: the characters after the ESC so far; `nothingMore`: the escape
// delay passed without another one.
EscapeDecoding DecodeEscapeTail(std::wstring_view tail, bool nothingMore);

}  // namespace ui
