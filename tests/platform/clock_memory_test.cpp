/*
 * Checks the clock, the random numbers and the notional heap, and undoes the replaced time source,
 * delay and heap limit so that they do not reach later tests.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/free_memory.h"

using namespace platform;

TEST(Clock, ReplaceableSourceAndDelay) {
  static int delayed = 0;
  ReplaceDateTimeSource([] { return DateTime{2026, 12, 18, 13, 5, 3, 250}; });
  ReplaceDelay([](int milliseconds) { delayed += milliseconds; });
  EXPECT_EQ(MillisecondsOfDay(), ((13 * 60 + 5) * 60 + 3) * 1000 + 250);
  Delay(700);
  EXPECT_EQ(delayed, 700);
  ReplaceDateTimeSource(nullptr);
  ReplaceDelay(nullptr);
  EXPECT_GE(CurrentDateTime().year, 2024);
}

TEST(Random, StaysBelowTheLimit) {
  SeedRandom(42);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(RandomBelow(500), 500u);
  EXPECT_EQ(RandomBelow(0), 0u);
}

TEST(NotionalHeap, TakesAndGivesBack) {
  SetNotionalHeap(10000);
  EXPECT_EQ(FreeMemory(), 10000u);
  EXPECT_TRUE(TakeMemory(6000));
  // 4000 are left, so the second request is refused and must take nothing.
  EXPECT_FALSE(TakeMemory(6000));
  EXPECT_EQ(FreeMemory(), 4000u);
  GiveBackMemory(6000);
  EXPECT_EQ(FreeMemory(), 10000u);
  SetNotionalHeap(std::nullopt);
  EXPECT_GT(FreeMemory(), 10000u);
}
