#include "host/host_config.h"

#include "host/host_records.h"
#include "host/program_values.h"
#include "host/record_file.h"
#include "platform/counted_string.h"
#include "platform/little_endian.h"

namespace host {

std::vector<uint8_t> makewildRecord;
std::vector<uint8_t> nodeinfoRecord;

namespace {

// The first record of a host file opened as `openPath`; `shownPath` names it
// in the fatal report when it cannot be opened.
std::vector<uint8_t> ReadFirstRecord(const std::string& openPath, const std::string& shownPath, size_t recordSize) {
  RecordFile file;
  if (!OpenRecordFile(file, openPath, recordSize)) ReportOpenFailure(file, shownPath);
  std::vector<uint8_t> record = ReadRecord(file, 1);
  CloseRecordFile(file);
  return record;
}

// The size test gives 0 while the record is still empty, which makes both mode questions answer
// false.
uint8_t MakewildByte(size_t offset) { return offset < makewildRecord.size() ? makewildRecord[offset] : 0; }

}  // namespace

void ReadHostConfig() {
  makewildRecord = ReadFirstRecord(programValues.homeDir + "makewild.dat", programValues.homeDir + "MAKEWILD.DAT",
                                   kMakewildRecordSize);
  uint16_t areas = 0;
  platform::ReadU16At(makewildRecord, kMakewildAreaCountOffset, areas);
  programValues.areaCount = areas;

  std::string nodeinfoPath = NodeinfoDir() + "NODEINFO.DAT";
  nodeinfoRecord = ReadFirstRecord(nodeinfoPath, nodeinfoPath, kNodeinfoRecordSize);
  int32_t files = 0;
  platform::ReadI32At(nodeinfoRecord, kNodeinfoFileCountOffset, files);
  programValues.fileCount = files;
}

std::string DatabaseDir() {
  return platform::ReadCountedString(makewildRecord, kMakewildDatabaseDirOffset, kMakewildDatabaseDirMaxLength);
}

std::string NodeinfoDir() { return NodeinfoDirIn(makewildRecord); }

// Takes the record as an argument, so a freshly read one can be examined without replacing
// makewildRecord.
std::string NodeinfoDirIn(std::span<const uint8_t> makewild) {
  return platform::ReadCountedString(makewild, kMakewildNodeinfoDirOffset, kMakewildNodeinfoDirMaxLength);
}

bool MultiUser() { return MakewildByte(kMakewildMultiUserOffset) != 0; }

bool JournalMode() { return MakewildByte(kMakewildJournalModeOffset) == 2; }

}  // namespace host
