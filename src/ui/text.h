#pragma once
// Text helpers and the date and time pictures.
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace ui {

std::string NumberText(long value);
std::string PadLeft(std::string_view text, size_t width);   // never cuts
std::string PadRight(std::string_view text, size_t width);  // never cuts
// Appends a backslash unless the text is empty or ends in a backslash or colon.
std::string AddBackslash(std::string_view text);

// "mm/dd/yyyy" and "hh:mm:ss te" (12-hour clock, 0 shown as 12, "am" before
// noon, "pm" from noon on).
std::string DateText(const platform::DateTime& when);
std::string TimeText(const platform::DateTime& when);
inline std::string TodayText() { return DateText(platform::CurrentDateTime()); }
inline std::string NowText() { return TimeText(platform::CurrentDateTime()); }

}  // namespace ui
