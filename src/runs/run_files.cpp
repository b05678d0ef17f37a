#include "runs/run_files.h"

#include <cstdio>

#include "filedb/file_database.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/replace_file.h"
#include "isam/engine.h"
#include "platform/host_path.h"
#include "platform/os_directory_handle.h"

namespace runs {

namespace {

char Separator() { return host::programValues.homeDir.find('\\') != std::string::npos ? '\\' : '/'; }

void AddReplaced(std::vector<RunFile>& files, const std::string& current) {
  const host::ReplacementPaths paths = host::PathsForReplacing(current);
  for (const std::string* path : {&paths.current, &paths.backup, &paths.temporary})
    files.push_back({FileRole::kHost, platform::OnDiskSpelling(*path)});
}

}  // namespace

std::vector<RunFile> FilesOfARun() {
  std::vector<RunFile> files;
  const isam::DatabaseNameParts database = isam::SplitDatabaseName(filedb::FileDatabaseName());
  files.push_back({FileRole::kData, platform::OnDiskSpelling(isam::MakeFileName(database.dataPart, "DAT"))});
  files.push_back({FileRole::kData, platform::OnDiskSpelling(isam::MakeFileName(database.indexPart, "IX"))});
  files.push_back({FileRole::kDialog, platform::OnDiskSpelling(isam::MakeFileName(database.dataPart, "DIA"))});
  AddReplaced(files, host::programValues.homeDir + "FILEAREA.DAT");
  AddReplaced(files, host::programValues.homeDir + "CONFDESC.DAT");
  files.push_back({FileRole::kHost, platform::OnDiskSpelling(host::programValues.homeDir + "makewild.dat")});
  files.push_back({FileRole::kHost, platform::OnDiskSpelling(host::NodeinfoDir() + "NODEINFO.DAT")});
  files.push_back({FileRole::kHost, platform::OnDiskSpelling(host::programValues.homeDir + "SECLEVEL.DAT")});
  return files;
}

std::string RunDirectory() { return host::programValues.homeDir + "DOVETAL.RUN" + Separator(); }

std::string RunRecordPath() { return RunDirectory() + "RUN.TXT"; }

std::string CopyName(size_t index, const std::string& path) {
  char number[8];
  std::snprintf(number, sizeof number, "%02zu-", index + 1);
  return number + FileName(path);
}

std::string CopyPath(size_t index, const std::string& path) { return RunDirectory() + CopyName(index, path); }

std::string CanonicalPath(const std::string& hostPath) {
  std::string canonical;
  return platform::OsCanonicalPath(hostPath, canonical) == 0 ? canonical : std::string{};
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of("/\\:") + 1); }

}  // namespace runs
