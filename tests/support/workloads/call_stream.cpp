#include "support/workloads/call_stream.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "isam/engine_fixture.h"
#include "platform/little_endian.h"

namespace isam_test {

using namespace isam;

namespace {

std::string UniqueKey(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "U%06d", number);
  return text;
}

std::string DuplicateKey(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "D%02d", number);
  return text;
}

std::vector<uint8_t> RecordBytes(uint32_t value) {
  std::vector<uint8_t> record(kStreamRecordLength, static_cast<uint8_t>('A' + value % 26));
  platform::WriteU32(record.data(), value);
  return record;
}

template <typename Set>
auto Pick(const Set& set, std::mt19937& random) {
  auto it = set.begin();
  std::advance(it, std::uniform_int_distribution<size_t>(0, set.size() - 1)(random));
  return *it;
}

}  // namespace

Model InitialModel() {
  Model model;
  for (int i = 1; i <= 1500; ++i) model.unique.insert(UniqueKey(i * 40));
  for (int i = 1; i <= 300; ++i) model.duplicates.insert({DuplicateKey(i % 40), i});
  for (int i = 1; i <= 100; ++i) model.records[i] = RecordBytes(static_cast<uint32_t>(i));
  model.allocCount = 100;
  return model;
}

Call CallOf(uint64_t seed, long index, const Model& model) {
  std::mt19937 random(static_cast<uint32_t>(seed * 1000003u + static_cast<uint64_t>(index)));
  int draw = std::uniform_int_distribution<int>(0, 99)(random);
  uint32_t value = static_cast<uint32_t>(random());
  if (draw < 30 || (draw < 45 && model.unique.empty())) {
    int number = std::uniform_int_distribution<int>(1, 60000)(random);
    return {Call::kAddUnique, UniqueKey(number), number, {}};
  }
  if (draw < 45) {
    std::string key = Pick(model.unique, random);
    return {Call::kDeleteUnique, key, std::atoi(key.c_str() + 1), {}};
  }
  if (draw < 60 || (draw < 70 && model.duplicates.empty()))
    return {Call::kAddDuplicate, DuplicateKey(static_cast<int>(value % 40)), static_cast<int32_t>(value % 100000 + 1), {}};
  if (draw < 70) {
    auto [key, reference] = Pick(model.duplicates, random);
    return {Call::kDeleteDuplicate, key, reference, {}};
  }
  if (draw < 82 || model.records.empty()) return {Call::kAddRecord, {}, 0, RecordBytes(value)};
  int32_t number = Pick(model.records, random).first;
  if (draw < 90) return {Call::kPutRecord, {}, number, RecordBytes(value)};
  return {Call::kDeleteRecord, {}, number, {}};
}

void Apply(const Call& call, Model& model) {
  switch (call.kind) {
    case Call::kAddUnique: model.unique.insert(call.key); break;
    case Call::kDeleteUnique: model.unique.erase(call.key); break;
    case Call::kAddDuplicate: model.duplicates.insert({call.key, call.reference}); break;
    case Call::kDeleteDuplicate: model.duplicates.erase({call.key, call.reference}); break;
    case Call::kAddRecord: {
      int32_t number = model.allocCount + 1;
      if (!model.freeRecords.empty()) {
        number = model.freeRecords.back();
        model.freeRecords.pop_back();
      } else {
        ++model.allocCount;
      }
      model.records[number] = call.record;
      break;
    }
    case Call::kPutRecord: model.records[call.reference] = call.record; break;
    case Call::kDeleteRecord:
      model.records.erase(call.reference);
      model.freeRecords.push_back(call.reference);
      break;
  }
}

bool Make(IsamFile* file, const Call& call, const Model& model, std::string& why) {
  int16_t refused = 0;
  switch (call.kind) {
    case Call::kAddUnique:
      IndexAdd(file, 1, call.reference, call.key);
      if (model.unique.count(call.key)) refused = kDuplicateKey;
      break;
    case Call::kDeleteUnique: IndexDelete(file, 1, call.reference, call.key); break;
    case Call::kAddDuplicate:
      IndexAdd(file, 2, call.reference, call.key);
      if (model.duplicates.count({call.key, call.reference})) refused = kDuplicateKey;
      break;
    case Call::kDeleteDuplicate: IndexDelete(file, 2, call.reference, call.key); break;
    case Call::kAddRecord: {
      int32_t number = 0;
      RecordAdd(file, number, call.record.data());
      int32_t expected = model.freeRecords.empty() ? model.allocCount + 1 : model.freeRecords.back();
      if (IsamStatus.ok && number != expected) {
        why = "record " + std::to_string(number) + " added, expected " + std::to_string(expected);
        return false;
      }
      break;
    }
    case Call::kPutRecord: RecordPut(file, call.reference, call.record.data(), false); break;
    case Call::kDeleteRecord: RecordDelete(file, call.reference); break;
  }
  bool answered = refused == 0 ? IsamStatus.ok : IsamStatus.code == refused;
  if (!answered) why = "call kind " + std::to_string(call.kind) + " answered " + std::to_string(IsamStatus.code);
  return answered;
}

Model ReadBack(IsamFile* file) {
  Model model;
  for (const auto& entry : KeyEntries(file, 1)) model.unique.insert(entry.first);
  for (const auto& entry : KeyEntries(file, 2)) model.duplicates.insert(entry);
  model.allocCount = file->keys[0].allocCount;
  std::set<int32_t> deleted;
  std::vector<uint8_t> record(kStreamRecordLength);
  for (int32_t next = file->keys[0].freeHead; next != -1 && deleted.insert(next).second;) {
    model.freeRecords.insert(model.freeRecords.begin(), next);
    RecordGet(file, next, record.data(), false);
    if (!IsamStatus.ok) break;
    next = platform::ReadI32(record.data());
  }
  for (int32_t number = 1; number <= model.allocCount; ++number) {
    if (deleted.count(number)) continue;
    RecordGet(file, number, record.data(), false);
    model.records[number] = record;
  }
  return model;
}

long CallsLogged(const std::string& log) {
  std::ifstream in(log);
  long calls = 0;
  for (std::string line; std::getline(in, line);) ++calls;
  return calls;
}

namespace {

void LogCall(int fd, long index) {
  std::string line = std::to_string(index) + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(4);
}

}  // namespace

Model ModelOfLoggedCalls(const std::string& log, uint64_t seed, long& calls) {
  calls = CallsLogged(log);
  Model model = InitialModel();
  for (long index = 0; index < calls; ++index) Apply(CallOf(seed, index, model), model);
  return model;
}

void MakeAndLogCalls(IsamFile* file, uint64_t seed, long first, long count, Model& model, int logFd) {
  for (long index = first; index < first + count; ++index) {
    Call call = CallOf(seed, index, model);
    std::string why;
    ASSERT_TRUE(Make(file, call, model, why)) << "call " << index << ": " << why;
    Apply(call, model);
    LogCall(logFd, index);
  }
}

bool CreateStreamDatabase(const std::string& name) {
  Model model = InitialModel();
  IsamCreate(name, kStreamRecordLength, 2, kStreamKeys);
  IsamFile* file = nullptr;
  IsamOpen(file, name, false, false, false, false);
  if (!IsamStatus.ok) return false;
  for (const std::string& key : model.unique) IndexAdd(file, 1, std::atoi(key.c_str() + 1), key);
  for (const auto& [key, reference] : model.duplicates) IndexAdd(file, 2, reference, key);
  for (const auto& [number, record] : model.records) {
    int32_t added = 0;
    RecordAdd(file, added, record.data());
  }
  IsamClose(file);
  return IsamStatus.ok;
}

bool FoundFinishedCalls(const std::string& log, uint64_t seed, long& calls, Model& model, const Model& found) {
  for (long logged = CallsLogged(log); calls < logged; ++calls) Apply(CallOf(seed, calls, model), model);
  if (found == model) return true;
  Model withCallUnderWay = model;
  Apply(CallOf(seed, calls, model), withCallUnderWay);
  if (!(found == withCallUnderWay)) return false;
  std::ofstream(log, std::ios::app) << calls << "\n";
  model = withCallUnderWay;
  ++calls;
  return true;
}

}  // namespace isam_test
