#include "ui/terminal_keys.h"

#include <ncurses.h>

#include <cstring>

#include "ui/cp437.h"

namespace ui {

namespace {

constexpr wchar_t kCtrlC = 3;  // arrives as a byte: the terminal sends no signal in full-screen mode
constexpr Key kKeyInsert = Extended(0x52);
constexpr Key kKeyDelete = Extended(0x53);
// A sequence longer than this is no key a terminal sends: it is swallowed
// without waiting for its end.
constexpr size_t kLongestSequence = 32;

// PC scan codes of the letter keys, by keyboard row.
uint8_t LetterScanCode(char letter) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t firstCodes[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row)
    if (const char* found = std::strchr(rows[row], letter)) return static_cast<uint8_t>(firstCodes[row] + (found - rows[row]));
  return 0;
}

// F1 .. F12.
Key FunctionKey(int number) {
  if (number == 11) return Extended(0x85);
  if (number == 12) return Extended(0x86);
  return Extended(static_cast<uint8_t>(0x3B + number - 1));
}

bool IsParameterByte(wchar_t character) { return character >= 0x30 && character <= 0x3F; }
bool IsIntermediateByte(wchar_t character) { return character >= 0x20 && character <= 0x2F; }
bool IsFinalByte(wchar_t character) { return character >= 0x40 && character <= 0x7E; }

// The final letter of the cursor and function keys, the same in the CSI and
// the SS3 form: ESC [A and ESC OA, ESC [1;5P and ESC OP.
std::optional<Key> KeyOfFinalLetter(wchar_t final) {
  switch (final) {
    case L'A': return kKeyUp;
    case L'B': return kKeyDown;
    case L'C': return kKeyRight;
    case L'D': return kKeyLeft;
    case L'H': return kKeyHome;
    case L'F': return kKeyEnd;
    case L'P': return FunctionKey(1);
    case L'Q': return FunctionKey(2);
    case L'R': return FunctionKey(3);
    case L'S': return FunctionKey(4);
    default: return std::nullopt;
  }
}

// ESC [ n ~ (with or without a modifier: ESC [5;5~).
std::optional<Key> KeyOfTildeNumber(int number) {
  switch (number) {
    case 1: case 7: return kKeyHome;
    case 2: return kKeyInsert;
    case 3: return kKeyDelete;
    case 4: case 8: return kKeyEnd;
    case 5: return kKeyPgUp;
    case 6: return kKeyPgDn;
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(number - 11);
    case 23: case 24: return FunctionKey(number - 12);
    default: return std::nullopt;
  }
}

// A complete CSI sequence: parameters of digits and ';' only (a private
// marker such as '?' or '<' is no key), no intermediates, then the final.
std::optional<Key> KeyOfControlSequence(std::wstring_view parameters, std::wstring_view intermediates, wchar_t final) {
  if (!intermediates.empty()) return std::nullopt;
  int first = 0;
  bool inFirst = true;
  for (wchar_t character : parameters) {
    if (character == L';') inFirst = false;
    else if (character < L'0' || character > L'9') return std::nullopt;
    else if (inFirst && first < 1000) first = first * 10 + (character - L'0');
  }
  if (final == L'~') return KeyOfTildeNumber(first);
  return KeyOfFinalLetter(final);
}

EscapeDecoding Decoded(std::optional<Key> key) {
  if (key) return {EscapeOutcome::kKey, *key, false};
  return {EscapeOutcome::kIgnored, 0, false};
}

// What ends a sequence that is not complete: the escape delay passed, it grew
// too long, or a character came that no sequence holds (a control character,
// which is read again on its own; a printable one belongs to the garbage).
EscapeDecoding Incomplete(std::wstring_view sequence, bool nothingMore) {
  if (nothingMore || sequence.size() > kLongestSequence) return {EscapeOutcome::kIgnored, 0, false};
  return {};
}

EscapeDecoding Broken(wchar_t last) { return {EscapeOutcome::kIgnored, 0, last < 0x20 || last > 0x7E}; }

// The characters after ESC [.
EscapeDecoding DecodeControlSequence(std::wstring_view rest, bool nothingMore) {
  if (rest.empty()) return Incomplete(rest, nothingMore);
  if (rest[0] == L'[') {  // the console's ESC [ [ A .. E
    if (rest.size() == 1) return Incomplete(rest, nothingMore);
    if (rest[1] >= L'A' && rest[1] <= L'E') return Decoded(FunctionKey(rest[1] - L'A' + 1));
    return IsFinalByte(rest[1]) ? Decoded(std::nullopt) : Broken(rest[1]);
  }
  size_t index = 0;
  while (index < rest.size() && IsParameterByte(rest[index])) ++index;
  const size_t parametersEnd = index;
  while (index < rest.size() && IsIntermediateByte(rest[index])) ++index;
  if (index == rest.size()) return Incomplete(rest, nothingMore);
  const wchar_t final = rest[index];
  if (!IsFinalByte(final)) return Broken(final);
  return Decoded(KeyOfControlSequence(rest.substr(0, parametersEnd),
                                      rest.substr(parametersEnd, index - parametersEnd), final));
}

// The characters after ESC O: one final byte (digits of a modifier before it
// are taken as parameters).
EscapeDecoding DecodeSingleShift(std::wstring_view rest, bool nothingMore) {
  size_t index = 0;
  while (index < rest.size() && IsParameterByte(rest[index])) ++index;
  if (index == rest.size()) return Incomplete(rest, nothingMore);
  if (!IsFinalByte(rest[index])) return Broken(rest[index]);
  return Decoded(KeyOfFinalLetter(rest[index]));
}

}  // namespace

std::optional<Key> KeyFromKeypad(int keypadCode) {
  switch (keypadCode) {
    case KEY_UP: case KEY_SR: return kKeyUp;
    case KEY_DOWN: case KEY_SF: return kKeyDown;
    case KEY_LEFT: case KEY_SLEFT: return kKeyLeft;
    case KEY_RIGHT: case KEY_SRIGHT: return kKeyRight;
    case KEY_PPAGE: case KEY_SPREVIOUS: return kKeyPgUp;
    case KEY_NPAGE: case KEY_SNEXT: return kKeyPgDn;
    case KEY_HOME: case KEY_SHOME: return kKeyHome;
    case KEY_END: case KEY_SEND: return kKeyEnd;
    case KEY_IC: return kKeyInsert;
    case KEY_DC: return kKeyDelete;
    case KEY_BTAB: return Extended(0x0F);
    case KEY_ENTER: return kKeyEnter;
    case KEY_BACKSPACE: return kKeyBackspace;
    default: break;
  }
  if (keypadCode >= KEY_F(1) && keypadCode <= KEY_F(12)) return FunctionKey(keypadCode - KEY_F(1) + 1);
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
  if (character == 127 || character == 8) return kKeyBackspace;
  if (character >= 0 && character < 0x20) return static_cast<Key>(character);
  int byte = UnicodeToCp437(static_cast<char32_t>(character));
  if (byte < 0) return std::nullopt;
  return static_cast<Key>(byte);
}

EscapeDecoding DecodeEscapeTail(std::wstring_view tail, bool nothingMore) {
  if (tail.empty()) return nothingMore ? EscapeDecoding{EscapeOutcome::kEscape, 0, false} : EscapeDecoding{};
  const wchar_t first = tail[0];
  if (first == L'[') return DecodeControlSequence(tail.substr(1), nothingMore);
  // ESC O alone is Alt-O; with a final byte after it, a key in the SS3 form.
  if (first == L'O' && !(tail.size() == 1 && nothingMore)) return DecodeSingleShift(tail.substr(1), nothingMore);
  if (std::optional<Key> alt = KeyFromEscapeAnd(first)) return {EscapeOutcome::kKey, *alt, false};
  // ESC and a control character (another ESC, Ctrl-C, Enter) are two keys.
  if (first < 0x20 || first == 0x7F) return {EscapeOutcome::kEscape, 0, true};
  // Alt with a key that is no letter or digit: no key of the program.
  return {EscapeOutcome::kIgnored, 0, false};
}

}  // namespace ui
