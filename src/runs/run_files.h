#pragma once
// Which files a processing run may change, and where their copies go.
//
// The run directory is DOVETAL.RUN in the host's home directory. It holds
// the copies of the last run only, and its record RUN.TXT (run_record.h).
// Nothing else writes there.
#include <string>
#include <vector>

#include "runs/run_record.h"

namespace runs {

struct RunFile {
  FileRole role;
  std::string path;  // host path, spelled as on disk when the file is there
};

// The files, in the order the run reaches them: ALLFILES' data file, index
// and DIA file; FILEAREA.DAT with its backup and temporary file; the same
// for CONFDESC.DAT; MAKEWILD.DAT, NODEINFO.DAT and SECLEVEL.DAT. A backup or
// temporary file that is not there yet is named as the run would make it.
std::vector<RunFile> FilesOfARun();

// Host paths in the run directory, which ends in the home directory's
// separator.
std::string RunDirectory();
std::string RunRecordPath();
// The copy of the file at `index` (from 0) of the record: its name in the
// run directory, and its host path.
std::string CopyName(size_t index, const std::string& path);
std::string CopyPath(size_t index, const std::string& path);

// The absolute path of the file `hostPath` with nothing in it left to
// resolve (platform::OsCanonicalPath); empty when its directory is not there.
std::string CanonicalPath(const std::string& hostPath);

// The name at the end of a host path, as messages show a file.
std::string FileName(const std::string& path);

}  // namespace runs
