#include "editor/preview.h"

#include <functional>

#include "filedb/area_file_count.h"
#include "filedb/file_database.h"
#include "host/action_log.h"
#include "host/area_table.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/rewrite_file_areas.h"
#include "platform/host_path.h"
#include "ui/linux_text.h"
#include "ui/text.h"
#include "ui/text_window.h"
#include "runs/files_outside_home.h"
#include "runs/run_files.h"

namespace editor {

namespace {

// 74 x 19 inside, over the list window.
const ui::WindowSpec kPreviewWindow = ui::FramedWindow(3, 3, 78, 23, " Preview: what F10 will do ");

constexpr const char* kColumnHeads = "     Old    New  Name";
constexpr const char* kCountHead = "File records";
constexpr size_t kCountColumn = 8 + 7 + 2 + 30 + 2;  // old, new, a gap, a name of 30 characters, a gap
constexpr const char* kOutsideHome = "     !! outside the home directory";
constexpr const char* kNotThereYet = "     !! not there: F10 asks, then creates it empty";

struct Lines {
  int width;
  std::vector<std::string> text;

  void Add(std::string line) { text.push_back(std::move(line)); }
  // Words wrapped at the width, every line after the first indented.
  void Wrapped(const std::string& line, size_t indent) {
    std::string rest = line;
    size_t limit = static_cast<size_t>(width);
    while (rest.size() > limit) {
      size_t cut = rest.rfind(' ', limit);
      if (cut == std::string::npos || cut <= indent) cut = limit;
      text.push_back(rest.substr(0, cut));
      rest = std::string(indent, ' ') + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    }
    text.push_back(rest);
  }
};

// The records ALLFILES holds under an old area number, right-aligned under
// the column head; "?" when the index could not be read.
std::string FileRecordCount(const filedb::AreaFileCount& count) {
  return ui::PadLeft(count.records < 0 ? "?" : ui::NumberText(count.records), std::string_view(kCountHead).size());
}

// One section of areas: its heading with the count, then one line per area
// that `belongs` picks, in table order, with the number of its file records
// while the file database is open.
void AreaSection(Lines& lines, const std::vector<int>& newNumbers, const std::string& heading, const std::string& what,
                 const std::function<bool(const host::AreaNode&)>& belongs) {
  const bool counted = filedb::fileDbOpen || filedb::fileDbMissing;
  std::vector<std::string> rows;
  long areas = 0;
  for (const host::AreaNode* area = host::areaTable.head; area; area = area->next) {
    if (!belongs(*area)) continue;
    ++areas;
    int newNumber = newNumbers[area->oldNumber];
    std::string newText = newNumber == 0 ? "-" : ui::NumberText(newNumber);
    // Right-aligned under the column heads.
    std::string row = ui::PadLeft(ui::NumberText(area->oldNumber), 8) + ui::PadLeft(newText, 7) + "  " + std::string(host::AreaName(*area));
    if (!counted) {
      rows.push_back(std::move(row));
      continue;
    }
    filedb::AreaFileCount count = filedb::CountAreaFiles(area->oldNumber);
    rows.push_back(ui::PadRight(row, kCountColumn) + FileRecordCount(count));
    if (count.unreached > 0)
      rows.push_back("                 (" + ui::NumberText(count.unreached) + " sort before \"!.!\": F10 never reaches them)");
  }
  if (areas == 0) {
    lines.Add(" " + heading + ": none");
    return;
  }
  lines.Wrapped(" " + heading + ": " + ui::NumberText(areas) + " (" + what + ")", 2);
  lines.Add(counted ? ui::PadRight(kColumnHeads, kCountColumn) + kCountHead : std::string(kColumnHeads));
  for (std::string& row : rows) lines.Add(std::move(row));
}

// A file F10 writes: what it is, then its full path on lines of its own.
// Paths are Linux text (the home directory, the program's own, the current
// one); a directory that MAKEWILD.DAT names is host text except for the home
// directory in it, and is marked when it leads outside the home directory.
void FileEntry(Lines& lines, const std::string& what, const std::string& hostPath, bool namedByMakewild) {
  lines.Wrapped("   " + what, 5);
  const std::string shown = platform::ShownPath(hostPath);
  const std::string shownHome = platform::ShownPath(host::programValues.homeDir);
  const std::string onScreen = namedByMakewild ? ui::ScreenTextWith(shown, shownHome) : ui::LinuxTextForScreen(shown);
  size_t room = static_cast<size_t>(lines.width) - 5;
  for (size_t start = 0; start < onScreen.size(); start += room) lines.Add("     " + onScreen.substr(start, room));
  if (namedByMakewild && runs::OutsideHome(hostPath)) lines.Add(kOutsideHome);
}

}  // namespace

std::vector<std::string> PreviewLines(int width) {
  Lines lines{width, {}};
  lines.Add("");
  if (!host::programValues.listChanged) {
    lines.Wrapped(" Nothing has been changed: F10 now ends Dovetal without writing anything.", 1);
    return lines.text;
  }
  const std::vector<int> newNumbers = host::NewAreaNumbers(host::areaTable);
  AreaSection(lines, newNumbers, "Areas to delete", "the area and its file records go",
              [](const host::AreaNode& area) { return area.deleted; });
  AreaSection(lines, newNumbers, "Areas to clear",
              "its file records go; the area stays, named \"" + std::string(host::kClearedAreaName) + "\"",
              [](const host::AreaNode& area) { return area.cleared; });
  AreaSection(lines, newNumbers, "Areas to renumber", "the area keeps its file records under the new number",
              [&](const host::AreaNode& area) { return host::Renumbered(area, newNumbers); });

  const std::string& home = host::programValues.homeDir;
  lines.Add("");
  lines.Wrapped(" Files F10 will write (home directory " + ui::LinuxTextForScreen(platform::ShownPath(home)) + "):", 2);
  FileEntry(lines, "the file database ALLFILES, with its .IX and .DIA files", filedb::FileDatabaseName() + ".DAT",
            true);
  if (filedb::fileDbMissing) lines.Add(kNotThereYet);
  FileEntry(lines, "FILEAREA.DAT, written as FILEAREA.$$$; the old one is kept as FILEAREA.DVT",
            home + "FILEAREA.DAT", false);
  FileEntry(lines, "CONFDESC.DAT, written as CONFDESC.$$$; the old one is kept as CONFDESC.DVT",
            home + "CONFDESC.DAT", false);
  FileEntry(lines, "MAKEWILD.DAT (the number of areas)", home + "MAKEWILD.DAT", false);
  FileEntry(lines, "NODEINFO.DAT (the number of file records)", host::NodeinfoDir() + "NODEINFO.DAT", true);
  FileEntry(lines, "SECLEVEL.DAT", home + "SECLEVEL.DAT", false);
  FileEntry(lines, "DOVETAL.RUN, copies of these files as they are now (dovetal --undo puts them back)",
            runs::RunDirectory(), false);
  FileEntry(lines, "DOVETAL.LOG, the action log", host::ActionLogPath(), false);
  FileEntry(lines, "DOVETAL.ERR, only when an error is reported", "DOVETAL.ERR", false);
  return lines.text;
}

void ShowPreview() {
  int width = kPreviewWindow.right - kPreviewWindow.left - 1;
  ui::ShowTextWindow(kPreviewWindow, PreviewLines(width), ui::TextWindowClose::Escape,
                     " ESC-Close  \x18\x19 PgUp PgDn-Scroll ");
}

}  // namespace editor
