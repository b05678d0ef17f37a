#include "editor/request_windows.h"

#include <algorithm>
#include <string>

#include "ui/palette.h"
#include "ui/prompt.h"
#include "ui/screen.h"

namespace editor {

namespace {

// The wide requests, columns 5 to 76: 70 columns inside, a line of 66 with
// its margins.
constexpr size_t kRoom = 66;

// The warning lines from window row 2 on, centred; the prompt at column 2 of
// the row after the warning's blank line. The window starts on row 9, or
// higher when it would not end by row 23 otherwise.
bool AskInRequestWindow(int left, int right, const char* title, const std::vector<std::string>& warning,
                        std::string_view prompt) {
  const int promptRow = 3 + static_cast<int>(warning.size());
  const int top = std::max(2, std::min(9, 23 - (promptRow + 2)));
  ui::SetGrowing(true);
  bool opened = ui::OpenWindow(
      {left, top, right, top + 2 + promptRow, true, ui::kAlertText, ui::kAlertText, ui::kAlertText, title});
  if (!opened) {
    ui::SetGrowing(false);
    return false;
  }
  int row = 2;
  for (const std::string& line : warning) ui::WriteCentered(row++, line, ui::kAlertMessage);
  bool yes = ui::AskYesNo(prompt, 2, promptRow, ui::kAlertText, 'N');
  ui::CloseWindow();
  ui::SetGrowing(false);
  return yes;
}

// `path` in lines of at most `room` characters, each broken after a '/'
// where one is in its second half.
void AddWrappedPath(std::vector<std::string>& lines, std::string_view path, size_t room) {
  while (path.size() > room) {
    size_t cut = path.rfind('/', room - 1);
    cut = cut == std::string_view::npos || cut < room / 2 ? room : cut + 1;
    lines.emplace_back(path.substr(0, cut));
    path.remove_prefix(cut);
  }
  lines.emplace_back(path);
}

}  // namespace

bool ExitRequested() {
  return AskInRequestWindow(22, 58, " Exit Request ", {"All changes will be lost!"}, "    Abort program (Y/N)");
}

bool ProcessRequested() {
  return AskInRequestWindow(22, 58, " Process Request ", {"The host files will be rewritten!"},
                            "  Process the changes (Y/N)");
}

bool CreateRequested(std::string_view directory) {
  // A longer directory keeps its end, where its own name is.
  std::string shown(directory);
  if (shown.size() > kRoom) shown = "..." + shown.substr(shown.size() - (kRoom - 3));
  return AskInRequestWindow(5, 76, " Create Request ", {"ALLFILES is not in the database directory", shown},
                            "           Create an empty file database there (Y/N)");
}

bool WriteOutsideRequested(const std::vector<std::string>& paths) {
  // With its heading, as many lines as a window from row 2 to row 23 holds.
  constexpr size_t kMostLines = 15;
  std::vector<std::string> lines;
  for (const std::string& path : paths) AddWrappedPath(lines, path, kRoom);
  if (lines.size() > kMostLines) {
    lines.resize(kMostLines - 1);
    lines.emplace_back("... and more: F2 lists every file");
  }
  // One width for all, so the paths stand left-aligned in the centred block.
  size_t width = 0;
  for (const std::string& line : lines) width = std::max(width, line.size());
  for (std::string& line : lines) line.resize(width, ' ');
  lines.insert(lines.begin(), "F10 will write outside the home directory:");
  return AskInRequestWindow(5, 76, " Write Request ", lines, "              Process and write these files (Y/N)");
}

}  // namespace editor
