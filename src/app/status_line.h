#pragma once
// The status line (row 25) while files are written, and the outside signals
// held meanwhile.
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// Row 25 of the screen, whatever window is open.
void WriteStatusLine(std::string_view text, uint8_t attribute);

// The standby line of the work that holds the signals again, with the
// signal that came in meanwhile named, after a notice took its place.
void RewriteStandbyLine();

// Work on the host's files is never left half done by an outside signal:
// while a SignalsHeld lives the signals are held, `standbyText` stands on
// the status line, and a signal that came in is named after it; RunShell
// ends the program by that signal once the work is over.
struct SignalsHeld {
  explicit SignalsHeld(std::string standbyText);
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace app
