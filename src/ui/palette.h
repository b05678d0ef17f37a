#pragma once
// The screen's colours: one PC text attribute for each role (the background
// in the high nibble, the foreground in the low one, 0x80 for blinking).
// Everything drawn on the screen takes its colours from these names, so one
// role has one colour everywhere.
#include <cstdint>

namespace ui {

// The main screen, the framed windows on it and the status windows.
constexpr uint8_t kNormalText = 0x1F;     // white on blue
constexpr uint8_t kNormalMarked = 0x1E;   // yellow on blue: the marked letter of a label
constexpr uint8_t kWindowTitle = 0x2F;    // white on green
constexpr uint8_t kPickHighlight = 0x70;  // black on light grey: the pick list's highlight
// The bars on rows 1 and 25, the search line and the status line.
constexpr uint8_t kBarText = 0x30;     // black on cyan
constexpr uint8_t kBarKey = 0x34;      // red on cyan: a key named on a bar, the status line
constexpr uint8_t kBarStandby = 0xB4;  // blinking red on cyan
// Requests, messages and error reports.
constexpr uint8_t kAlertText = 0x4F;     // white on red
constexpr uint8_t kAlertMessage = 0x4E;  // yellow on red: a message's lines, a warning, an error's frame
// The text screen itself.
constexpr uint8_t kConsoleText = 0x07;  // light grey on black, the attribute at start-up
constexpr uint8_t kShadow = 0x08;       // dark grey on black, the character stays

}  // namespace ui
