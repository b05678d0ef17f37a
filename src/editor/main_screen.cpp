#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "host/program_identity.h"
#include "platform/free_memory.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace editor {

namespace {

constexpr uint8_t kHatchCharacter = 177;
constexpr uint64_t kLargestMemoryFigure = 9999;  // kB: " Memory: 9999k " ends in column 80

// Key and meaning are separate because each is written in its own colour; the gaps between entries
// are blanks inside the strings.
struct BarEntry {
  const char* key;
  const char* meaning;
};
constexpr BarEntry kKeyBar[] = {{"Alt-C", "-Clear  "}, {"Alt-D", "-Delete  "}, {"Alt-I", "-Insert  "},
                                {"SPACE-", "Tag  "},   {"F10", "-Process  "},  {"   ESC", "-QUIT"}};

// Width of the last figure written: a shorter one covers its leftovers.
size_t shownFigureWidth = 0;

void ClearRow(int row, uint8_t attribute) {
  ui::SetAttribute(attribute);
  ui::GotoXY(1, row);
  ui::ClearToEndOfLine();
}

}  // namespace

void DrawMainScreen() {
  ui::SetShadow(true);
  ui::SetAttribute(ui::kNormalText);
  ui::SetClearCharacter(kHatchCharacter);
  ui::ClearWindow();
  ui::SetClearCharacter(' ');

  ClearRow(1, ui::kBarText);
  std::string title(" ");
  title.append(host::kProgramTitle).append(", ").append(host::kCopyrightNotice);
  ui::WriteText(title);

  ClearRow(25, ui::kBarText);
  int column = 3;
  for (const BarEntry& entry : kKeyBar) {
    ui::WriteAbsolute(column, 25, entry.key, ui::kBarKey);
    column += static_cast<int>(std::string(entry.key).size());
    ui::WriteAbsolute(column, 25, entry.meaning, ui::kBarText);
    column += static_cast<int>(std::string(entry.meaning).size());
  }
  shownFigureWidth = 0;
  ShowMemoryFigure();
}

void ShowMemoryFigure() {
  uint64_t kilobytes = std::min(platform::FreeMemory() / 1024, kLargestMemoryFigure);
  std::string figure = " Memory: " + ui::NumberText(static_cast<long>(kilobytes)) + "k ";
  std::string shown = ui::PadRight(figure, shownFigureWidth);
  shownFigureWidth = figure.size();
  ui::WriteAbsolute(66, 24, shown, ui::kNormalText);
}

}  // namespace editor
