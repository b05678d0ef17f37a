#include "host_files.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "host/area_table.h"
#include "host/host_config.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "host/rewrite_conference_access.h"
#include "host/rewrite_file_areas.h"
#include "host/rewrite_security_levels.h"
#include "platform/counted_string.h"
#include "platform/failures.h"
#include "platform/os_file.h"
#include "scratch_dir.h"
#include "ui/screen.h"

namespace fuzz {

namespace {

constexpr const char* kFileNames[kHostFileKinds] = {"MAKEWILD.DAT", "NODEINFO.DAT", "FILEAREA.DAT", "CONFDESC.DAT",
                                                    "SECLEVEL.DAT"};
constexpr int kAreas = 12;

// MAKEWILD.DAT's first record naming the scratch directory as the home of
// NODEINFO.DAT, so that a fuzzed record can never send the program to read
// or write anywhere else.
void NameScratchAsNodeinfoDir(std::vector<uint8_t>& record) {
  platform::WriteCountedString(record, host::kMakewildNodeinfoDirOffset, ScratchDir(),
                               host::kMakewildNodeinfoDirMaxLength);
}

void WriteSoundHostConfig() {
  std::vector<uint8_t> makewild(host::kMakewildRecordSize, 0);
  NameScratchAsNodeinfoDir(makewild);
  WriteScratchFile("MAKEWILD.DAT", makewild);
  WriteScratchFile("NODEINFO.DAT", std::vector<uint8_t>(host::kNodeinfoRecordSize, 0));
}

// The area table as the editor could leave it: the last area moved to the
// front, area 2 deleted, area 3 cleared.
void Rearrange(host::AreaTable& table) {
  if (table.count < 3) return;
  host::AreaNode& last = *table.tail;
  host::UnlinkArea(table, last);
  host::LinkAreaBefore(table, last, *table.head);
  table.storage[1].deleted = true;
  table.storage[2].cleared = true;
}

void ArrangeAreas() {
  host::ClearAreaTable(host::areaTable);
  for (int number = 1; number <= kAreas; ++number) host::AppendArea(host::areaTable, "Area " + std::to_string(number));
  Rearrange(host::areaTable);
}

// The file handles of the process.
std::set<int> OpenHandles() {
  std::set<int> handles;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return handles;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') handles.insert(std::atoi(entry->d_name));
  handles.erase(dirfd(dir));
  closedir(dir);
  return handles;
}

// A run-time fault ends the program, and with it every file it had open;
// here the next input follows in the same process, so the files the step
// left open are closed.
void CloseHandlesOpenedSince(const std::set<int>& before) {
  for (int handle : OpenHandles())
    if (before.count(handle) == 0) platform::OsClose(handle);
}

// The step that reads the file, with the program's answers to a bad file
// caught: a run-time fault or a fatal report.
void RunStep(HostFile file) {
  try {
    switch (file) {
      case HostFile::makewild:
      case HostFile::nodeinfo:
        host::ReadHostConfig();
        host::DatabaseDir();
        break;
      case HostFile::filearea:
        host::ReadAreaTable();
        Rearrange(host::areaTable);
        host::RewriteFileAreas();
        break;
      case HostFile::confdesc:
        ArrangeAreas();
        host::RewriteConferenceAccess();
        break;
      case HostFile::seclevel:
        ArrangeAreas();
        host::RewriteSecurityLevels();
        break;
    }
  } catch (const platform::RunTimeFault&) {
  } catch (const platform::ProgramEnd&) {
  }
}

}  // namespace

std::vector<uint8_t> PackHostFile(HostFile file, std::span<const uint8_t> content) {
  std::vector<uint8_t> input(content.size() + 1);
  input[0] = static_cast<uint8_t>(file);
  std::copy(content.begin(), content.end(), input.begin() + 1);
  return input;
}

void ExerciseHostFile(std::span<const uint8_t> input) {
  if (input.empty()) return;
  HostFile file = static_cast<HostFile>(input[0] % kHostFileKinds);
  std::vector<uint8_t> content(input.begin() + 1, input.end());
  ui::InitScreen();
  host::programValues.homeDir = ScratchDir();
  WriteSoundHostConfig();
  if (file == HostFile::makewild) NameScratchAsNodeinfoDir(content);
  WriteScratchFile(kFileNames[static_cast<int>(file)], content);
  const std::set<int> handles = OpenHandles();
  RunStep(file);
  CloseHandlesOpenedSince(handles);
  for (const char* name : kFileNames) RemoveScratchFile(name);
  for (const char* name : {"FILEAREA.$$$", "FILEAREA.DVT", "CONFDESC.$$$", "CONFDESC.DVT"}) RemoveScratchFile(name);
  host::ClearAreaTable(host::areaTable);
}

}  // namespace fuzz
