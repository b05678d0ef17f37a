#include "support/host_fixture.h"

#include <gtest/gtest.h>

#include "host/host_config.h"
#include "host/host_records.h"
#include "platform/counted_string.h"
#include "platform/error_report.h"
#include "platform/little_endian.h"
#include "support/temp_dir.h"

namespace support {

std::vector<uint8_t> FillerBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  for (uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The remainder is 0 to 254, so adding 1 gives 1 to 255 and never zero: a state of 510 gives
    // 1, one of 509 gives 255.
    byte = static_cast<uint8_t>(state % 255 + 1);
  }
  return bytes;
}

std::vector<uint8_t> FileAreaRecord(std::string_view name, uint32_t seed) {
  std::vector<uint8_t> record = FillerBytes(host::kFileAreaRecordSize, seed);
  // The limit is 255, not the field's own length, so a test can store a name that is too long.
  platform::WriteCountedString(record, host::kFileAreaNameOffset, name, 255);
  return record;
}

void WriteFileAreas(const std::string& path, const std::vector<std::string>& names) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < names.size(); ++i) {
    std::vector<uint8_t> record = FileAreaRecord(names[i], static_cast<uint32_t>(i + 1));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  WriteFileBytes(path, bytes);
}

std::vector<uint8_t> MakewildRecord(const MakewildFields& fields) {
  // The seed is fixed, so two records differ only in the fields passed in.
  std::vector<uint8_t> record = FillerBytes(host::kMakewildRecordSize, 5379);
  platform::WriteCountedString(record, host::kMakewildDatabaseDirOffset, fields.databaseDir, host::kMakewildDatabaseDirMaxLength);
  platform::WriteCountedString(record, host::kMakewildNodeinfoDirOffset, fields.nodeinfoDir, host::kMakewildNodeinfoDirMaxLength);
  record[host::kMakewildMultiUserOffset] = fields.multiUser;
  record[host::kMakewildJournalModeOffset] = fields.journalMode;
  platform::WriteU16(record.data() + host::kMakewildAreaCountOffset, fields.areaCount);
  return record;
}

std::vector<uint8_t> NodeinfoRecord(int32_t fileCount) {
  std::vector<uint8_t> record = FillerBytes(host::kNodeinfoRecordSize, 238);
  platform::WriteI32(record.data() + host::kNodeinfoFileCountOffset, fileCount);
  return record;
}

void WriteHostHome(const std::string& dir, const std::vector<std::string>& names, int32_t fileCount) {
  WriteFileAreas(dir + "FILEAREA.DAT", names);
  // The area count is a 16-bit field, so `names` must hold fewer than 65536 entries.
  MakewildFields fields{dir, dir, 0, 0, static_cast<uint16_t>(names.size())};
  WriteFileBytes(dir + "MAKEWILD.DAT", MakewildRecord(fields));
  WriteFileBytes(dir + "NODEINFO.DAT", NodeinfoRecord(fileCount));
}

void ShareFileDatabase(const std::string& dir) {
  std::vector<uint8_t> makewild = ReadFileBytes(dir + "MAKEWILD.DAT");
  // The home must have been written before: a missing file reads as empty, and at() then throws
  // instead of writing out of bounds.
  makewild.at(host::kMakewildMultiUserOffset) = 1;
  WriteFileBytes(dir + "MAKEWILD.DAT", makewild);
}

}  // namespace support

namespace support {

namespace {
// The handler is a plain function with no object to write to, so the reports are kept here. Use
// one recorder at a time: a second one clears the list, and the first to be destroyed removes the
// handler for both.
std::vector<RecordedReport> recordedReports;
void RecordReport(std::string_view message, bool fatal, std::string_view reason) {
  // The views are copied into strings, as the text need not outlive the call.
  recordedReports.push_back({std::string(message), fatal, std::string(reason)});
}
}  // namespace

ReportRecorder::ReportRecorder() {
  recordedReports.clear();
  platform::InstallErrorHandler(RecordReport);
}

ReportRecorder::~ReportRecorder() { platform::InstallErrorHandler(nullptr); }

const std::vector<RecordedReport>& ReportRecorder::reports() const { return recordedReports; }

void ExpectFatalOpenReport(const ReportRecorder& recorder, const std::function<void()>& step,
                           const std::string& shownPath) {
  EXPECT_THROW(step(), platform::ProgramEnd);
  ASSERT_EQ(recorder.reports().size(), 1u);
  EXPECT_EQ(recorder.reports()[0].message, "Error opening: " + shownPath);
  EXPECT_TRUE(recorder.reports()[0].fatal);
}

platform::RunTimeFault RunTimeFaultOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::RunTimeFault& fault) {
    return fault;
  }
  ADD_FAILURE() << "expected a run-time fault";
  return {0, ""};
}

}  // namespace support
