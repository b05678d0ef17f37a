// Engine start and end: the page stack's size against the notional heap,
// the calls refused before the start, and the no-memory paths of an open.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "engine_fixture.h"

namespace isam_test {
namespace {

using namespace isam;

TEST(EngineStart, EveryCallBeforeInitReportsNotInitialised) {
  ASSERT_FALSE(engineInitialised);
  IsamFile* file = nullptr;
  int32_t number = 0;
  uint8_t record[32];
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"IsamCreate", [] { IsamCreate("X", 30, 0, kSixKeys); }},
      {"IsamOpen", [&] { IsamOpen(file, "X", false, false, false, false); }},
      {"IsamClose", [&] { IsamClose(file); }},
      {"IsamCloseAll", [] { IsamCloseAll(); }},
      {"IsamExit", [] { IsamExit(); }},
      {"RecordGet", [&] { RecordGet(file, 1, record, false); }},
      {"RecordPut", [&] { RecordPut(file, 1, record, false); }},
      {"RecordAdd", [&] { RecordAdd(file, number, record); }},
      {"RecordDelete", [&] { RecordDelete(file, 1); }},
  };
  for (const auto& [name, call] : calls) {
    call();
    EXPECT_FALSE(IsamStatus.ok) << name;
    EXPECT_EQ(IsamStatus.code, kNotInitialised) << name;
  }
  ResetStatus();
}

TEST(EngineStart, PageStackSizeFollowsTheHeap) {
  constexpr uint64_t kPerFrame = 2472;
  struct Case {
    uint64_t heap;
    int32_t heapToKeep;
    uint16_t frameLimit;
    int32_t frames;  // 0: refused with 10000
  } cases[] = {
      {uint64_t{1} << 30, 0x40000000, 0, 8},          // the program's small stack
      {7 * kPerFrame + 100, 0x40000000, 0, 0},        // not even 8
      {20 * kPerFrame + 100, 0, 0, 20},               // as many as memory allows
      {20 * kPerFrame + 100, 5 * kPerFrame, 0, 15},   // less what is to be kept
      {20 * kPerFrame, -5, 0, 20},                    // a negative keep counts as 0
      {20 * kPerFrame + 100, 0, 12, 12},              // no more than the limit
      {20 * kPerFrame + 100, 0, 50, 20},              // a limit memory cannot reach
      {uint64_t{1} << 30, 0x40000000, 100, 8},        // the small stack stays small
  };
  for (const Case& c : cases) {
    platform::SetNotionalHeap(c.heap);
    engineSettings.pageFrameLimit = c.frameLimit;
    int32_t result = IsamInit(0, c.heapToKeep, 0);
    if (c.frames == 0) {
      EXPECT_EQ(IsamStatus.code, kTooFewPageFrames);
      EXPECT_FALSE(engineInitialised);
      EXPECT_EQ(platform::FreeMemory(), c.heap);  // every frame given back
    } else {
      EXPECT_TRUE(IsamStatus.ok) << c.heap;
      EXPECT_EQ(result, c.frames) << c.heap;
      IsamInit(0, c.heapToKeep, 0);
      EXPECT_EQ(IsamStatus.code, kAlreadyInitialised);
      EXPECT_EQ(frameCount, c.frames);
      IsamExit();
      EXPECT_TRUE(IsamStatus.ok);
      EXPECT_EQ(platform::FreeMemory(), c.heap);
    }
  }
  engineSettings.pageFrameLimit = 0;
  platform::SetNotionalHeap(std::nullopt);
}

// The largest stack starts as one ring of empty frames, each met once.
TEST(EngineStart, LargestStackIsOneRing) {
  platform::SetNotionalHeap(uint64_t{1} << 30);
  ASSERT_EQ(IsamInit(0, 0, 0), 65535) << IsamStatus.code;
  std::set<const PageFrame*> seen;
  const PageFrame* frame = ringHead;
  for (int i = 0; i < frameCount; ++i, frame = frame->next) {
    ASSERT_TRUE(seen.insert(frame).second) << "frame " << i << " met twice";
    ASSERT_EQ(frame->next->previous, frame) << i;
    EXPECT_EQ(frame->owner, nullptr);
  }
  EXPECT_EQ(frame, ringHead);
  IsamExit();
  EXPECT_TRUE(IsamStatus.ok);
  platform::SetNotionalHeap(std::nullopt);
}

// When the system refuses the memory of the frames the heap allows, the
// stack is built with half as many, and so on; below 8 frames the start
// fails. Every frame not built is given back to the heap. Run in a child
// process whose data size is limited.
TEST(EngineStart, RefusedMemoryHalvesTheStack) {
  constexpr uint64_t kHeap = uint64_t{1} << 30;
  constexpr uint64_t kPerFrame = 2472;
  struct Case {
    uint64_t allowedBytes;  // beyond the data the process already has
    int32_t frames;         // 0: refused with 10000
  } cases[] = {
      {60u << 20, 16383},  // 65535 and 32767 frames do not fit, 16383 do
      {16u << 10, 0},      // not even 8
  };
  for (const Case& c : cases) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::SetNotionalHeap(kHeap);
      uint64_t dataBytes = 0;
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0) dataBytes = std::stoull(line.substr(7)) * 1024;
      rlimit limit{dataBytes + c.allowedBytes, RLIM_INFINITY};
      setrlimit(RLIMIT_DATA, &limit);
      int32_t frames = IsamInit(0, 0, 0);
      bool asExpected = c.frames == 0 ? IsamStatus.code == kTooFewPageFrames && !engineInitialised &&
                                            platform::FreeMemory() == kHeap
                                      : IsamStatus.ok && frames == c.frames &&
                                            platform::FreeMemory() == kHeap - c.frames * kPerFrame;
      if (engineInitialised) IsamExit();
      _exit(asExpected && platform::FreeMemory() == kHeap ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.allowedBytes;
  }
}

TEST_F(EngineTest, NoMemoryForTheDatabaseRecord) {
  IsamFile* file = nullptr;
  auto Open = [&] { IsamOpen(file, Name(), false, false, false, false); };
  IsamCreate(Name(), 297, 6, kSixKeys);
  ASSERT_TRUE(IsamStatus.ok);
  platform::SetNotionalHeap(100);  // the frames are already made
  Open();
  EXPECT_EQ(IsamStatus.code, kNoMemoryForOpen);
  IsamCreate(Name(), 297, 6, kSixKeys);
  EXPECT_EQ(IsamStatus.code, kNoMemoryForCreate);
  platform::SetNotionalHeap(sizeof(IsamFile) + 10);
  Open();
  EXPECT_EQ(IsamStatus.code, kNoMemoryForDescriptors);
  EXPECT_EQ(platform::FreeMemory(), sizeof(IsamFile) + 10);
}

}  // namespace
}  // namespace isam_test
