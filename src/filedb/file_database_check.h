#pragma once
// The check of ALLFILES as a whole: the engine's structural check, then the
// section chain of every live record (a record key 1 refers to), then the
// entries: every live record has exactly the entries under the six keys
// that its fields give (file_keys.h), and no entry refers to a record that
// is not live. One finding a text; none means sound. Changes nothing on disk.
#include <string>
#include <vector>

#include "isam/engine.h"

namespace filedb {

std::vector<std::string> CheckFileDatabase(isam::IsamFile& file);

}  // namespace filedb
