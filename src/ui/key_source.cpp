#include "ui/key_source.h"

#include <chrono>
#include <stdexcept>

#include "ui/ending_signals.h"

namespace ui {

namespace {
KeySource* installedSource = nullptr;

// A script that keeps being read after it ran out is a test gone wrong (a
// prompt that ignores ESC would otherwise wait for ever): end it loudly.
constexpr int kMaxReadsPastEnd = 1000;
}  // namespace

void InstallKeySource(KeySource* source) { installedSource = source; }

Key ReadKey() {
  if (!installedSource) return kKeyEscape;
  installedSource->Show();
  return installedSource->NextKey();
}

std::optional<Key> KeyIfWaiting() {
  if (!installedSource) return std::nullopt;
  return installedSource->KeyIfWaiting();
}

void ShowScreen() {
  NoticeHeldSignal();  // its notice is drawn into the model before it is shown
  if (installedSource) installedSource->Show();
}

void ShowScreenSoon() {
  static std::chrono::steady_clock::time_point lastShown;
  auto now = std::chrono::steady_clock::now();
  if (now - lastShown < std::chrono::milliseconds(100)) return;
  lastShown = now;
  ShowScreen();
}

Key ScriptedKeys::NextKey() {
  if (keys.empty() && whenEmpty) whenEmpty();
  if (keys.empty()) {
    if (++readsPastEnd > kMaxReadsPastEnd) throw std::runtime_error("scripted keys ran out");
    return kKeyEscape;
  }
  Key key = keys.front();
  keys.pop_front();
  return key;
}

std::optional<Key> ScriptedKeys::KeyIfWaiting() {
  if (keys.empty()) return std::nullopt;
  Key key = keys.front();
  keys.pop_front();
  return key;
}

}  // namespace ui
