#include "host/rewrite_conference_access.h"

#include <string>

#include "host/area_set.h"
#include "host/area_table.h"
#include "host/conference_record.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "host/replace_file.h"
#include "host/status_window.h"
#include "platform/counted_string.h"
#include "platform/error_report.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace host {

void RewriteConferenceAccess() {
  const std::string current = homeDir + "CONFDESC.DAT";
  const std::string temporary = homeDir + "CONFDESC.$$$";
  RecordFile conferences;
  RecordFile newConferences;
  if (!OpenRecordFile(conferences, current, kConferenceRecordSize))
    platform::ReportError("Error opening: " + current, true);
  const long conferenceCount = RecordCount(conferences);  // a partial record faults before anything is written
  if (!CreateRecordFile(newConferences, temporary, kConferenceRecordSize)) {
    CloseRecordFile(conferences);
    platform::ReportError("Error opening: " + temporary, true);
  }
  if (!OpenStatusWindow(20, 9, 60, 15, " Updating File Access ")) {
    CloseRecordFile(newConferences);
    CloseRecordFile(conferences);
    return;
  }
  ui::WriteCentered(2, "Rewriting CONFDESC.DAT file!", kStatusAttribute);

  const std::vector<int> newNumbers = NewAreaNumbers(areaTable);
  for (long number = 1; number <= conferenceCount; ++number) {
    std::vector<uint8_t> record = ReadRecord(conferences, number);
    const std::string line =
        "Conf: " + ui::PadRight(platform::ReadCountedString(record, kConferenceNameOffset, kConferenceNameMaxLength), 25);
    AreaSet access = RemapAreaSet(ReadAreaSet(record, kConferenceAccessOffset), areaTable, newNumbers,
                                  [&](const AreaNode&) { ui::WriteCentered(4, line, kStatusAttribute); });
    StoreAreaSet(record, kConferenceAccessOffset, access);
    WriteRecord(newConferences, number, record);
  }

  CommitRecordFile(newConferences);
  CloseRecordFile(conferences);
  CloseRecordFile(newConferences);
  ReplaceWithBackup(current, homeDir + "CONFDESC.DVT", temporary);
  CloseStatusWindow();
}

}  // namespace host
