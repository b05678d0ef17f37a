#include "database_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "isam/engine.h"
#include "platform/little_endian.h"
#include "scratch_dir.h"

namespace fuzz {

namespace {

using namespace isam;

const std::string kBase = "DB";

// Far more steps than any image can hold entries: a walk that takes them has
// not come to an end.
constexpr long kMostSteps = 1L << 22;

// New keys an image is given to make its pages split and merge.
constexpr int kAddedKeys = 70;

struct Image {
  std::span<const uint8_t> data, index, dia;
};

Image Unpack(std::span<const uint8_t> input) {
  auto length = [&](size_t offset) -> size_t { return input.size() >= offset + 4 ? platform::ReadU32(&input[offset]) : 0; };
  size_t dataLength = length(0), indexLength = length(4);
  std::span<const uint8_t> rest = input.subspan(std::min<size_t>(8, input.size()));
  Image image;
  image.data = rest.first(std::min(dataLength, rest.size()));
  rest = rest.subspan(image.data.size());
  image.index = rest.first(std::min(indexLength, rest.size()));
  image.dia = rest.subspan(image.index.size());
  return image;
}

[[noreturn]] void NoEnd(int keyNumber) {
  std::fprintf(stderr, "the walk of key %d did not end\n", keyNumber);
  std::abort();
}

std::string Base() { return ScratchDir() + kBase; }

// A buffer for one record, or none when the data file could not hold even
// one (every read would fall short): a damaged record length cannot ask
// for gigabytes.
std::vector<uint8_t> RecordBuffer(const IsamFile& file, size_t dataFileSize) {
  int32_t length = file.keys[0].pageLength;
  if (length <= 0 || static_cast<size_t>(length) > dataFileSize) return {};
  return std::vector<uint8_t>(static_cast<size_t>(length));
}

// What a walk of a key met: a few of its entries, for lookups, and the
// records its entries refer to, as far as they go.
struct Walked {
  std::vector<std::pair<std::string, int32_t>> entries;
  std::vector<int32_t> references;
};

// Walks the key to its end, reading the record of every entry, as a fixed
// and as a variable-length record.
Walked WalkKey(IsamFile* file, int keyNumber, std::vector<uint8_t>& record) {
  static uint8_t longest[kMaxVarRecordLength];
  Walked walked;
  IndexClear(file, keyNumber);
  int32_t reference = 0;
  std::string key;
  for (long step = 0;; ++step) {
    if (step == kMostSteps) NoEnd(keyNumber);
    IndexNext(file, keyNumber, reference, key);
    if (!IsamStatus.ok) return walked;
    if (!record.empty()) RecordGet(file, reference, record.data(), false);
    uint16_t length = sizeof longest;
    VarRecordGet(file, reference, longest, length);
    if (step % 61 == 0 && walked.entries.size() < 8) walked.entries.emplace_back(key, reference);
    if (walked.references.size() < 4096) walked.references.push_back(reference);
  }
}

void LookUp(IsamFile* file, int keyNumber, const Walked& walked) {
  for (const auto& [key, reference] : walked.entries) {
    int32_t found = 0;
    IndexFind(file, keyNumber, found, key);
    std::string search = key;
    IndexSearch(file, keyNumber, found, search);
    search = key + '\x01';
    IndexSearch(file, keyNumber, found, search);
  }
}

// Record 0 (the header record) and every record the header counts that the
// data file holds; a damaged count names no more than that.
void ReadEveryRecord(IsamFile* file, std::vector<uint8_t>& record, size_t dataFileSize) {
  if (record.empty()) return;
  int64_t records = std::min<int64_t>(file->keys[0].allocCount, static_cast<int64_t>(dataFileSize / record.size()));
  for (int64_t number = 0; number <= records; ++number) RecordGet(file, static_cast<int32_t>(number), record.data(), false);
}

void CloseOrAbandon(IsamFile*& file) {
  IsamClose(file);
  if (file != nullptr) AbandonOpenDatabases();
  file = nullptr;
}

void ReadThrough(size_t dataFileSize) {
  IsamFile* file = nullptr;
  IsamOpen(file, Base(), true, false, false, false);
  if (!IsamStatus.ok) return;
  std::vector<uint8_t> record = RecordBuffer(*file, dataFileSize);
  std::vector<int32_t> live;
  for (int keyNumber = 1; keyNumber <= file->keyCount; ++keyNumber) {
    Walked walked = WalkKey(file, keyNumber, record);
    LookUp(file, keyNumber, walked);
    if (keyNumber == 1) live = walked.references;
  }
  ReadEveryRecord(file, record, dataFileSize);
  std::vector<std::string> findings = CheckDatabase(*file);
  std::sort(live.begin(), live.end());
  live.erase(std::unique(live.begin(), live.end()), live.end());
  CheckSectionChains(*file, live, findings);
  CloseOrAbandon(file);
}

std::string AddedKey(int number, int keyLength) {
  char text[8];
  std::snprintf(text, sizeof text, "F%03d", number);
  return std::string(text).substr(0, static_cast<size_t>(std::max(keyLength, 1)));
}

// Deletes the first entry of every key and adds it back, adds and deletes
// keys enough to split and merge pages, adds and deletes a record, puts a
// long record over the first one key 1 names and deletes the next.
void Change(size_t dataFileSize) {
  IsamFile* file = nullptr;
  IsamOpen(file, Base(), false, false, false, false);
  if (!IsamStatus.ok) return;
  std::vector<uint8_t> record = RecordBuffer(*file, dataFileSize);
  std::vector<int32_t> named;
  for (int keyNumber = 1; keyNumber <= file->keyCount; ++keyNumber) {
    int keyLength = file->keys[keyNumber].keyLength;
    IndexClear(file, keyNumber);
    int32_t reference = 0;
    std::string key;
    IndexNext(file, keyNumber, reference, key);
    if (IsamStatus.ok) {
      IndexDelete(file, keyNumber, reference, key);
      IndexAdd(file, keyNumber, reference, key);
    }
    for (int number = 0; number < kAddedKeys; ++number) IndexAdd(file, keyNumber, number + 1, AddedKey(number, keyLength));
    for (int number = 0; number < kAddedKeys; number += 2)
      IndexDelete(file, keyNumber, number + 1, AddedKey(number, keyLength));
    Walked walked = WalkKey(file, keyNumber, record);
    if (keyNumber == 1) named = walked.references;
  }
  if (!named.empty()) {
    std::vector<uint8_t> longRecord(1000, 'v');
    VarRecordPut(file, named.front(), longRecord.data(), static_cast<uint16_t>(longRecord.size()));
    if (named.size() > 1) VarRecordDelete(file, named[1]);
  }
  if (!record.empty()) {
    int32_t number = 0;
    RecordAdd(file, number, record.data());
    if (IsamStatus.ok) RecordDelete(file, number);
  }
  CheckDatabase(*file);
  CloseOrAbandon(file);
}

}  // namespace

std::vector<uint8_t> PackDatabaseImage(std::span<const uint8_t> data, std::span<const uint8_t> index,
                                       std::span<const uint8_t> dia) {
  std::vector<uint8_t> input(8);
  platform::WriteU32(input.data(), static_cast<uint32_t>(data.size()));
  platform::WriteU32(input.data() + 4, static_cast<uint32_t>(index.size()));
  input.insert(input.end(), data.begin(), data.end());
  input.insert(input.end(), index.begin(), index.end());
  input.insert(input.end(), dia.begin(), dia.end());
  return input;
}

void ExerciseDatabaseImage(std::span<const uint8_t> input) {
  if (!engineInitialised) IsamInit(0, 0x40000000, 0);
  Image image = Unpack(input);
  WriteScratchFile(kBase + ".DAT", image.data);
  WriteScratchFile(kBase + ".IX", image.index);
  if (image.dia.empty())
    RemoveScratchFile(kBase + ".DIA");
  else
    WriteScratchFile(kBase + ".DIA", image.dia);
  ReadThrough(image.data.size());
  Change(image.data.size());
  ResetStatus();
}

}  // namespace fuzz
