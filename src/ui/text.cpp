/*
 * Builds padded text, paths and date and time strings as new values, leaving the arguments
 * untouched.
 */
#include "ui/text.h"

#include <cstdio>

namespace ui {

std::string NumberText(long value) { return std::to_string(value); }

std::string PadLeft(std::string_view text, size_t width) {
  // The sizes are unsigned, so the comparison must come first; subtracting from a smaller width
  // would wrap to a huge count.
  std::string padded(text.size() < width ? width - text.size() : 0, ' ');
  return padded.append(text);
}

std::string PadRight(std::string_view text, size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::string AddBackslash(std::string_view text) {
  std::string result(text);
  if (!result.empty() && result.back() != '\\' && result.back() != ':') result += '\\';
  return result;
}

std::string DateText(const platform::DateTime& when) {
  char text[16];
  // The remainders hold oversized values to two and four digits, so they fit the buffer.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", when.month % 100, when.day % 100, when.year % 10000);
  return text;
}

std::string TimeText(const platform::DateTime& when) {
  // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 01.
  int hour = when.hour % 12;
  if (hour == 0) hour = 12;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d %cm", hour, when.minute % 100, when.second % 100,
                when.hour < 12 ? 'a' : 'p');
  return text;
}

}  // namespace ui
