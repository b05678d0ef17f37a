#pragma once
// The stream of calls the kill tests make: key adds and deletes on a unique
// key and on one with duplicates, and record adds, puts and deletes. Each
// call follows from the seed, its number and the model of what the calls
// before it left, so a child process that is killed part way and the test
// that checks after it agree on every call. A child logs the number of each
// call it finished.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "isam/format/isam_file.h"
#include "isam/pager/key_layout.h"

namespace isam_test {

constexpr int kStreamRecordLength = 32;
constexpr isam::KeySpec kStreamKeys[10] = {{8, 0}, {8, 1}};  // unique; with duplicates

// What the database holds, as the calls made so far leave it.
struct Model {
  std::set<std::string> unique;                          // key 1, reference = the key's number
  std::set<std::pair<std::string, int32_t>> duplicates;  // key 2
  std::map<int32_t, std::vector<uint8_t>> records;       // live records
  std::vector<int32_t> freeRecords;                      // the deleted-record chain, head last
  int32_t allocCount = 0;
  bool operator==(const Model&) const = default;
};

// Key 1 starts with 1500 entries (a root over some 48 leaves), key 2 with
// 300, the data file with 100 records.
Model InitialModel();

struct Call {
  enum Kind { kAddUnique, kDeleteUnique, kAddDuplicate, kDeleteDuplicate, kAddRecord, kPutRecord, kDeleteRecord };
  Kind kind;
  std::string key;
  int32_t reference = 0;
  std::vector<uint8_t> record;
};

// Call `index` of the stream, chosen from the model it meets.
Call CallOf(uint64_t seed, long index, const Model& model);
// The model after the call. Adds of an entry that is there and deletes of
// one that is not change nothing (the engine refuses them).
void Apply(const Call& call, Model& model);
// Makes the call; false with a text when the engine answered otherwise than
// the model says.
bool Make(isam::IsamFile* file, const Call& call, const Model& model, std::string& why);
// Reads the database back through the engine.
Model ReadBack(isam::IsamFile* file);

// Creates the database `name` holding the initial model; false on a failure.
bool CreateStreamDatabase(const std::string& name);

long CallsLogged(const std::string& log);
// The model the logged calls leave; `calls` is their number.
Model ModelOfLoggedCalls(const std::string& log, uint64_t seed, long& calls);
// A child's work: calls first..first+count-1, each checked against the model
// and then logged to `logFd` (a wrong answer fails the test and stops).
void MakeAndLogCalls(isam::IsamFile* file, uint64_t seed, long first, long count, Model& model, int logFd);

// After a kill: `model` (made of the first `calls` calls) is brought up to
// the calls logged. True when `found` is that model, or that model with the
// call that was under way, which was then finished but not yet logged: it
// counts as made and is logged.
bool FoundFinishedCalls(const std::string& log, uint64_t seed, long& calls, Model& model, const Model& found);

}  // namespace isam_test
