#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/page_stack_size.h"
#include "app/shell.h"
#include "isam/engine.h"
#include "platform/free_memory.h"
#include "shell_fixture.h"
#include "support/host_fixture.h"

namespace {

using app_test::ShellTest;

// Too small a heap for the engine's eight page frames: one console line
// without a full stop, exit code 0, nothing logged.
TEST_F(ShellTest, NoMemoryForThePageStackIsOneConsoleLine) {
  support::TempDir home;
  support::WriteHostHome(home.path, {"Uploads", "Games"});
  platform::SetNotionalHeap(4096);
  int exitCode = app_test::RunShellOn(home.path);
  platform::SetNotionalHeap(std::nullopt);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(console, "Insufficient memory for pagestack 10000\n");
  EXPECT_FALSE(support::PathExists(work.path + "DOVETAL.ERR"));
}

std::vector<std::string> reports;
void RecordReport(std::string_view message, bool, std::string_view) { reports.emplace_back(message); }

// The page stack the engine start builds, by DOVETAL_PAGE_FRAMES and the
// heap: as many frames as asked for and memory allows beside the reserve,
// the smallest page stack for 8 and whenever the reserve does not fit, and
// the default for a setting that is not a number of frames (reported).
TEST(PageStackSize, FramesFollowTheSettingAndTheHeap) {
  constexpr uint64_t kFrame = 2472;
  constexpr uint64_t kRoomFor100 = (uint64_t{16} << 20) + 100 * kFrame + 50;
  struct Case {
    const char* setting;  // nullptr: unset
    uint64_t heap;
    uint16_t frames;
    bool reported;
  } cases[] = {
      {nullptr, kRoomFor100, 100, false},   // the default: as many as memory allows
      {"", kRoomFor100, 100, false},
      {"8", kRoomFor100, 8, false},         // the smallest page stack
      {"40", kRoomFor100, 40, false},
      {"65535", kRoomFor100, 100, false},
      {"7", kRoomFor100, 100, true},
      {"65536", kRoomFor100, 100, true},
      {"12x", kRoomFor100, 100, true},
      {"-9", kRoomFor100, 100, true},
      {nullptr, 1 << 20, 8, false},         // no room for the reserve: 8 frames as before
  };
  platform::InstallErrorHandler(RecordReport);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    if (c.setting) setenv("DOVETAL_PAGE_FRAMES", c.setting, 1);
    else unsetenv("DOVETAL_PAGE_FRAMES");
    reports.clear();
    platform::SetNotionalHeap(c.heap);
    app::StartEngine(app::PageFramesWanted());
    EXPECT_TRUE(isam::IsamStatus.ok) << isam::IsamStatus.code;
    EXPECT_EQ(isam::frameCount, c.frames);
    EXPECT_EQ(isam::engineSettings.pageFrameLimit, 0);
    if (c.reported) {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0], std::string("DOVETAL_PAGE_FRAMES=") + c.setting +
                                " is not a number of page frames from 8 to 65535; 65535 are asked for");
    } else {
      EXPECT_TRUE(reports.empty());
    }
    isam::IsamExit();
  }
  unsetenv("DOVETAL_PAGE_FRAMES");
  platform::SetNotionalHeap(std::nullopt);
  platform::InstallErrorHandler(nullptr);
}

}  // namespace
