#include "host/rewrite_security_levels.h"

#include <string>
#include <vector>

#include "host/area_set.h"
#include "host/area_table.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "host/security_level_record.h"
#include "host/status_window.h"
#include "platform/counted_string.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace host {

namespace {

// Remaps one set of the record and shows each area whose access is kept:
// `label` and the level title on `titleRow`, the area name on row 5.
void RemapAccess(std::vector<uint8_t>& record, size_t offset, const std::vector<int>& newNumbers,
                 const std::string& label, int titleRow) {
  const std::string title =
      label + platform::ReadCountedString(record, kSecurityLevelTitleOffset, kSecurityLevelTitleMaxLength);
  AreaSet access = RemapAreaSet(ReadAreaSet(record, offset), areaTable, newNumbers, [&](const AreaNode& node) {
    ui::WriteCentered(titleRow, title, ui::kNormalText);
    ui::WriteCentered(5, AreaName(node), ui::kNormalText);
  });
  StoreAreaSet(record, offset, access);
}

void OpenLevels(RecordFile& levels) {
  const std::string path = programValues.homeDir + "SECLEVEL.DAT";
  if (!OpenRecordFileToPatch(levels, path, kSecurityLevelRecordSize)) ReportOpenFailure(levels, path);
}

}  // namespace

void CheckSecurityLevelsRewrite() {
  RecordFile levels;
  OpenLevels(levels);
  RecordCount(levels);
  CloseRecordFile(levels);
}

void RewriteSecurityLevels() {
  RecordFile levels;
  OpenLevels(levels);
  if (!OpenStatusWindowOver(levels, 22, 9, 58, 15, " Updating SECURITY.DAT ")) return;

  // Every level is read and remapped before any is written, and all are
  // written back in one write (see WriteRecords), then synced: a failed read
  // leaves the file as it was, and no failure between records can leave
  // some levels in the new numbering and the rest in the old.
  const long levelCount = RecordCount(levels);
  const std::vector<int> newNumbers = NewAreaNumbers(areaTable);
  std::vector<uint8_t> remapped;
  remapped.reserve(static_cast<size_t>(levelCount) * kSecurityLevelRecordSize);
  for (long number = 1; number <= levelCount; ++number) {
    std::vector<uint8_t> record = ReadRecord(levels, number);
    ui::ClearWindow();
    RemapAccess(record, kSecurityLevelDownloadOffset, newNumbers, "Security Level (D/L): ", 2);
    RemapAccess(record, kSecurityLevelUploadOffset, newNumbers, "Security Level (U/L): ", 3);
    remapped.insert(remapped.end(), record.begin(), record.end());
  }
  if (!remapped.empty()) {
    WriteRecords(levels, 1, remapped);
    CommitRecordFile(levels);
  }

  CloseRecordFile(levels);
  CloseStatusWindow();
}

}  // namespace host
