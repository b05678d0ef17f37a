#include "host/action_log.h"

#include <utility>
#include <vector>

#include "host/append_text_file.h"
#include "host/program_identity.h"
#include "host/program_values.h"
#include "host/status_window.h"
#include "platform/environment.h"
#include "platform/visible_text.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace host {

namespace {

std::string logDirectoryOverride;

constexpr std::string_view kNoneProcessed = " *  None processed!";

struct LogText {
  std::string text;
  // The one place that adds the line ending, so text passed in must not bring its own.
  void Line(std::string_view line) {
    text += line;
    text += "\r\n";
  }
  void Section(std::string_view heading, const std::vector<std::string>& lines) {
    Line("");
    Line(heading);
    Line("");
    if (lines.empty()) Line(kNoneProcessed);
    for (const std::string& line : lines) Line(line);
  }
};

std::string Number(long value) { return ui::NumberText(value); }

std::string RenumberedLine(long newNumber, long oldNumber) {
  return "  -  New Area: " + ui::PadRight(Number(newNumber), 3) + "  |  Old Area: " + Number(oldNumber);
}

constexpr std::string_view kLogName = "DOVETAL.LOG";

bool EndsInSeparator(std::string_view path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

std::string InDirectory(std::string directory) {
  if (!EndsInSeparator(directory)) directory += '/';
  return directory.append(kLogName);
}

}  // namespace

std::string ActionLogHeader(const std::string& date) {
  LogText log;
  log.Line(std::string(78, '-'));
  log.Line(std::string(kProgramTitle) + ", " + std::string(kCopyrightNotice));
  log.Line("Date: " + date);
  // A member is not moved by a plain return; without std::move the text would be copied.
  return std::move(log.text);
}

std::string actionLogWritten;

std::string ActionLogPath() {
  std::string named = platform::GetEnvironment("DOVETAL_LOG");
  if (!named.empty()) return EndsInSeparator(named) || platform::DirectoryExists(named) ? InDirectory(named) : named;
  // Beside the program only where no other user could have put a file or a
  // link in the log's place: otherwise a program installed for everyone (in
  // /usr/local/bin, say) and run as root would write there.
  const std::string ownDirectory = logDirectoryOverride.empty() ? platform::OwnDirectory() : logDirectoryOverride;
  const std::string besideProgram = InDirectory(ownDirectory);
  if (platform::DirectoryOnlyOwnUserWrites(ownDirectory) && platform::CanWriteFile(besideProgram)) return besideProgram;
  return programValues.homeDir + std::string(kLogName);
}

std::string ActionLogEntry(const AreaTable& table, const std::string& date, const std::string& started,
                           const std::string& finished) {
  std::vector<std::string> deletions, clearings, changes;
  const std::vector<int> newNumbers = NewAreaNumbers(table);
  long position = 0;
  for (const AreaNode* node = table.head; node; node = node->next) {
    ++position;
    if (node->deleted) deletions.push_back("File Area: " + ui::PadRight(Number(node->oldNumber), 3) + " DELETED!");
    // Clearings go by position, which counts deleted entries. With area 1 deleted and area 2
    // cleared in place, position and old number are both 2, so no renumbering line follows here.
    if (node->cleared) {
      clearings.push_back(" File Area: " + Number(position) + "  CLEARED!");
      if (position != node->oldNumber) clearings.push_back(RenumberedLine(position, node->oldNumber));
    }
    // Changes go by the new number, so that same area 2 is listed here as new 1, old 2. Deleted
    // entries are left out because their 0 is no area number.
    const int newNumber = newNumbers[node->oldNumber];
    if (!node->deleted && newNumber != node->oldNumber) changes.push_back(RenumberedLine(newNumber, node->oldNumber));
  }

  LogText log{ActionLogHeader(date)};
  log.Line("Started: " + started + "   Finished: " + finished);
  log.Section("Deletions:", deletions);
  log.Section("Clearings:", clearings);
  log.Section("Changes:", changes);
  return std::move(log.text);
}

std::string RunsActionLogEntry() {
  return platform::WithControlBytesVisible(
      ActionLogEntry(areaTable, ui::TodayText(), programValues.startTime, programValues.finishTime));
}

void WriteActionLog(const std::string& entry) {
  if (!OpenStatusWindow(22, 9, 58, 15, " Status ")) return;
  ui::ClearWindow();
  ui::WriteCentered(3, "Logging ALL actions!", ui::kNormalText);
  const std::string path = ActionLogPath();
  AppendTextFile(path, path, entry);
  actionLogWritten = path;
  CloseStatusWindow();
}

void CheckActionLog() {
  const std::string path = ActionLogPath();
  CheckTextFileAppendable(path, path);
}

void OverrideActionLogDirectory(std::string directory) { logDirectoryOverride = std::move(directory); }

}  // namespace host
