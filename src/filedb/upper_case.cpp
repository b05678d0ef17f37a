/*
 * Maps one byte at a time to its capital, by arithmetic for plain letters and by table for
 * accented ones. Both string versions build on that mapping and keep the length; the file-name
 * version also compares PackCode before and after.
 */
#include "filedb/upper_case.h"

#include <array>

#include "filedb/file_keys.h"

namespace filedb {

namespace {

constexpr uint8_t kFirstAccented = 0x81;
// Capitals of 0x81 .. 0xA7.
constexpr std::array<uint8_t, 39> kAccentedCapitals = {
    0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49,
    0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A,
    0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5, 0x41, 0x4F};

}  // namespace

uint8_t UpperCaseCharacter(uint8_t character) {
  if (character >= 'a' && character <= 'z') return static_cast<uint8_t>(character - 0x20);
  // 0x84 has index 3 and becomes 0x8E; the last index, 38, is 0xA7.
  if (character >= kFirstAccented && character < kFirstAccented + kAccentedCapitals.size())
    return kAccentedCapitals[character - kFirstAccented];
  return character;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) character = static_cast<char>(UpperCaseCharacter(static_cast<uint8_t>(character)));
  return upper;
}

std::string UpperCaseFileName(std::string_view name) {
  std::string upper(name);
  for (char& character : upper) {
    uint8_t original = static_cast<uint8_t>(character);
    uint8_t capital = UpperCaseCharacter(original);
    if (PackCode(capital) == PackCode(original)) character = static_cast<char>(capital);
  }
  return upper;
}

// The casts matter: where char is signed, bytes from 0x80 up would count as negative and be cut
// off as blanks. Text of blanks alone gives an empty string.
std::string Trim(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<uint8_t>(text[first]) <= 0x20) ++first;
  while (last > first && static_cast<uint8_t>(text[last - 1]) <= 0x20) --last;
  return std::string(text.substr(first, last - first));
}

}  // namespace filedb
