#include "isam/repair/repair.h"

#include <algorithm>
#include <set>

#include "isam/btree/key_insert.h"
#include "isam/calls/call_protocol.h"
#include "isam/format/status.h"
#include "isam/pager/free_chain.h"
#include "isam/pager/page_stack.h"
#include "isam/records/records.h"

namespace isam {

namespace {

std::vector<KeyEntry> Sorted(std::vector<KeyEntry> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string StatusText() { return " (status " + std::to_string(IsamStatus.code) + ")"; }

// Writing starts by marking the data file as being changed, so a repair that
// stops part-way leaves a database every open refuses until the repair runs
// again.
void StartWriting(IsamFile& file, bool& writing) {
  if (writing) return;
  writing = true;
  MarkModified(file);
}

void RebuildDeletedChain(IsamFile& file, const DataState& state, const std::vector<int32_t>& deleted,
                         std::vector<std::string>& report) {
  KeyDescriptor& data = file.keys[0];
  data.allocCount = state.recordLimit;
  data.freeHead = -1;
  data.freeCount = 0;
  data.headerDirty = 1;
  for (auto record = deleted.rbegin(); record != deleted.rend() && IsamStatus.ok; ++record) RecordDelete(&file, *record);
  if (!IsamStatus.ok) return report.push_back("data file: the deleted-record chain could not be rebuilt" + StatusText());
  report.push_back("data file: deleted-record chain rebuilt, " + std::to_string(deleted.size()) + " record" +
                   (deleted.size() == 1 ? "" : "s") + " (freeCount " + std::to_string(data.freeCount) + ")");
}

// Every page from pageLimit down to 1 for which `free` holds goes on the free
// chain, so the lowest is taken first.
void ChainPages(IsamFile& file, int keyNumber, const KeyState& state, bool wholeKey) {
  KeyDescriptor& key = file.keys[keyNumber];
  key.allocCount = state.pageLimit;
  key.freeHead = -1;
  key.freeCount = 0;
  key.headerDirty = 1;
  for (int32_t page = state.pageLimit; page >= 1 && IsamStatus.ok; --page)
    if (wholeKey || state.places[page] != PagePlace::tree) ReleasePageNumber(file, page, keyNumber);
}

void RebuildKey(IsamFile& file, int keyNumber, const KeyState& state, const std::vector<KeyEntry>& entries,
                std::vector<std::string>& report) {
  const std::string name = "key " + std::to_string(keyNumber) + ": ";
  DiscardKeyPages(file, keyNumber);
  KeyDescriptor& key = file.keys[keyNumber];
  key.rootPage = 0;
  key.entryCount = 0;
  key.pathValid = 0;
  key.pathDepth = 0;
  ChainPages(file, keyNumber, state, true);
  int leftOut = 0;
  for (const KeyEntry& entry : entries) {
    if (!IsamStatus.ok) break;
    IndexAdd(&file, keyNumber, entry.second, entry.first);
    // A key without duplicates takes one entry of a key string: the one of
    // the lowest record stays.
    if (IsamStatus.code == kDuplicateKey) {
      ResetStatus();
      ++leftOut;
    }
  }
  if (!IsamStatus.ok) return report.push_back(name + "the tree could not be rebuilt" + StatusText());
  const size_t inserted = entries.size() - static_cast<size_t>(leftOut);
  report.push_back(name + "tree rebuilt from the live records, " + std::to_string(inserted) + " entr" +
                   (inserted == 1 ? "y" : "ies") + " inserted afresh (" + std::to_string(state.entries.size()) +
                   " could be read before)");
  if (leftOut > 0)
    report.push_back(name + std::to_string(leftOut) + " entr" + (leftOut == 1 ? "y" : "ies") +
                     " left out: the key allows no duplicates and another record has the same key string");
}

void RebuildFreeChain(IsamFile& file, int keyNumber, const KeyState& state, std::vector<std::string>& report) {
  ChainPages(file, keyNumber, state, false);
  const std::string name = "key " + std::to_string(keyNumber) + ": ";
  if (!IsamStatus.ok) return report.push_back(name + "the free chain could not be rebuilt" + StatusText());
  report.push_back(name + "free chain rebuilt from the pages no tree uses, " + std::to_string(file.keys[keyNumber].freeCount) +
                   " page" + (file.keys[keyNumber].freeCount == 1 ? "" : "s"));
}

std::vector<int32_t> RecordsOnChain(const DataState& state) {
  std::vector<int32_t> records;
  for (int32_t record = 1; record <= state.recordLimit; ++record)
    if (state.places[record] == PagePlace::freeChain) records.push_back(record);
  return records;
}

}  // namespace

RepairPlan PlanFromEntries(IsamFile& file) {
  RepairPlan plan;
  plan.keyEntries.resize(static_cast<size_t>(file.keyCount) + 1);
  DataState data = ReadDataState(file, RecordRange::wholeFile);
  std::vector<KeyState> keys;
  std::set<int32_t> live;
  for (int keyNumber = 1; keyNumber <= file.keyCount; ++keyNumber) {
    keys.push_back(ReadKeyState(file, keyNumber));
    for (const KeyEntry& entry : keys.back().entries)
      if (entry.second >= 1 && entry.second <= data.recordLimit && data.places[entry.second] != PagePlace::freeChain)
        live.insert(entry.second);
  }
  for (int keyNumber = 1; keyNumber <= file.keyCount; ++keyNumber)
    for (const KeyEntry& entry : keys[keyNumber - 1].entries)
      if (live.count(entry.second)) plan.keyEntries[keyNumber].push_back(entry);
  for (int32_t record : RecordsOnChain(data))
    if (!live.count(record)) plan.deletedRecords.push_back(record);
  return plan;
}

std::vector<std::string> RepairDatabase(IsamFile& file, const RepairPlan& plan) {
  std::vector<std::string> report;
  ResetStatus();
  bool writing = false;
  DataState data = ReadDataState(file, RecordRange::wholeFile);
  std::vector<int32_t> deleted = plan.deletedRecords;
  std::sort(deleted.begin(), deleted.end());
  if (!data.findings.empty() || file.keys[0].allocCount != data.recordLimit || RecordsOnChain(data) != deleted) {
    StartWriting(file, writing);
    if (IsamStatus.ok) RebuildDeletedChain(file, data, deleted, report);
  }
  std::vector<KeyState> keys;
  std::vector<bool> rebuilt(static_cast<size_t>(file.keyCount) + 1, false);
  for (int keyNumber = 1; keyNumber <= file.keyCount && IsamStatus.ok; ++keyNumber) {
    KeyState state = ReadKeyState(file, keyNumber);
    std::vector<KeyEntry> wanted = Sorted(plan.keyEntries[keyNumber]);
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (!state.treeFindings.empty() || Sorted(state.entries) != wanted) {
      StartWriting(file, writing);
      if (IsamStatus.ok) RebuildKey(file, keyNumber, state, wanted, report);
      rebuilt[keyNumber] = true;
    }
    keys.push_back(std::move(state));
  }
  for (int keyNumber = 1; keyNumber <= file.keyCount && IsamStatus.ok; ++keyNumber) {
    if (rebuilt[keyNumber] || keys[keyNumber - 1].chainFindings.empty()) continue;
    StartWriting(file, writing);
    if (IsamStatus.ok) RebuildFreeChain(file, keyNumber, keys[keyNumber - 1], report);
  }
  if (IsamStatus.ok && writing) FlushPages(file, false);
  if (IsamStatus.ok && writing) FlushKeyHeaders(file);
  if (!IsamStatus.ok && !writing) report.push_back("the repair could not start" + StatusText());
  file.keys[0].headerDirty = 1;  // written back with the changed flag 0
  return report;
}

}  // namespace isam
