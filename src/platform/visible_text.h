#pragma once
// Text for the program's own logs (DOVETAL.ERR, DOVETAL.LOG), which an
// operator reads with cat or less on a terminal. Names in it come from host
// files and paths, which anyone who can write the home directory may have
// chosen: a control byte there would reach the operator's terminal raw (ESC ]
// 0 ; ... BEL retitles it, other sequences clear it or move the cursor).
//
// Every byte below 0x20 except CR and LF, the line ends, is written in caret
// notation: '^' and the byte plus 0x40 (ESC "^[", BEL "^G", TAB "^I", NUL
// "^@"). DEL (0x7F), which terminals also act on, is "^?". Every other byte
// is kept, the code page 437 letters 0x80 to 0xFF among them, so a name
// without control bytes is written exactly as it is.
#include <string>
#include <string_view>

namespace platform {

// `text` with its control bytes made visible. The result holds none, so it
// comes through a second pass unchanged.
std::string WithControlBytesVisible(std::string_view text);

}  // namespace platform
