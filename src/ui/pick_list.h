#pragma once
// The two-column pick list: items numbered across each row (1 and 2 on the
// first row, 3 and 4 on the second...), each half the window's inner width,
// padded or cut. It moves the highlight itself (arrows, PgUp, PgDn, Home,
// End) and returns on ESC, on the select key or on a bound command key.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/keys.h"
#include "ui/palette.h"

namespace ui {

struct PickList {
  std::function<std::string(int item)> itemText;
  int itemCount = 0;
  uint8_t itemAttribute = kNormalText;
  uint8_t highlightAttribute = kPickHighlight;
  int current = 1;       // updated by RunPickList
  int firstVisible = 1;  // updated by RunPickList
};

enum class PickEnd { Escape, Select, Command };

struct PickResult {
  PickEnd end;
  int command;  // for PickEnd::Command
  Key key;      // the key that ended the list
};

// Key bindings, shared by every pick list. Enter selects until unbound.
void BindPickKey(Key key, int command);
void UnbindPickKey(Key key);  // the key does nothing in the list any more
void ResetPickKeys();         // only Enter selects

// Draws the list in the current window (a current item outside 1..count
// becomes item 1, shown from the top) and handles keys until one ends it.
PickResult RunPickList(PickList& list);
void DrawPickList(PickList& list);

}  // namespace ui
