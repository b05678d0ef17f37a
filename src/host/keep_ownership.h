#pragma once
// A replaced host file keeps what the host's nodes rely on to open it: the
// new file (NAME.$$$, created by this process) is given the current file's
// permission bits, and its owner and group where this process may set them:
// root sets both; another user can give its own file only to a group it
// belongs to. Whatever of the owner and group cannot be kept is reported (not
// fatal) as "Error keeping owner and group of: " + the current file's path,
// so it is in DOVETAL.ERR and the closing lines mention it.
#include <string>

#include "host/record_file.h"
#include "platform/file_ownership.h"

namespace host {

// Gives `file` (created by this process) the `wanted` owner, group and
// permission bits, as far as this process may; `shownPath` names the file
// the report is about. A failure to read the status or to set the mode is a
// run-time fault.
void GiveOwnership(const RecordFile& file, const platform::FileOwnership& wanted, const std::string& shownPath);

// `shownPath` names the current file in the report. A failure to read either
// file's status or to set the mode is a run-time fault.
void KeepOwnership(const RecordFile& current, const RecordFile& replacement, const std::string& shownPath);

}  // namespace host
