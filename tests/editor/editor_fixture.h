#pragma once
// Runs the editor on the screen model with a script of keys. When the script
// runs out, the screen is captured once (so a test sees what the editor shows
// while it waits for the next key) and ESC, Y are fed to end the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/area_table.h"
#include "host/program_values.h"
#include "platform/free_memory.h"
#include "editor/editor.h"
#include "editor/editor_items.h"
#include "editor/tag_list.h"
#include "ui/key_source.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace editor_test {

using ui::Key;

// What the screen showed when the script ran out.
struct Capture {
  bool taken = false;
  std::vector<std::string> rows;  // screen rows 1..25 as text (index 0 is row 1)
  std::string highlighted;        // the item drawn in 0x70, trailing blanks cut
};

inline std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The list window's items as drawn: rows 3..23, items of 39 columns from
// columns 2 and 41.
inline std::vector<std::string> ShownItems() {
  std::vector<std::string> items;
  for (int row = 3; row <= 23; ++row)
    for (int column : {2, 41}) {
      std::string text = TrimRight(ui::RowText(row).substr(column - 1, 39));
      if (!text.empty()) items.push_back(text);
    }
  return items;
}

inline std::string HighlightedItem() {
  for (int row = 3; row <= 23; ++row)
    for (int column : {2, 41})
      if (ui::CellAt(column, row).attribute == 0x70) return TrimRight(ui::RowText(row).substr(column - 1, 39));
  return {};
}

struct EditorTest : ::testing::Test {
  ui::ScriptedKeys keys;
  Capture capture;
  int refills = 0;

  void SetUp() override {
    ui::InitScreen();
    ui::InstallKeySource(&keys);
    ui::ResetPickKeys();
    editor::RegisterEditorKeys();
    editor::EmptyTagList();  // before the nodes it points at go
    editor::ForgetItemPosition();
    host::ClearAreaTable(host::areaTable);
    host::ResetProgramValues();
    capture = {};
    refills = 0;
    keys.keys.clear();
    keys.whenEmpty = [this] {
      if (!capture.taken) {
        capture.taken = true;
        for (int row = 1; row <= ui::kScreenRows; ++row) capture.rows.push_back(ui::RowText(row));
        capture.highlighted = HighlightedItem();
      }
      if (++refills <= 10) keys.keys.insert(keys.keys.end(), {ui::kKeyEscape, 'Y'});
    };
  }
  void TearDown() override {
    ui::InstallKeySource(nullptr);
    ui::FailWindowOpens(false);
    platform::SetNotionalHeap(std::nullopt);
  }

  // Areas named as given; areaCount as given or the number of names.
  void MakeAreas(const std::vector<std::string>& names, int count = -1) {
    for (const std::string& name : names) host::AppendArea(host::areaTable, name);
    host::programValues.areaCount = count < 0 ? static_cast<int>(names.size()) : count;
  }

  // A new run on a fresh table, for tests that try one thing several ways.
  void Afresh(const std::vector<std::string>& names) {
    TearDown();
    SetUp();
    MakeAreas(names);
  }

  bool Run(const std::vector<Key>& script) {
    keys.keys.assign(script.begin(), script.end());
    return editor::RunEditor();
  }

  // Every entry of the table as the editor would show it, items beyond the
  // listed ones by name only.
  static std::vector<std::string> AllItems() {
    std::vector<std::string> texts;
    for (int item = 1; item <= host::areaTable.count; ++item)
      texts.push_back(item <= editor::ItemCount() ? editor::ItemText(item) : std::string(host::AreaName(*host::AreaAt(host::areaTable, item))));
    return texts;
  }

  bool CaptureShows(const std::string& text) const {
    for (const std::string& row : capture.rows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace editor_test
