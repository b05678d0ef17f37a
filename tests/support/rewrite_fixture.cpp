/*
 * Builds conference and security level records with known access sets, and reads such sets back
 * out of a file image. A record is filler first, then its text, then its sets at their offsets.
 * JoinRecords and RecordOf go opposite ways between single records and a whole file.
 */
#include "support/rewrite_fixture.h"

#include <algorithm>

#include "host/conference_record.h"
#include "host/security_level_record.h"
#include "platform/counted_string.h"
#include "support/host_fixture.h"

namespace support {

namespace {
// 126 bytes of 8 bits hold areas 0 to 1007.
constexpr size_t kSetSize = 126;

// Replaces all 126 bytes, so no filler bit is left to read as access. The record must reach at
// least to offset + 126, which is not checked here.
void PutSet(std::vector<uint8_t>& record, size_t offset, const std::vector<int>& areas) {
  std::vector<uint8_t> set = AreaSetBytes(areas);
  std::copy(set.begin(), set.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}
}  // namespace

std::vector<uint8_t> AreaSetBytes(const std::vector<int>& areas) {
  std::vector<uint8_t> set(kSetSize, 0);
  // Area 10 sets bit 2 of byte 1, the value 0x04. Area 1008 would need byte 126, so at() throws.
  // An area given twice changes nothing.
  for (int area : areas) set.at(static_cast<size_t>(area / 8)) |= static_cast<uint8_t>(1u << (area % 8));
  return set;
}

std::vector<int> AreasInSet(std::span<const uint8_t> record, size_t offset) {
  std::vector<int> areas;
  // The areas come out in ascending order, whatever order they were set in, so expected lists must
  // be sorted.
  for (int area = 0; area < static_cast<int>(kSetSize * 8); ++area)
    if (record[offset + static_cast<size_t>(area / 8)] & (1u << (area % 8))) areas.push_back(area);
  return areas;
}

std::vector<uint8_t> ConferenceRecord(std::string_view name, uint32_t seed, const std::vector<int>& access) {
  std::vector<uint8_t> record = FillerBytes(host::kConferenceRecordSize, seed);
  platform::WriteCountedString(record, host::kConferenceNameOffset, name, host::kConferenceNameMaxLength);
  PutSet(record, host::kConferenceAccessOffset, access);
  return record;
}

std::vector<uint8_t> SecurityLevelRecord(std::string_view title, uint32_t seed, const std::vector<int>& download,
                                         const std::vector<int>& upload) {
  std::vector<uint8_t> record = FillerBytes(host::kSecurityLevelRecordSize, seed);
  platform::WriteCountedString(record, host::kSecurityLevelTitleOffset, title, host::kSecurityLevelTitleMaxLength);
  PutSet(record, host::kSecurityLevelDownloadOffset, download);
  PutSet(record, host::kSecurityLevelUploadOffset, upload);
  return record;
}

std::vector<uint8_t> JoinRecords(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> file;
  for (const auto& record : records) file.insert(file.end(), record.begin(), record.end());
  return file;
}

std::vector<uint8_t> RecordOf(const std::vector<uint8_t>& file, size_t recordSize, size_t number) {
  // `number` must be 1 or more. With records of 100 bytes, number 2 needs a file of 200 and takes
  // bytes 100 to 199.
  if (file.size() < number * recordSize) return {};
  auto begin = file.begin() + static_cast<std::ptrdiff_t>((number - 1) * recordSize);
  return std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(recordSize));
}

}  // namespace support
