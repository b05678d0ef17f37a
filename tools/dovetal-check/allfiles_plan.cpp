#include "allfiles_plan.h"

#include <algorithm>
#include <set>

#include "filedb/file_keys.h"
#include "filedb/file_record.h"
#include "platform/little_endian.h"
#include "platform/os_file.h"
#include "platform/visible_text.h"

namespace {

// The records entries refer to: key 1's first, in its order, then the
// others', each once.
std::vector<int32_t> ReferredRecords(const std::vector<isam::KeyState>& keys) {
  std::vector<int32_t> records;
  std::set<int32_t> seen;
  for (const isam::KeyState& key : keys)
    for (const isam::KeyEntry& entry : key.entries)
      if (seen.insert(entry.second).second) records.push_back(entry.second);
  return records;
}

std::string HexLines(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 32 == 0) text += i == 0 ? "  hex: " : "\n       ";
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text.empty() ? "  hex: (none)\n" : text + "\n";
}

}  // namespace

isam::RepairPlan PlanFromRecords(isam::IsamFile& file, std::vector<SalvagedRecord>& salvaged) {
  isam::RepairPlan plan;
  plan.keyEntries.resize(static_cast<size_t>(file.keyCount) + 1);
  const isam::DataState chainOnly = isam::ReadDataState(file, isam::RecordRange::wholeFile);
  isam::DataState data = chainOnly;
  std::vector<isam::KeyState> keys;
  for (int keyNumber = 1; keyNumber <= file.keyCount; ++keyNumber) keys.push_back(isam::ReadKeyState(file, keyNumber));
  // The sections' links are judged against allocCount: while the walks run it
  // counts every record the file holds, so a short one hides no live record.
  const int32_t allocated = file.keys[0].allocCount;
  file.keys[0].allocCount = std::max(allocated, data.recordLimit);
  std::vector<int32_t> kept;
  for (int32_t record : ReferredRecords(keys)) {
    // A record allocCount counts that the data file, cut short, no longer
    // holds: reported with no bytes, as nothing of it can be read.
    if (record > data.recordLimit && record <= allocated) {
      salvaged.push_back({record, "data file: record " + std::to_string(record) + " lies beyond the end of the data file (cut short)", {}});
      continue;
    }
    // A number outside the file, a deleted record or a section already in
    // use: an entry that refers to no record of its own.
    if (record < 1 || record > data.recordLimit || data.places[record] != isam::PagePlace::unseen) continue;
    SalvagedRecord read{record, "", {}};
    read.why = isam::WalkRecordSections(file, record, data, &read.bytes);
    filedb::FileRecord fields;
    if (read.why.empty() && filedb::DecodeStoredRecord(read.bytes.data(), read.bytes.size(), fields)) {
      kept.push_back(record);
      const filedb::RecordEntries entries = filedb::RecordEntriesOf(fields);
      for (int i = 0; i < entries.count; ++i)
        plan.keyEntries[entries.entries[i].keyNumber].emplace_back(entries.entries[i].key, record);
      continue;
    }
    if (read.why.empty())
      read.why = "data file: record " + std::to_string(record) + " holds " + std::to_string(read.bytes.size()) +
                 " bytes, which are no file record";
    salvaged.push_back(std::move(read));
    // The sections it reached are free again: the chains kept so far are
    // marked anew over the deleted-record chain.
    data = chainOnly;
    for (int32_t live : kept) isam::WalkRecordSections(file, live, data, nullptr);
  }
  file.keys[0].allocCount = allocated;
  for (int32_t record = 1; record <= data.recordLimit; ++record)
    if (data.places[record] != isam::PagePlace::tree) plan.deletedRecords.push_back(record);
  return plan;
}

std::string WriteSalvageFile(const std::string& path, const std::vector<SalvagedRecord>& salvaged) {
  std::string text;
  for (const SalvagedRecord& record : salvaged) {
    text += "record " + std::to_string(record.record) + ": " + record.why + "\n";
    text += "  bytes read: " + std::to_string(record.bytes.size()) + "\n";
    filedb::FileRecord fields;
    std::copy(record.bytes.begin(), record.bytes.begin() + static_cast<long>(std::min(record.bytes.size(), fields.bytes.size())),
              fields.bytes.begin());
    if (record.bytes.size() >= filedb::kFileNameOffset + 1 + filedb::kFileNameMaxLength)
      text += "  file name: " + platform::WithControlBytesVisible(filedb::FileName(fields)) + "\n";
    if (record.bytes.size() >= filedb::kAreaNumberOffset + 2)
      text += "  area: " + std::to_string(filedb::AreaNumber(fields)) + "\n";
    text += HexLines(record.bytes);
  }
  int handle = -1;
  int fault = platform::OsOpen(path, false, handle);
  if (fault != 0) fault = platform::OsCreateNew(path, 0644, handle);
  if (fault != 0) return "cannot write " + path + ": DOS error " + std::to_string(fault);
  int64_t size = 0;
  size_t written = 0;
  fault = platform::OsFileSize(handle, size);
  if (fault == 0) fault = platform::OsWrite(handle, size, text.data(), text.size(), written);
  if (fault == 0) fault = platform::OsCommit(handle);
  platform::OsClose(handle);
  return fault == 0 ? "" : "cannot write " + path + ": DOS error " + std::to_string(fault);
}
