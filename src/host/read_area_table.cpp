#include "host/read_area_table.h"

#include <limits>
#include <new>

#include "host/area_table.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "host/status_window.h"
#include "platform/counted_string.h"
#include "platform/failures.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace host {

void ReadAreaTable() {
  RecordFile file;
  if (!OpenRecordFile(file, programValues.homeDir + "filearea.DAT", kFileAreaRecordSize))
    ReportOpenFailure(file, programValues.homeDir + "FILEAREA.DAT");

  bool windowOpen = OpenStatusWindow(20, 10, 60, 14, " Reading Data ");
  if (windowOpen) ui::WriteCentered(2, "Accessing file area definitions.", ui::kNormalText);

  long records = RecordCount(file);
  // oldNumber is a 16-bit record number: a longer file could not be told
  // apart area by area, and its tail would be lost on rewriting.
  if (records > std::numeric_limits<uint16_t>::max())
    platform::RaiseFault(platform::kFaultTooManyAreas, "too many records in", file.hostPath);

  ClearAreaTable(areaTable);
  try {
    for (long number = 1; number <= records; ++number) {
      std::vector<uint8_t> record = ReadRecord(file, number);
      AppendArea(areaTable, platform::ReadCountedString(record, kFileAreaNameOffset, kFileAreaNameMaxLength));
    }
  } catch (const std::bad_alloc&) {
    platform::RaiseFault(platform::kFaultOutOfMemory, "building the area table");
  }

  CloseRecordFile(file);
  if (windowOpen) CloseStatusWindow();
}

}  // namespace host
