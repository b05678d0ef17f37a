#pragma once
// Upper-casing of host text in code page 437: a to z become A to Z, and the
// accented letters 0x81 to 0xA7 become the capitals the host's table gives
// them (several become a plain A, E, I, O, U or Y); all else stays.
#include <cstdint>
#include <string>
#include <string_view>

namespace filedb {

uint8_t UpperCaseCharacter(uint8_t character);
std::string UpperCase(std::string_view text);

// Upper-casing of a file name that never changes the name's key 1: a letter
// whose capital packs to another code (an accented letter whose capital is
// a plain letter) is left as it is. A record renamed this way is still found
// under its key 1, so it is neither missed nor mistaken for another.
std::string UpperCaseFileName(std::string_view name);

// The text without the characters 0x20 and below at both ends.
std::string Trim(std::string_view text);

}  // namespace filedb
