#include "ui/key_source.h"

#include <stdexcept>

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

}  // namespace ui
