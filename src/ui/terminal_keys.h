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
// (either case), Alt+digit, and ESC 0 (what Alt-0 sends) as F10, since many
// terminal emulators keep F10 for their own menu. nullopt: ESC and the
// character are two keys.
std::optional<Key> KeyFromEscapeAnd(wchar_t character);

// A typed character: Enter as 13, Backspace as 8, others as their code-page-437
// byte; nullopt for a character code page 437 lacks.
std::optional<Key> KeyFromCharacter(wchar_t character);

}  // namespace ui
