#include "demo_host.h"

#include <cstdint>
#include <vector>

#include "demo_areas.h"
#include "demo_files.h"
#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/file_record_add.h"
#include "host/area_set.h"
#include "host/conference_record.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "host/record_file.h"
#include "host/security_level_record.h"
#include "isam/engine.h"
#include "platform/clock.h"
#include "platform/counted_string.h"
#include "platform/dos_error.h"
#include "platform/failures.h"
#include "platform/little_endian.h"

namespace demo {

namespace {

using Record = std::vector<uint8_t>;

constexpr uint32_t kFillerSeed = 1994;

Record Filler(size_t size) {
  Record record(size);
  for (uint8_t& byte : record) byte = static_cast<uint8_t>(platform::RandomBelow(255) + 1);
  return record;
}

void WriteRecords(const std::string& path, size_t recordSize, const std::vector<Record>& records) {
  host::RecordFile file;
  if (!host::CreateRecordFile(file, path, recordSize)) 
    platform::RaiseFault(platform::kDosAccessDenied, "creating " + path);
  for (const Record& record : records) host::AppendRecord(file, record);
  host::CloseRecordFile(file);
}

// The areas of the given groups, by area number.
host::AreaSet AccessSet(uint32_t groups) {
  host::AreaSet set;
  const std::vector<DemoArea>& areas = DemoAreas();
  for (size_t i = 0; i < areas.size(); ++i)
    if (areas[i].group & groups) host::SetArea(set, static_cast<int>(i + 1));
  return set;
}

std::vector<Record> FileAreaRecords() {
  std::vector<Record> records;
  for (const DemoArea& area : DemoAreas()) {
    Record record = Filler(host::kFileAreaRecordSize);
    platform::WriteCountedString(record, host::kFileAreaNameOffset, area.name, host::kFileAreaNameMaxLength);
    records.push_back(record);
  }
  return records;
}

Record MakewildRecord(const std::string& homeDir) {
  Record record = Filler(host::kMakewildRecordSize);
  platform::WriteCountedString(record, host::kMakewildDatabaseDirOffset, homeDir, host::kMakewildDatabaseDirMaxLength);
  platform::WriteCountedString(record, host::kMakewildNodeinfoDirOffset, homeDir, host::kMakewildNodeinfoDirMaxLength);
  record[host::kMakewildMultiUserOffset] = 0;    // one node: the database is not shared
  record[host::kMakewildJournalModeOffset] = 0;  // no journal
  platform::WriteU16(record.data() + host::kMakewildAreaCountOffset, static_cast<uint16_t>(DemoAreas().size()));
  return record;
}

Record NodeinfoRecord(size_t fileCount) {
  Record record = Filler(host::kNodeinfoRecordSize);
  platform::WriteI32(record.data() + host::kNodeinfoFileCountOffset, static_cast<int32_t>(fileCount));
  return record;
}

std::vector<Record> ConferenceRecords() {
  std::vector<Record> records;
  for (const DemoConference& conference : DemoConferences()) {
    Record record = Filler(host::kConferenceRecordSize);
    platform::WriteCountedString(record, host::kConferenceNameOffset, conference.name, host::kConferenceNameMaxLength);
    host::StoreAreaSet(record, host::kConferenceAccessOffset, AccessSet(conference.groups));
    records.push_back(record);
  }
  return records;
}

std::vector<Record> SecurityLevelRecords() {
  std::vector<Record> records;
  for (const DemoLevel& level : DemoLevels()) {
    Record record = Filler(host::kSecurityLevelRecordSize);
    platform::WriteCountedString(record, host::kSecurityLevelTitleOffset, level.title,
                                 host::kSecurityLevelTitleMaxLength);
    host::StoreAreaSet(record, host::kSecurityLevelDownloadOffset, AccessSet(level.downloadGroups));
    host::StoreAreaSet(record, host::kSecurityLevelUploadOffset, AccessSet(level.uploadGroups));
    records.push_back(record);
  }
  return records;
}

[[noreturn]] void EngineFault(const std::string& what) {
  throw platform::RunTimeFault{isam::IsamStatus.code, what + " (engine status " +
                                                          std::to_string(isam::IsamStatus.code) + ")"};
}

// ALLFILES as the host's programs build it: created with the host's record
// length and six keys, every record stored with all its index entries.
void WriteFileDatabase(const std::string& base, const std::vector<filedb::FileRecord>& records) {
  isam::IsamInit(0, 0x40000000, 0);
  if (!isam::IsamStatus.ok) EngineFault("starting the engine");
  isam::IsamCreate(base, filedb::kSectionLength, filedb::kFileKeyCount, filedb::kFileKeyTable);
  if (!isam::IsamStatus.ok) EngineFault("creating " + base);
  isam::IsamFile* file = nullptr;
  isam::IsamOpen(file, base, false, false, false, false);
  if (!isam::IsamStatus.ok) EngineFault("opening " + base);
  for (size_t i = 0; i < records.size(); ++i)
    if (filedb::AddFileRecord(file, records[i]) == 0) EngineFault("storing file record " + std::to_string(i + 1));
  isam::IsamClose(file);
  if (!isam::IsamStatus.ok) EngineFault("closing " + base);
  isam::IsamExit();
}

}  // namespace

size_t WriteDemoHost(const std::string& homeDir) {
  const std::vector<filedb::FileRecord> files = DemoFileRecords();
  platform::SeedRandom(kFillerSeed);
  WriteRecords(homeDir + "FILEAREA.DAT", host::kFileAreaRecordSize, FileAreaRecords());
  WriteRecords(homeDir + "MAKEWILD.DAT", host::kMakewildRecordSize, {MakewildRecord(homeDir)});
  WriteRecords(homeDir + "NODEINFO.DAT", host::kNodeinfoRecordSize, {NodeinfoRecord(files.size())});
  WriteRecords(homeDir + "CONFDESC.DAT", host::kConferenceRecordSize, ConferenceRecords());
  WriteRecords(homeDir + "SECLEVEL.DAT", host::kSecurityLevelRecordSize, SecurityLevelRecords());
  // MAKEWILD.DAT names the home directory as the file database's.
  WriteFileDatabase(homeDir + "ALLFILES", files);
  return files.size();
}

}  // namespace demo
