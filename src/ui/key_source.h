#pragma once
// Where keys come from and where the screen model is shown: the one seam
// between the screen services and the world. The terminal backend implements
// it for real; tests use a scripted source.
#include <deque>
#include <functional>
#include <optional>

#include "ui/keys.h"

namespace ui {

struct KeySource {
  virtual ~KeySource() = default;
  virtual void Show() = 0;     // bring the display up to date with the model
  virtual Key NextKey() = 0;   // wait for the next key
  // The next key when one is waiting, without waiting for one.
  virtual std::optional<Key> KeyIfWaiting() { return std::nullopt; }
};

void InstallKeySource(KeySource* source);  // nullptr: no source (ReadKey gives ESC)

// Shows the model and waits for the next key.
Key ReadKey();

// A key already pressed, for work that offers a key while it runs (ESC
// while a lock is retried); nothing when none is waiting or there is no source.
std::optional<Key> KeyIfWaiting();

// Brings the display up to date without waiting for a key, for work that
// runs between key reads (the processing steps and their status windows).
// Windows opening and closing show at once; other writes at most every
// 100 ms of real time, so a busy loop of writes costs little.
void ShowScreen();
void ShowScreenSoon();

// A key source for tests: hands out its keys in order. When they run out it
// calls `whenEmpty` if set (a test may add keys or fail), otherwise gives ESC,
// so a test never hangs; a script read far past its end throws
// std::runtime_error, so a loop that ignores ESC fails instead of spinning.
struct ScriptedKeys : KeySource {
  std::deque<Key> keys;
  std::function<void()> whenEmpty;
  int shows = 0;
  int readsPastEnd = 0;
  void Show() override { ++shows; }
  Key NextKey() override;
  // The next key of the script, if any; never calls `whenEmpty`.
  std::optional<Key> KeyIfWaiting() override;
};

}  // namespace ui
