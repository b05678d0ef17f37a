/*
 * Checks the database by working out which key entries each live record should have and comparing
 * them with those the indexes hold. The records listed under key 1 count as live; they are read to
 * fill `expected`, the index walks fill `actual`, and CompareEntries reports the differences key
 * by key. Problems are collected as text in one list and do not stop the check, except for a wrong
 * number of keys.
 */
#include "filedb/file_database_check.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "filedb/file_keys.h"
#include "filedb/file_record.h"
#include "isam/engine.h"

namespace filedb {

namespace {

using Entry = std::pair<std::string, int32_t>;  // key string, data reference
using Entries = std::array<std::vector<Entry>, kFileKeyCount + 1>;  // by key number

std::string HexText(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  // Taken as unsigned so that byte >> 4 stays within 0 to 15; a negative char would index in front
  // of the digits. The byte 0xC3 gives "C3".
  for (unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Every entry of a key in index order; the walk ends at the key's end or at
// the first failure, which is a finding.
std::vector<Entry> EntriesOf(isam::IsamFile& file, int keyNumber, std::vector<std::string>& findings) {
  std::vector<Entry> entries;
  // Resets the key's position, so that the first IndexNext gives its first entry.
  isam::IndexClear(&file, keyNumber);
  std::string key;
  int32_t dataReference = 0;
  for (;;) {
    isam::IndexNext(&file, keyNumber, dataReference, key);
    if (!isam::IsamStatus.ok) break;
    entries.emplace_back(key, dataReference);
  }
  if (isam::IsamStatus.code != isam::kNoNextKey)
    findings.push_back("key " + std::to_string(keyNumber) + ": the walk stopped (status " +
                       std::to_string(isam::IsamStatus.code) + ")");
  return entries;
}

// The entries a live record's fields give, added to `expected`.
void ExpectEntries(isam::IsamFile& file, int32_t dataReference, Entries& expected, std::vector<std::string>& findings) {
  std::array<uint8_t, kStoredRecordRoom> stored{};
  uint16_t length = static_cast<uint16_t>(stored.size());
  isam::VarRecordGet(&file, dataReference, stored.data(), length);
  const std::string name = "record " + std::to_string(dataReference);
  if (!isam::IsamStatus.ok)
    return findings.push_back(name + " cannot be read (status " + std::to_string(isam::IsamStatus.code) + ")");
  FileRecord record;
  if (!DecodeStoredRecord(stored.data(), length, record))
    return findings.push_back(name + " holds " + std::to_string(length) + " bytes, not 291 plus its tail length " +
                              std::to_string(TailLength(record)));
  // Each entry names its own key number, so a record may add to some keys and not to others.
  const RecordEntries entries = RecordEntriesOf(record);
  for (int i = 0; i < entries.count; ++i)
    expected[entries.entries[i].keyNumber].emplace_back(entries.entries[i].key, dataReference);
}

void CompareEntries(int keyNumber, std::vector<Entry> expected, std::vector<Entry> actual,
                    const std::set<int32_t>& live, std::vector<std::string>& findings) {
  // set_difference needs both sides in the same order, and index order need not be that of
  // std::pair, so `actual` is sorted too. If record 7 should have entry B but the index has B for
  // record 9, B is missing for 7 and extra for 9. An entry that stands twice in the index but is
  // expected once is reported as extra.
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  std::vector<Entry> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  const std::string prefix = "key " + std::to_string(keyNumber) + ": ";
  for (const Entry& entry : missing)
    findings.push_back(prefix + "record " + std::to_string(entry.second) + " has no entry " + HexText(entry.first));
  for (const Entry& entry : extra)
    findings.push_back(prefix + "entry " + HexText(entry.first) + " refers to record " + std::to_string(entry.second) +
                       (live.count(entry.second) ? ", whose fields do not give it" : ", which is not a live record"));
}

}  // namespace

std::vector<std::string> CheckFileDatabase(isam::IsamFile& file) {
  std::vector<std::string> findings = isam::CheckDatabase(file);
  // Has to come before the walks, because Entries has room for exactly kFileKeyCount keys.
  if (file.keyCount != kFileKeyCount) {
    findings.push_back("the database has " + std::to_string(file.keyCount) + " keys, not 6");
    return findings;
  }
  // Even a successful walk ends with the status kNoNextKey, so the status is put back at the end
  // for the caller.
  isam::IsamStatusRecord saved = isam::IsamStatus;
  Entries actual;
  // Key 1 goes first because it defines the live records. A record missing from it is never read,
  // and its entries under other keys are reported as referring to a record that is not live.
  actual[1] = EntriesOf(file, 1, findings);
  std::vector<int32_t> liveRecords;
  for (const Entry& entry : actual[1]) liveRecords.push_back(entry.second);
  // The set drops repeats, so a record entered twice under key 1 is read once and its second entry
  // comes out as extra.
  std::set<int32_t> live(liveRecords.begin(), liveRecords.end());
  isam::CheckSectionChains(file, liveRecords, findings);
  Entries expected;
  for (int32_t dataReference : live) ExpectEntries(file, dataReference, expected, findings);
  for (int keyNumber = 2; keyNumber <= kFileKeyCount; ++keyNumber) actual[keyNumber] = EntriesOf(file, keyNumber, findings);
  for (int keyNumber = 1; keyNumber <= kFileKeyCount; ++keyNumber)
    CompareEntries(keyNumber, std::move(expected[keyNumber]), std::move(actual[keyNumber]), live, findings);
  isam::IsamStatus = saved;
  return findings;
}

}  // namespace filedb
