#include "app/page_stack_size.h"

#include <string>

#include "isam/engine.h"
#include "platform/environment.h"
#include "platform/error_report.h"

namespace app {

namespace {

constexpr int32_t kSmallPageStack = 0x40000000;  // heap to keep that makes IsamInit build exactly 8 frames
constexpr int32_t kReserve = 16 << 20;            // kept free for the area table, windows and buffers

bool ParseFrames(const std::string& text, uint16_t& frames) {
  // Five digits at most keep the value to 99999, so stoul cannot throw; signs and spaces are
  // refused, while 00008 is read as 8.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long value = std::stoul(text);
  if (value < kSmallestPageFrames || value > kDefaultPageFrames) return false;
  frames = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

uint16_t PageFramesWanted() {
  std::string text = platform::GetEnvironment("DOVETAL_PAGE_FRAMES");
  uint16_t frames = kDefaultPageFrames;
  // A failed parse leaves frames untouched, so the default stands.
  if (!text.empty() && !ParseFrames(text, frames))
    platform::ReportError("DOVETAL_PAGE_FRAMES=" + text + " is not a number of page frames from 8 to 65535; " +
                              std::to_string(kDefaultPageFrames) + " are asked for",
                          false);
  return frames;
}

void StartEngine(uint16_t frames, uint8_t networkKind) {
  if (frames > kSmallestPageFrames) {
    isam::engineSettings.pageFrameLimit = frames;
    isam::IsamInit(networkKind, kReserve, 0);
    isam::engineSettings.pageFrameLimit = 0;
    if (isam::IsamStatus.ok || isam::IsamStatus.code != isam::kTooFewPageFrames) return;
  }
  isam::IsamInit(networkKind, kSmallPageStack, 0);
}

}  // namespace app
