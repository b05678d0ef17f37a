#pragma once
// Why a database could not be created or opened, in plain words for the
// operator: dovetal-check's message and the reason line of the file
// database's fatal report.
#include <string>

namespace isam {

// The words for the status code IsamCreate or IsamOpen left ("file not
// found", "the data file's header names more than 10 keys", ...).
std::string OpenFailureWords(int code);

}  // namespace isam
