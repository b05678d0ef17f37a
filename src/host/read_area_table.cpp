#include "host/read_area_table.h"

#include <algorithm>
#include <limits>
#include <new>
#include <span>
#include <vector>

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

namespace {

// FILEAREA.DAT is read this many records at a time: 216 records, 64 KiB at
// most, so 65,535 areas take 304 reads.
constexpr long kRecordsPerRead = 64 * 1024 / kFileAreaRecordSize;

}  // namespace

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
    ReserveAreas(areaTable, static_cast<size_t>(records));
    std::vector<uint8_t> block(static_cast<size_t>(std::min(records, kRecordsPerRead)) * kFileAreaRecordSize);
    for (long first = 1; first <= records; first += kRecordsPerRead) {
      const long count = std::min(kRecordsPerRead, records - first + 1);
      std::span<uint8_t> read(block.data(), static_cast<size_t>(count) * kFileAreaRecordSize);
      ReadRecords(file, first, read);
      for (size_t at = 0; at < read.size(); at += kFileAreaRecordSize)
        AppendArea(areaTable, platform::CountedStringView(read.subspan(at, kFileAreaRecordSize), kFileAreaNameOffset,
                                                          kFileAreaNameMaxLength));
    }
  } catch (const std::bad_alloc&) {
    platform::RaiseFault(platform::kFaultOutOfMemory, "building the area table");
  }

  CloseRecordFile(file);
  if (windowOpen) CloseStatusWindow();
}

}  // namespace host
