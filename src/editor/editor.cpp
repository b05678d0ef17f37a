#include "editor/editor.h"

#include <string>
#include <vector>

#include "filedb/file_database.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "editor/area_search.h"
#include "editor/editor_commands.h"
#include "editor/editor_items.h"
#include "editor/help_window.h"
#include "editor/preview.h"
#include "editor/request_windows.h"
#include "editor/tag_list.h"
#include "platform/host_path.h"
#include "ui/key_source.h"
#include "ui/linux_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "runs/files_outside_home.h"

namespace editor {

namespace {

enum Command {
  kTag = 1,
  kInsert,
  kInsertAfter,
  kDelete,
  kClear,
  kProcess,
  kProcessAsking,
  kHelp,
  kPreview,
  kSearch,
  kSearchAgain,
  kSearchNext,
};

// The whole screen between the title and the key bar: 78 x 21 inside, two
// items of 39 columns per row, 42 items a page.
const ui::WindowSpec kListWindow = ui::FramedWindow(1, 2, 80, 24);

// ESC: true when the editor is to end without processing. Asks first when
// something is tagged or changed.
bool Quits() { return !SomethingToLose() || ExitRequested(); }

// The directory MAKEWILD.DAT names for ALLFILES: host text, but for the home
// directory in it.
std::string DatabaseDirOnScreen() {
  return ui::ScreenTextWith(platform::ShownPath(host::DatabaseDir()), platform::ShownPath(host::programValues.homeDir));
}

// F10 with changes writes where MAKEWILD.DAT points and creates a missing
// ALLFILES: each only once the operator agreed. Where the files go is asked
// first; a directory the operator did not mean is better refused before the
// question of what to make in it.
bool ProcessingAgreed() {
  if (!host::programValues.listChanged) return true;
  std::vector<std::string> outside = runs::FilesOutsideHome();
  for (std::string& path : outside) path = ui::ScreenTextWith(path, platform::ShownPath(host::programValues.homeDir));
  if (!outside.empty() && !WriteOutsideRequested(outside)) return false;
  return !filedb::fileDbMissing || CreateRequested(DatabaseDirOnScreen());
}

}  // namespace

bool SomethingToLose() { return tagList.count != 0 || host::programValues.listChanged; }

void RegisterEditorKeys() {
  ui::BindPickKey(ui::kKeySpace, kTag);
  ui::BindPickKey(ui::kKeyAltI, kInsert);
  ui::BindPickKey(ui::kKeyAltA, kInsertAfter);
  ui::BindPickKey(ui::kKeyAltD, kDelete);
  ui::BindPickKey(ui::kKeyAltC, kClear);
  ui::BindPickKey(ui::kKeyF10, kProcess);
  // Many terminal emulators keep F10 for their menu: Ctrl-P and Alt-0 process
  // too, after a question, since they are easy to press by mistake.
  ui::BindPickKey(ui::kKeyCtrlP, kProcessAsking);
  ui::BindPickKey(ui::kKeyAlt0, kProcessAsking);
  ui::BindPickKey(ui::kKeyF1, kHelp);
  ui::BindPickKey(ui::kKeyQuestionMark, kHelp);
  ui::BindPickKey(ui::kKeyF2, kPreview);
  ui::BindPickKey(ui::kKeySlash, kSearch);
  ui::BindPickKey(ui::kKeyF3, kSearchAgain);
  ui::BindPickKey('n', kSearchNext);
  ui::BindPickKey('N', kSearchNext);
  ui::UnbindPickKey(ui::kKeyEnter);
}

bool RunEditor() {
  ShowMemoryFigure();
  host::programValues.listChanged = false;
  EmptyTagList();
  ForgetItemPosition();
  ForgetSearch();
  ui::PickList list;
  list.itemText = ItemText;
  list.itemCount = ItemCount();
  list.current = 1;
  list.firstVisible = 1;
  if (!ui::OpenWindow(kListWindow)) return true;
  ShowMemoryFigure();  // over the lower frame from the start, not only after the first command

  for (;;) {
    ui::PickResult result = ui::RunPickList(list);
    if (result.end == ui::PickEnd::Escape && Quits()) {
      ui::CloseWindow();
      return false;
    }
    bool process = false;
    if (result.end == ui::PickEnd::Command) {
      switch (result.command) {
        case kTag: ToggleTag(list); break;
        case kInsert: InsertTagged(list); break;
        case kInsertAfter: InsertTaggedAfter(list); break;
        case kDelete: ToggleDelete(list); break;
        case kClear: ToggleClear(list); break;
        case kProcess: process = true; break;
        case kProcessAsking: process = ProcessRequested(); break;
        case kHelp: ShowHelp(); break;
        case kPreview: ShowPreview(); break;
        case kSearch: StartSearch(list); break;
        case kSearchAgain: SearchAgain(list); break;
        case kSearchNext: SearchNext(list); break;
      }
    }
    if (process) process = ProcessingAgreed();
    ShowMemoryFigure();
    if (process) {
      ui::CloseWindow();
      return true;
    }
  }
}

}  // namespace editor
