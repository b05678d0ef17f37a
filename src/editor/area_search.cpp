#include "editor/area_search.h"

#include "editor/editor_items.h"
#include "filedb/upper_case.h"
#include "ui/key_source.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace editor {

namespace {

// Row 25 in the key bar's colours while the search line is open.
const ui::WindowSpec kSearchLine{1, 25, 80, 25, false, ui::kBarText, ui::kBarText, ui::kBarText, ""};
constexpr int kTextColumn = 13;      // after " Find area: "
constexpr size_t kLongestText = 30;  // an area name's most
constexpr int kHintColumn = 58;

std::string searched;  // the text of the last search; empty: none yet

void WriteLabel() { ui::WriteAt(2, 1, "Find area:", ui::kBarKey); }

// The text typed on the open search line; empty when ESC cancels it or
// Enter comes before anything was typed.
std::string AskText() {
  WriteLabel();
  ui::WriteAt(kHintColumn, 1, "Enter", ui::kBarKey);
  ui::WriteAt(kHintColumn + 5, 1, "-Find  ", ui::kBarText);
  ui::WriteAt(kHintColumn + 12, 1, "ESC", ui::kBarKey);
  ui::WriteAt(kHintColumn + 15, 1, "-Cancel", ui::kBarText);
  ui::RestoreCursor();
  std::string text;
  for (;;) {
    ui::WriteAt(kTextColumn, 1, std::string(kLongestText + 1, ' '), ui::kBarText);
    ui::WriteAt(kTextColumn, 1, text, ui::kBarText);
    ui::GotoXY(kTextColumn + static_cast<int>(text.size()), 1);
    const ui::Key key = ui::ReadKey();
    if (key == ui::kKeyEnter) break;
    if (key == ui::kKeyEscape) {
      text.clear();
      break;
    }
    if (key == ui::kKeyBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (key >= 0x20 && key < 256 && text.size() < kLongestText) {
      text.push_back(static_cast<char>(key));
    }
  }
  ui::HideCursor();
  return text;
}

// Moves the highlight to the first match from item `from` on (past the last
// item: from item 1); when there is none, row 25 says so until a key comes.
void FindFrom(ui::PickList& list, int from) {
  if (from > list.itemCount) from = 1;
  if (int found = FindArea(searched, from)) {
    list.current = found;
    return;
  }
  if (!ui::OpenWindow(kSearchLine)) return;
  WriteLabel();
  ui::WriteAt(kTextColumn, 1, "no area matches \"" + searched + "\"", ui::kBarText);
  ui::WriteAt(kHintColumn + 6, 1, "Press any key", ui::kBarText);
  ui::ReadKey();
  ui::CloseWindow();
}

}  // namespace

int FindArea(std::string_view text, int from) {
  const int count = ItemCount();
  if (text.empty() || from < 1 || from > count) return 0;
  const std::string wanted = filedb::UpperCase(text);
  const host::AreaNode* area = ItemArea(from);
  for (int step = 0, item = from; step < count; ++step) {
    if (filedb::UpperCase(host::AreaName(*area)).find(wanted) != std::string::npos) return item;
    if (++item > count) {
      item = 1;
      area = host::areaTable.head;
    } else {
      area = area->next;
    }
  }
  return 0;
}

void StartSearch(ui::PickList& list) {
  if (!ui::OpenWindow(kSearchLine)) return;
  std::string text = AskText();
  ui::CloseWindow();
  if (text.empty()) return;
  searched = text;
  FindFrom(list, list.current);
}

void SearchAgain(ui::PickList& list) {
  if (searched.empty()) StartSearch(list);
  else FindFrom(list, list.current + 1);
}

void SearchNext(ui::PickList& list) {
  if (!searched.empty()) FindFrom(list, list.current + 1);
}

void ForgetSearch() { searched.clear(); }

}  // namespace editor
