#include "host/rewrite_file_areas.h"

#include <algorithm>
#include <string>

#include "host/area_table.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "host/replace_file.h"
#include "host/start_replacement.h"
#include "host/status_window.h"
#include "platform/counted_string.h"
#include "platform/failures.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace host {

namespace {

std::string ShownCurrent() { return programValues.homeDir + "FILEAREA.DAT"; }
std::string ShownTemporary() { return programValues.homeDir + "FILEAREA.$$$"; }

// Opens FILEAREA.DAT and makes sure it still holds every record the area
// table names: a partial record or a missing one is a run-time fault here,
// before anything is written.
void OpenAreas(RecordFile& areas, const std::string& current) {
  if (!OpenRecordFile(areas, current, kFileAreaRecordSize)) ReportOpenFailure(areas, ShownCurrent());
  const long records = RecordCount(areas);
  long highestNamed = 0;
  for (const AreaNode* node = areaTable.head; node; node = node->next)
    if (!node->deleted) highestNamed = std::max<long>(highestNamed, node->oldNumber);
  if (highestNamed > records) {
    CloseRecordFile(areas);
    platform::RaiseFault(platform::kFaultShortRead, "short record in", current);
  }
}

}  // namespace

void CheckFileAreasRewrite() {
  CheckReplacementRewrite({ShownCurrent(), ShownTemporary()},
                          [](RecordFile& areas, const std::string& current) { OpenAreas(areas, current); });
}

void RewriteFileAreas() {
  const ReplacementPaths paths = PathsForReplacing(ShownCurrent());
  RecordFile areas;
  RecordFile newAreas;
  OpenAreas(areas, paths.current);
  if (!StartReplacement(areas, newAreas, paths, {ShownCurrent(), ShownTemporary()}, " Status ")) return;
  ui::WriteCentered(2, "Rewriting FILEAREA.DAT file!", ui::kNormalText);

  const std::vector<int> newNumbers = NewAreaNumbers(areaTable);
  for (const AreaNode* node = areaTable.head; node; node = node->next) {
    if (node->deleted) continue;
    std::vector<uint8_t> record = ReadRecord(areas, node->oldNumber);
    if (node->cleared)
      platform::WriteCountedString(record, kFileAreaNameOffset, kClearedAreaName, kFileAreaNameMaxLength);
    WriteRecord(newAreas, newNumbers[node->oldNumber], record);
    std::string name = platform::ReadCountedString(record, kFileAreaNameOffset, kFileAreaNameMaxLength);
    ui::WriteCentered(4, "Area: " + ui::PadRight(name, kFileAreaNameMaxLength), ui::kNormalText);
  }

  CommitRecordFile(newAreas);
  CloseRecordFile(newAreas);
  CloseRecordFile(areas);
  ReplaceWithBackup(paths.current, paths.backup, paths.temporary);
  CloseStatusWindow();
}

}  // namespace host
