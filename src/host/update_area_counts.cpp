#include "host/update_area_counts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/area_table.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "host/status_window.h"
#include "platform/error_report.h"
#include "platform/little_endian.h"

namespace host {

namespace {

// The areas that are not deleted (cleared ones count): the highest new number.
uint16_t KeptAreaCount() {
  const std::vector<int> newNumbers = NewAreaNumbers(areaTable);
  return static_cast<uint16_t>(*std::max_element(newNumbers.begin(), newNumbers.end()));
}

}  // namespace

void UpdateAreaCounts() {
  RecordFile makewild;
  if (!OpenRecordFile(makewild, homeDir + "makewild.dat", kMakewildRecordSize))
    platform::ReportError("Error opening: " + homeDir + "MAKEWILD.DAT", true);
  if (!OpenStatusWindow(22, 9, 58, 15, " Updating MAKEWILD.DAT ")) {
    CloseRecordFile(makewild);
    return;
  }

  makewildRecord = ReadRecord(makewild, 1);
  const uint16_t count = KeptAreaCount();
  platform::WriteU16At(makewildRecord, kMakewildAreaCountOffset, count);
  areaCount = count;
  WriteRecord(makewild, 1, makewildRecord);
  CloseRecordFile(makewild);

  const std::string nodeinfoPath = NodeinfoDir() + "NODEINFO.DAT";
  RecordFile nodeinfo;
  if (!OpenRecordFile(nodeinfo, nodeinfoPath, kNodeinfoRecordSize))
    platform::ReportError("Error opening: " + nodeinfoPath, true);
  nodeinfoRecord = ReadRecord(nodeinfo, 1);
  platform::WriteI32At(nodeinfoRecord, kNodeinfoFileCountOffset, static_cast<int32_t>(fileCount));
  WriteRecord(nodeinfo, 1, nodeinfoRecord);
  CloseRecordFile(nodeinfo);

  CloseStatusWindow();
}

}  // namespace host
