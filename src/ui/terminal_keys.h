#pragma once
// Key decoding for the terminal backend: ncurses key codes and characters to
// the program's keys.
#include <optional>

#include "ui/keys.h"

namespace ui {

// An ncurses keypad code (KEY_UP, KEY_F(10) ...); nullopt for keys the
// program has no use for.
std::optional<Key> KeyFromKeypad(int keypadCode);

// The key that ESC followed at once by `character` stands for: Alt+letter
// (either case) and Alt+digit. nullopt: ESC and the character are two keys.
std::optional<Key> KeyFromEscapeAnd(wchar_t character);

// A typed character: Enter as 13, Backspace as 8, Ctrl-C as ESC, U+00B0 (Alt-0
// from a terminal that sends Alt as the eighth bit) as Alt-0, others as their
// code-page-437 byte; nullopt for a character code page 437 lacks.
std::optional<Key> KeyFromCharacter(wchar_t character);

}  // namespace ui
