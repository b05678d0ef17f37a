// dovetal-fuzz-seeds DEMO_HOST CORPUS: writes the seed corpora of the fuzz
// targets into CORPUS/database_image, CORPUS/host_files and
// CORPUS/run_record: every host file of the demo host in DEMO_HOST (and its
// file database, where it has one, cut down to its first records), databases
// of several shapes built here with the engine, and a run record.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database_image.h"
#include "host_files.h"
#include "run_record.h"
#include "isam/engine.h"
#include "platform/little_endian.h"

namespace {

using namespace isam;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteSeed(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The database `base` (its .DAT, .IX and, when there is one, .DIA) as a seed.
void WriteDatabaseSeed(const std::string& base, const std::filesystem::path& seed) {
  std::vector<uint8_t> dia;
  if (std::filesystem::exists(base + ".DIA")) dia = ReadFile(base + ".DIA");
  WriteSeed(seed, fuzz::PackDatabaseImage(ReadFile(base + ".DAT"), ReadFile(base + ".IX"), dia));
}

std::string Key(int number, size_t length) {
  std::string key = "K" + std::to_string(number * 7919 % 100000);
  key.resize(length, static_cast<char>(number % 3 == 0 ? '\0' : '\xFF'));
  return key;
}

// Builds a database with `keys`, `records` records (every third deleted
// again) and one entry a record in every key.
void BuildDatabase(const std::string& base, std::vector<KeySpec> keys, int records, int32_t recordLength) {
  KeySpec table[10] = {};
  for (size_t i = 0; i < keys.size(); ++i) table[i] = keys[i];
  IsamCreate(base, recordLength, static_cast<uint16_t>(keys.size()), table);
  IsamFile* file = nullptr;
  IsamOpen(file, base, false, false, false, false);
  if (!IsamStatus.ok) return;
  std::vector<uint8_t> record(static_cast<size_t>(recordLength), 'r');
  for (int i = 1; i <= records; ++i) {
    int32_t number = 0;
    platform::WriteI32(record.data(), i);
    RecordAdd(file, number, record.data());
    for (size_t k = 1; k <= keys.size(); ++k) IndexAdd(file, static_cast<int>(k), number, Key(i, keys[k - 1].keyLength));
  }
  for (int i = 3; i <= records; i += 3) {
    for (size_t k = 1; k <= keys.size(); ++k) IndexDelete(file, static_cast<int>(k), i, Key(i, keys[k - 1].keyLength));
    RecordDelete(file, i);
  }
  IsamClose(file);
}

// The entries of a key in order, as (key, reference).
std::vector<std::pair<std::string, int32_t>> EntriesOf(IsamFile* file, int keyNumber) {
  std::vector<std::pair<std::string, int32_t>> entries;
  IndexClear(file, keyNumber);
  int32_t reference = 0;
  std::string key;
  for (IndexNext(file, keyNumber, reference, key); IsamStatus.ok; IndexNext(file, keyNumber, reference, key))
    entries.emplace_back(key, reference);
  return entries;
}

// The demo host's file database cut down to the first `records` records under
// key 1, with their variable-length contents and all their entries, so that
// the seed stays small enough to mutate quickly.
void CopyFirstRecords(const std::string& from, const std::string& to, size_t records) {
  IsamFile* source = nullptr;
  IsamOpen(source, from, true, false, false, false);
  if (!IsamStatus.ok) return;
  KeySpec table[10] = {};
  for (int k = 1; k <= source->keyCount; ++k) table[k - 1] = {source->keys[k].keyLength, source->keys[k].allowDuplicates};
  IsamCreate(to, source->keys[0].pageLength, static_cast<uint16_t>(source->keyCount), table);
  IsamFile* copy = nullptr;
  IsamOpen(copy, to, false, false, false, false);
  std::vector<int32_t> kept;
  for (const auto& entry : EntriesOf(source, 1))
    if (kept.size() < records) kept.push_back(entry.second);
  std::vector<int32_t> newNumber(kept.size());
  std::vector<uint8_t> empty(static_cast<size_t>(copy->keys[0].pageLength), 0), data(kMaxVarRecordLength);
  for (size_t i = 0; i < kept.size(); ++i) {
    uint16_t length = static_cast<uint16_t>(data.size());
    VarRecordGet(source, kept[i], data.data(), length);
    RecordAdd(copy, newNumber[i], empty.data());
    VarRecordPut(copy, newNumber[i], data.data(), length);
  }
  for (int k = 1; k <= source->keyCount; ++k)
    for (const auto& [key, reference] : EntriesOf(source, k))
      for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i] == reference) IndexAdd(copy, k, newNumber[i], key);
  IsamClose(copy);
  IsamClose(source);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dovetal-fuzz-seeds DEMO_HOST CORPUS\n");
    return 2;
  }
  const std::filesystem::path demo = argv[1], corpus = argv[2];
  const std::filesystem::path databases = corpus / "database_image", hostFiles = corpus / "host_files";
  std::filesystem::create_directories(databases);
  std::filesystem::create_directories(hostFiles);
  std::filesystem::create_directories(corpus / "run_record");
  const std::string record = fuzz::SampleRunRecord();
  WriteSeed(corpus / "run_record" / "sample", std::vector<uint8_t>(record.begin(), record.end()));

  const std::pair<fuzz::HostFile, const char*> files[] = {
      {fuzz::HostFile::makewild, "MAKEWILD.DAT"}, {fuzz::HostFile::nodeinfo, "NODEINFO.DAT"},
      {fuzz::HostFile::filearea, "FILEAREA.DAT"}, {fuzz::HostFile::confdesc, "CONFDESC.DAT"},
      {fuzz::HostFile::seclevel, "SECLEVEL.DAT"}};
  for (const auto& [kind, name] : files)
    if (std::filesystem::exists(demo / name))
      WriteSeed(hostFiles / (std::string("demo-") + name), fuzz::PackHostFile(kind, ReadFile(demo / name)));

  IsamInit(0, 0x40000000, 0);
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "dovetal-fuzz-seeds";
  std::filesystem::create_directories(work);
  if (std::filesystem::exists(demo / "ALLFILES.DAT")) {
    std::string copy = (work / "ALLFILES").string();
    CopyFirstRecords((demo / "ALLFILES").string(), copy, 40);
    if (IsamStatus.ok) WriteDatabaseSeed(copy, databases / "demo-ALLFILES");
  }
  const std::vector<KeySpec> sixKeys = {{9, 0}, {11, 1}, {8, 1}, {10, 1}, {19, 1}, {8, 1}};
  struct Shape {
    const char* name;
    std::vector<KeySpec> keys;
    int records;
    int32_t recordLength;
  } shapes[] = {
      {"six-keys-empty", sixKeys, 0, 297},
      {"six-keys-40-records", sixKeys, 40, 297},
      {"two-levels-unique", {{8, 0}}, 100, 21},
      {"full-length-duplicates", {{30, 1}}, 70, 24},
      {"one-character-keys", {{1, 1}, {2, 0}}, 90, 32},
      {"no-keys", {}, 5, 40},
  };
  for (const Shape& shape : shapes) {
    std::string base = (work / shape.name).string();
    BuildDatabase(base, shape.keys, shape.records, shape.recordLength);
    if (!IsamStatus.ok) {
      std::fprintf(stderr, "dovetal-fuzz-seeds: building %s failed (status %d)\n", shape.name, IsamStatus.code);
      return 1;
    }
    WriteDatabaseSeed(base, databases / shape.name);
  }
  // A DIA file holding the one placeholder byte of an empty journal.
  std::string base = (work / "six-keys-40-records").string();
  WriteSeed(databases / "empty-journal",
            fuzz::PackDatabaseImage(ReadFile(base + ".DAT"), ReadFile(base + ".IX"), std::vector<uint8_t>{0}));
  IsamExit();
  std::filesystem::remove_all(work);
  return 0;
}
