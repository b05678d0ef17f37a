/*
 * Gives the shell tests a world of their own by replacing the process-wide sources of date, keys
 * and console output in SetUp and putting them back in TearDown.
 */
#pragma once
// A run of the program shell in a fresh current directory, with scripted keys,
// the console captured and a fixed date.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/console.h"
#include "app/shell_state.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "support/temp_dir.h"
#include "ui/key_source.h"
#include "ui/screen.h"

namespace apptest {

// The log shows this day as 03/07/2026 and the next as 03/08/2026.
inline platform::DateTime FixedDay() { return {2026, 3, 7, 14, 5, 9, 0}; }
inline platform::DateTime NextDay() { return {2026, 3, 8, 9, 0, 0, 0}; }

struct ShellTest : ::testing::Test {
  support::TempDir work;
  std::string console;
  ui::ScriptedKeys keys;
  char previousDirectory[4096] = {};

  void SetUp() override {
    ASSERT_NE(getcwd(previousDirectory, sizeof previousDirectory), nullptr);
    // The error log goes to the current directory, so each test gets its own.
    ASSERT_EQ(chdir(work.path.c_str()), 0);
    // A value from the user's environment would otherwise supply a home directory.
    unsetenv("WCHOME");
    platform::ReplaceDateTimeSource(FixedDay);
    app::ResetShellState();
    app::CaptureConsole(&console);
    ui::InitScreen();
    ui::InstallKeySource(&keys);
  }
  void TearDown() override {
    // The key source and the console capture point into this fixture and must be released before
    // it is destroyed.
    ui::InstallKeySource(nullptr);
    ui::FailWindowOpens(false);
    app::CaptureConsole(nullptr);
    platform::InstallErrorHandler(nullptr);
    platform::ReplaceDateTimeSource(nullptr);
    ASSERT_EQ(chdir(previousDirectory), 0);
  }
  std::string ErrorLog() {
    std::vector<uint8_t> bytes = support::ReadFileBytes(work.path + "DOVETAL.ERR");
    return std::string(bytes.begin(), bytes.end());
  }
};

}  // namespace apptest
