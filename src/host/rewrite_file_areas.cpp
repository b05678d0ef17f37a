#include "host/rewrite_file_areas.h"

#include <string>

#include "host/area_table.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "host/replace_file.h"
#include "host/status_window.h"
#include "platform/counted_string.h"
#include "platform/error_report.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace host {

namespace {
constexpr std::string_view kClearedAreaName = "Cleared by Dovetal v1.07";
}

void RewriteFileAreas() {
  const std::string current = homeDir + "FILEAREA.DAT";
  const std::string temporary = homeDir + "FILEAREA.$$$";
  RecordFile areas;
  RecordFile newAreas;
  if (!OpenRecordFile(areas, current, kFileAreaRecordSize)) platform::ReportError("Error opening: " + current, true);
  RecordCount(areas);  // a partial record faults here, before anything is written
  if (!CreateRecordFile(newAreas, temporary, kFileAreaRecordSize)) {
    CloseRecordFile(areas);
    platform::ReportError("Error opening: " + temporary, true);
  }
  if (!OpenStatusWindow(20, 9, 60, 15, " Status ")) {
    CloseRecordFile(newAreas);
    CloseRecordFile(areas);
    return;
  }
  ui::WriteCentered(2, "Rewriting FILEAREA.DAT file!", kStatusAttribute);

  const std::vector<int> newNumbers = NewAreaNumbers(areaTable);
  for (const AreaNode* node = areaTable.head; node; node = node->next) {
    if (node->deleted) continue;
    std::vector<uint8_t> record = ReadRecord(areas, node->oldNumber);
    if (node->cleared)
      platform::WriteCountedString(record, kFileAreaNameOffset, kClearedAreaName, kFileAreaNameMaxLength);
    WriteRecord(newAreas, newNumbers[node->oldNumber], record);
    std::string name = platform::ReadCountedString(record, kFileAreaNameOffset, kFileAreaNameMaxLength);
    ui::WriteCentered(4, "Area: " + ui::PadRight(name, kFileAreaNameMaxLength), kStatusAttribute);
  }

  CommitRecordFile(newAreas);
  CloseRecordFile(newAreas);
  CloseRecordFile(areas);
  ReplaceWithBackup(current, homeDir + "FILEAREA.DVT", temporary);
  CloseStatusWindow();
}

}  // namespace host
