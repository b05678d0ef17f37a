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
#include "platform/little_endian.h"

namespace host {

namespace {

// The areas that are not deleted (cleared ones count): the highest new number.
uint16_t KeptAreaCount() {
  // The list needs at least one number, since the iterator max_element returns is dereferenced
  // directly.
  const std::vector<int> newNumbers = NewAreaNumbers(areaTable);
  return static_cast<uint16_t>(*std::max_element(newNumbers.begin(), newNumbers.end()));
}

void OpenMakewild(RecordFile& makewild) {
  if (!OpenRecordFileToPatch(makewild, programValues.homeDir + "makewild.dat", kMakewildRecordSize))
    ReportOpenFailure(makewild, programValues.homeDir + "MAKEWILD.DAT");
}

// NODEINFO.DAT in the directory the MAKEWILD record names.
void OpenNodeinfo(RecordFile& nodeinfo, const std::vector<uint8_t>& makewild) {
  const std::string path = NodeinfoDirIn(makewild) + "NODEINFO.DAT";
  if (!OpenRecordFileToPatch(nodeinfo, path, kNodeinfoRecordSize)) ReportOpenFailure(nodeinfo, path);
}

// Patches the first record of `file`, synced to disk, and closes the file.
void WriteFirstRecord(RecordFile& file, const std::vector<uint8_t>& record) {
  WriteRecord(file, 1, record);
  // The commit needs the file still open, so it stands between the write and the close.
  CommitRecordFile(file);
  CloseRecordFile(file);
}

}  // namespace

void CheckAreaCountsUpdate() {
  RecordFile makewild;
  OpenMakewild(makewild);
  const std::vector<uint8_t> record = ReadRecord(makewild, 1);
  CloseRecordFile(makewild);
  RecordFile nodeinfo;
  OpenNodeinfo(nodeinfo, record);
  // The content is dropped; the read only tests that a first record is there.
  ReadRecord(nodeinfo, 1);
  CloseRecordFile(nodeinfo);
}

void UpdateAreaCounts() {
  RecordFile makewild;
  OpenMakewild(makewild);
  if (!OpenStatusWindowOver(makewild, 22, 9, 58, 15, " Updating MAKEWILD.DAT ")) return;

  makewildRecord = ReadRecord(makewild, 1);
  const uint16_t count = KeptAreaCount();
  platform::WriteU16At(makewildRecord, kMakewildAreaCountOffset, count);
  programValues.areaCount = count;
  WriteFirstRecord(makewild, makewildRecord);

  RecordFile nodeinfo;
  OpenNodeinfo(nodeinfo, makewildRecord);
  nodeinfoRecord = ReadRecord(nodeinfo, 1);
  platform::WriteI32At(nodeinfoRecord, kNodeinfoFileCountOffset, static_cast<int32_t>(programValues.fileCount));
  WriteFirstRecord(nodeinfo, nodeinfoRecord);

  CloseStatusWindow();
}

}  // namespace host
