#pragma once
// Time, delay and chance: the three things tests must be able to replace.
#include <cstdint>

namespace platform {

struct DateTime {
  int year, month, day;             // month and day from 1
  int hour, minute, second;         // 24-hour clock
  int millisecond;
};

DateTime CurrentDateTime();
int64_t MillisecondsOfDay();

// Waits `milliseconds`; every pause of the program goes through here.
void Delay(int milliseconds);
// The milliseconds asked of Delay since the program started, also of a
// replaced delay: a wait measured by it is the same whether a test shortens
// the pauses or not.
int64_t MillisecondsDelayed();

// A uniform number in 0..limit-1 (0 for a limit of 0).
uint32_t RandomBelow(uint32_t limit);

// Test replacements; a null function restores the real one.
using DateTimeSource = DateTime (*)();
using DelayFunction = void (*)(int milliseconds);
void ReplaceDateTimeSource(DateTimeSource source);
void ReplaceDelay(DelayFunction delay);
void SeedRandom(uint32_t seed);

}  // namespace platform
