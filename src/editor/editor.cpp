#include "editor/editor.h"

#include "host/program_values.h"
#include "editor/editor_commands.h"
#include "editor/editor_items.h"
#include "editor/tag_list.h"
#include "ui/key_source.h"
#include "ui/pick_list.h"
#include "ui/prompt.h"
#include "ui/screen.h"

namespace editor {

namespace {

enum Command { kTag = 1, kInsert, kDelete, kClear, kProcess };

// The whole screen between the title and the key bar: 78 x 21 inside, two
// items of 39 columns per row, 42 items a page.
const ui::WindowSpec kListWindow{1, 2, 80, 24, true, 0x1F, 0x1F, 0x2F, ""};

constexpr uint8_t kExitAttribute = 0x4F;  // white on red
constexpr uint8_t kWarningAttribute = 0x4E;

// ESC: true when the editor is to end without processing. Asks first when
// something is tagged or changed; a dialog that cannot open drops the ESC.
bool ExitRequested() {
  if (tagList.count == 0 && !host::listChanged) return true;
  ui::SetGrowing(true);
  if (!ui::OpenWindow({22, 9, 58, 15, true, kExitAttribute, kExitAttribute, kExitAttribute, " Exit Request "})) {
    ui::SetGrowing(false);
    return false;
  }
  ui::WriteCentered(2, "All changes will be lost!", kWarningAttribute);
  bool abort = ui::AskYesNo("    Abort program (Y/N)", 2, 4, kExitAttribute, 'N');
  ui::CloseWindow();
  ui::SetGrowing(false);
  return abort;
}

}  // namespace

void RegisterEditorKeys() {
  ui::BindPickKey(ui::kKeySpace, kTag);
  ui::BindPickKey(ui::kKeyAltI, kInsert);
  ui::BindPickKey(ui::kKeyAltD, kDelete);
  ui::BindPickKey(ui::kKeyAltC, kClear);
  ui::BindPickKey(ui::kKeyF10, kProcess);
  ui::UnbindPickKey(ui::kKeyEnter);
}

bool RunEditor() {
  ShowMemoryFigure();
  host::listChanged = false;
  EmptyTagList();
  ForgetItemPosition();
  ui::PickList list;
  list.itemText = ItemText;
  list.itemCount = ItemCount();
  list.current = 1;
  list.firstVisible = 1;
  if (!ui::OpenWindow(kListWindow)) return true;
  ShowMemoryFigure();  // over the lower frame from the start, not only after the first command

  for (;;) {
    ui::PickResult result = ui::RunPickList(list);
    if (result.end == ui::PickEnd::Escape && ExitRequested()) {
      ui::CloseWindow();
      return false;
    }
    bool process = false;
    if (result.end == ui::PickEnd::Command) {
      switch (result.command) {
        case kTag: ToggleTag(list); break;
        case kInsert: InsertTagged(list); break;
        case kDelete: ToggleDelete(list); break;
        case kClear: ToggleClear(list); break;
        case kProcess: process = true; break;
      }
    }
    ShowMemoryFigure();
    if (process) {
      ui::CloseWindow();
      return true;
    }
  }
}

}  // namespace editor
