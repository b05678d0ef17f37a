#include "support/bench_host.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "isam/engine.h"
#include "platform/counted_string.h"
#include "platform/little_endian.h"

namespace bench {

namespace {

using Bytes = std::vector<uint8_t>;

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

Bytes Makewild(const std::string& dir, bool shared, bool journal = false) {
  Bytes record(host::kMakewildRecordSize, 0x5A);
  platform::WriteCountedString(record, host::kMakewildDatabaseDirOffset, dir, host::kMakewildDatabaseDirMaxLength);
  platform::WriteCountedString(record, host::kMakewildNodeinfoDirOffset, dir, host::kMakewildNodeinfoDirMaxLength);
  record[host::kMakewildMultiUserOffset] = shared ? 1 : 0;
  record[host::kMakewildJournalModeOffset] = journal ? 2 : 0;  // 2: journal mode
  platform::WriteU16(record.data() + host::kMakewildAreaCountOffset, kBenchAreas);
  return record;
}

// Everything varies with `number` alone: 7919 gives F0007919.ZIP in area 60 with tail length 119
// and the keywords KEY19 and KEY20. The second keyword wraps, so 49 gives KEY49 and KEY0.
filedb::FileRecord FileRecordFor(uint32_t number) {
  filedb::FileRecord record;
  record.bytes.fill(0x33);
  char name[16];
  std::snprintf(name, sizeof name, "F%07u.ZIP", number % 10000000u);
  filedb::SetFileName(record, name);
  platform::WriteCountedString(record.bytes, filedb::kKeyFiveTextOffset, "a file of the benchmark",
                               filedb::kKeyFiveTextMaxLength);
  platform::WriteU16(&record.bytes[filedb::kTailLengthOffset], static_cast<uint16_t>(number % 200));
  platform::WriteU16(&record.bytes[filedb::kFlagWordOffset], 0);
  filedb::SetAreaNumber(record, static_cast<uint16_t>(number % kBenchAreas + 1));
  for (int slot = 0; slot < filedb::kKeywordSlots; ++slot)
    filedb::SetKeyword(record, slot, slot < 2 ? "KEY" + std::to_string((number + slot) % 50) : "");
  return record;
}

}  // namespace

std::string TemporaryDirectory() { return std::filesystem::temp_directory_path().string() + "/"; }

BenchHost::BenchHost(const std::string& parent) {
  std::string pattern = parent + "dovetal-bench-XXXXXX";
  // mkdtemp replaces the six X in `pattern` itself, so `dir` is taken from it only afterwards.
  if (!mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    std::abort();
  }
  dir = pattern + "/";
}

BenchHost::~BenchHost() { std::filesystem::remove_all(dir); }

bool WriteBenchHost(const BenchHost& host, uint32_t records) {
  Bytes areas;
  for (int number = 1; number <= kBenchAreas; ++number) {
    Bytes record(host::kFileAreaRecordSize, 0xA5);
    platform::WriteCountedString(record, host::kFileAreaNameOffset, "Area " + std::to_string(number),
                                 host::kFileAreaNameMaxLength);
    areas.insert(areas.end(), record.begin(), record.end());
  }
  WriteFile(host.dir + "FILEAREA.DAT", areas);
  WriteFile(host.dir + "MAKEWILD.DAT", Makewild(host.dir, false));
  Bytes nodeinfo(host::kNodeinfoRecordSize, 0x11);
  platform::WriteI32(nodeinfo.data() + host::kNodeinfoFileCountOffset, static_cast<int32_t>(records));
  WriteFile(host.dir + "NODEINFO.DAT", nodeinfo);

  const std::string base = host.dir + "ALLFILES";
  isam::IsamInit(isam::kSingleUserKind, 0x40000000, 0);
  isam::IsamCreate(base, filedb::kSectionLength, filedb::kFileKeyCount, filedb::kFileKeyTable);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, false, false);
  // 7919 shares no factor with 10000000, so names come out of order yet do not repeat while the
  // product fits in 32 bits, up to 542362 records. Record 1263 gives 10001697 and so F0001697.ZIP,
  // which sorts before its predecessor F9993778.ZIP. A failed add ends the loop.
  for (uint32_t number = 1; isam::IsamStatus.ok && number <= records; ++number)
    filedb::AddFileRecord(file, FileRecordFor(number * 7919u));
  // Kept before IsamClose and IsamExit, so the result is that of the build whatever those calls do
  // to the status.
  bool written = isam::IsamStatus.ok;
  if (!written) std::fprintf(stderr, "building ALLFILES failed with status %d\n", isam::IsamStatus.code);
  isam::IsamClose(file);
  isam::IsamExit();
  return written;
}

bool CopyBenchHost(const BenchHost& from, const BenchHost& to, bool shared, bool journal) {
  std::error_code error;
  for (const char* name : {"FILEAREA.DAT", "NODEINFO.DAT", "ALLFILES.DAT", "ALLFILES.IX"})
    if (!std::filesystem::copy_file(from.dir + name, to.dir + name, std::filesystem::copy_options::overwrite_existing,
                                    error)) {
      std::fprintf(stderr, "copying %s failed: %s\n", name, error.message().c_str());
      return false;
    }
  std::filesystem::remove(to.dir + "ALLFILES.DIA", error);
  WriteFile(to.dir + "MAKEWILD.DAT", Makewild(to.dir, shared, journal));
  return true;
}

bool WriteNodeHome(const std::string& home, const std::string& databaseDir, bool journal) {
  std::error_code error;
  std::filesystem::create_directories(home, error);
  WriteFile(home + "MAKEWILD.DAT", Makewild(databaseDir, true, journal));
  return std::filesystem::exists(home + "MAKEWILD.DAT", error);
}

}  // namespace bench
