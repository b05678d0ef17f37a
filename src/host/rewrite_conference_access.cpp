#include "host/rewrite_conference_access.h"

#include <string>

#include "host/area_set.h"
#include "host/area_table.h"
#include "host/conference_record.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "host/replace_file.h"
#include "host/start_replacement.h"
#include "host/status_window.h"
#include "platform/counted_string.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace host {

namespace {

std::string ShownCurrent() { return programValues.homeDir + "CONFDESC.DAT"; }
std::string ShownTemporary() { return programValues.homeDir + "CONFDESC.$$$"; }

// Opens CONFDESC.DAT; returns its number of records. A partial record faults
// here, before anything is written.
long OpenConferences(RecordFile& conferences, const std::string& current) {
  if (!OpenRecordFile(conferences, current, kConferenceRecordSize))
    ReportOpenFailure(conferences, ShownCurrent());
  return RecordCount(conferences);
}

}  // namespace

void CheckConferenceRewrite() {
  CheckReplacementRewrite({ShownCurrent(), ShownTemporary()},
                          [](RecordFile& conferences, const std::string& current) { OpenConferences(conferences, current); });
}

void RewriteConferenceAccess() {
  const ReplacementPaths paths = PathsForReplacing(ShownCurrent());
  RecordFile conferences;
  RecordFile newConferences;
  const long conferenceCount = OpenConferences(conferences, paths.current);
  if (!StartReplacement(conferences, newConferences, paths, {ShownCurrent(), ShownTemporary()},
                        " Updating File Access "))
    return;
  ui::WriteCentered(2, "Rewriting CONFDESC.DAT file!", ui::kNormalText);

  const std::vector<int> newNumbers = NewAreaNumbers(areaTable);
  for (long number = 1; number <= conferenceCount; ++number) {
    std::vector<uint8_t> record = ReadRecord(conferences, number);
    const std::string line =
        "Conf: " + ui::PadRight(platform::ReadCountedString(record, kConferenceNameOffset, kConferenceNameMaxLength), 25);
    AreaSet access = RemapAreaSet(ReadAreaSet(record, kConferenceAccessOffset), areaTable, newNumbers,
                                  [&](const AreaNode&) { ui::WriteCentered(4, line, ui::kNormalText); });
    StoreAreaSet(record, kConferenceAccessOffset, access);
    WriteRecord(newConferences, number, record);
  }

  CommitRecordFile(newConferences);
  CloseRecordFile(conferences);
  CloseRecordFile(newConferences);
  ReplaceWithBackup(paths.current, paths.backup, paths.temporary);
  CloseStatusWindow();
}

}  // namespace host
