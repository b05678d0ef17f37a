#pragma once
// The fixture of the tests of the host-file steps: a fresh home directory
// as homeDir, an empty screen and the reports recorded; afterwards every
// setting those steps read or change is put back (the area table, the
// program's values, the window and file faults, the clock, the log's place).
#include <gtest/gtest.h>

#include "host/action_log.h"
#include "host/area_table.h"
#include "host/program_values.h"
#include "platform/clock.h"
#include "platform/file_fault.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"
#include "ui/screen.h"

namespace host_test {

struct HostFilesTest : ::testing::Test {
  support::TempDir home;
  support::ReportRecorder recorder;

  void SetUp() override {
    ui::InitScreen();
    host::ResetProgramValues();
    host::programValues.homeDir = home.path;
  }
  void TearDown() override {
    ui::FailWindowOpens(false);
    platform::DisarmFileFault();
    platform::ReplaceDateTimeSource(nullptr);
    host::OverrideActionLogDirectory({});
    host::ClearAreaTable(host::areaTable);
    host::ResetProgramValues();
  }
};

}  // namespace host_test
