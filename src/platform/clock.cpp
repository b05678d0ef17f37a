#include "platform/clock.h"

#include <time.h>

#include <random>

namespace platform {

namespace {

DateTime SystemDateTime() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

void SystemDelay(int milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 ms becomes 1 s and 500,000,000 ns, since nanosleep rejects a nanosecond part of a full
  // second or more.
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // A signal ends the sleep early and leaves the remaining time in pause, so the next round sleeps
  // only the rest.
  while (nanosleep(&pause, &pause) != 0) {
  }
}

DateTimeSource dateTimeSource = SystemDateTime;
DelayFunction delayFunction = SystemDelay;
int64_t millisecondsDelayed = 0;

std::mt19937& Generator() {
  static std::mt19937 generator(std::random_device{}());
  return generator;
}

}  // namespace

DateTime CurrentDateTime() { return dateTimeSource(); }

int64_t MillisecondsOfDay() {
  DateTime now = CurrentDateTime();
  return ((now.hour * 60 + now.minute) * 60 + now.second) * 1000LL + now.millisecond;
}

void Delay(int milliseconds) {
  if (milliseconds > 0) millisecondsDelayed += milliseconds;
  delayFunction(milliseconds);
}

int64_t MillisecondsDelayed() { return millisecondsDelayed; }

uint32_t RandomBelow(uint32_t limit) {
  if (limit == 0) return 0;
  return std::uniform_int_distribution<uint32_t>(0, limit - 1)(Generator());
}

void ReplaceDateTimeSource(DateTimeSource source) { dateTimeSource = source ? source : SystemDateTime; }
void ReplaceDelay(DelayFunction delay) { delayFunction = delay ? delay : SystemDelay; }
void SeedRandom(uint32_t seed) { Generator().seed(seed); }

}  // namespace platform
