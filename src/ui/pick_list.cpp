/*
 * Keeps a highlighted item and a scroll position over a two-column list, redrawing before each
 * key. A key is looked up in the shared bindings first, then tested for ESC, then for movement.
 * Movement changes the position roughly and leaves it to one normalizing step to bring it back
 * into range, which drawing also runs because the caller may have changed the list or the window.
 */
#include "ui/pick_list.h"

#include <algorithm>
#include <map>

#include "ui/key_source.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace ui {

namespace {

constexpr int kSelectCommand = -1;  // the binding that ends the list with PickEnd::Select
constexpr int kItemsPerRow = 2;

std::map<Key, int>& Bindings() {
  static std::map<Key, int> bindings{{kKeyEnter, kSelectCommand}};
  return bindings;
}

// Items count from 1, so items 1 and 2 give row 0 and item 3 gives row 1.
int RowOf(int item) { return (item - 1) / kItemsPerRow; }  // 0-based list row

// Keeps `current` in 1..count and the first visible row such that `current`
// is on screen; `firstVisible` always starts a row.
void Normalize(PickList& list, int visibleRows) {
  if (list.current < 1 || list.current > list.itemCount) {
    list.current = 1;
    list.firstVisible = 1;
  }
  int lastRow = list.itemCount > 0 ? RowOf(list.itemCount) : 0;
  int firstRow = list.firstVisible >= 1 ? RowOf(list.firstVisible) : 0;
  int currentRow = RowOf(list.current);
  if (currentRow < firstRow) firstRow = currentRow;
  // Scrolls just far enough to show the current row at the bottom: with 3 visible rows from row 0
  // and item 9 current (row 4), the first row becomes 2 and `firstVisible` 5.
  if (currentRow >= firstRow + visibleRows) firstRow = currentRow - visibleRows + 1;
  // Stops scrolling where the last row sits at the bottom of the window; a list shorter than the
  // window stays at row 0.
  firstRow = std::clamp(firstRow, 0, std::max(0, lastRow - visibleRows + 1));
  if (currentRow < firstRow) firstRow = currentRow;
  list.firstVisible = firstRow * kItemsPerRow + 1;
}

void Move(PickList& list, Key key, int visibleRows) {
  int count = list.itemCount;
  if (count < 1) return;
  int page = visibleRows * kItemsPerRow;
  switch (key) {
    case kKeyRight: list.current = std::min(list.current + 1, count); break;
    case kKeyLeft: list.current = std::max(list.current - 1, 1); break;
    case kKeyDown:
      // Down does nothing when no item is directly below: from item 4 of 5, item 6 does not exist,
      // so the highlight stays.
      if (list.current + kItemsPerRow <= count) list.current += kItemsPerRow;
      break;
    case kKeyUp:
      if (list.current - kItemsPerRow >= 1) list.current -= kItemsPerRow;
      break;
    case kKeyPgDn:
      list.current = std::min(list.current + page, count);
      // Moving both by a page keeps the highlight at the same place in the window. `firstVisible`
      // may overshoot the list here; Normalize pulls it back.
      list.firstVisible += page;
      break;
    case kKeyPgUp:
      list.current = std::max(list.current - page, 1);
      list.firstVisible = std::max(list.firstVisible - page, 1);
      break;
    case kKeyHome:
      list.current = 1;
      list.firstVisible = 1;
      break;
    case kKeyEnd: list.current = count; break;
    default: return;
  }
  Normalize(list, visibleRows);
}

bool IsMovementKey(Key key) {
  return key == kKeyRight || key == kKeyLeft || key == kKeyDown || key == kKeyUp || key == kKeyPgDn ||
         key == kKeyPgUp || key == kKeyHome || key == kKeyEnd;
}

}  // namespace

void BindPickKey(Key key, int command) { Bindings()[key] = command; }

void UnbindPickKey(Key key) { Bindings().erase(key); }

void ResetPickKeys() { Bindings() = {{kKeyEnter, kSelectCommand}}; }

void DrawPickList(PickList& list) {
  int rows = WindowInnerHeight();
  int itemWidth = WindowInnerWidth() / kItemsPerRow;
  if (rows < 1 || itemWidth < 1) return;
  Normalize(list, rows);
  for (int row = 0; row < rows; ++row) {
    for (int slot = 0; slot < kItemsPerRow; ++slot) {
      int item = list.firstVisible + row * kItemsPerRow + slot;
      std::string text = item <= list.itemCount ? list.itemText(item) : std::string();
      // Each slot is written at full width, blank ones past the last item too, so scrolling leaves
      // no old text behind.
      text = PadRight(text, itemWidth).substr(0, itemWidth);
      uint8_t attribute = item == list.current ? list.highlightAttribute : list.itemAttribute;
      WriteAt(slot * itemWidth + 1, row + 1, text, attribute);
    }
  }
}

PickResult RunPickList(PickList& list) {
  for (;;) {
    DrawPickList(list);
    Key key = ReadKey();
    // Bindings come before ESC and the movement keys, so binding one of those replaces its usual
    // effect in the list.
    auto binding = Bindings().find(key);
    if (binding != Bindings().end()) {
      // The chosen item is left in `list.current`, which can be 1 even when `itemCount` is 0.
      if (binding->second == kSelectCommand) return PickResult{PickEnd::Select, 0, key};
      return PickResult{PickEnd::Command, binding->second, key};
    }
    if (key == kKeyEscape) return PickResult{PickEnd::Escape, 0, key};
    if (IsMovementKey(key)) Move(list, key, std::max(WindowInnerHeight(), 1));
  }
}

}  // namespace ui
