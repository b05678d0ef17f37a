#include "filedb/area_file_count.h"

#include <string>

#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/update_pass.h"
#include "isam/engine.h"

namespace filedb {

namespace {
constexpr int kAreaKey = 2;
}

AreaFileCount CountAreaFiles(uint16_t area) {
  if (fileDbMissing) return {0, 0};  // created empty when processing starts
  if (!fileDbOpen) return {};
  const std::string prefix = WordKey(area);
  const std::string walkStart = WalkStartKey();
  std::string key = prefix;
  int32_t dataReference = 0;
  AreaFileCount count{0, 0};
  SearchKeyRetry(kAreaKey, dataReference, key);
  while (isam::IsamStatus.ok && key.starts_with(prefix)) {
    ++count.records;
    if (key.compare(prefix.size(), std::string::npos, walkStart) < 0) ++count.unreached;
    NextKeyRetry(kAreaKey, dataReference, key);
  }
  // Running off the end of the key is the end of the count; anything else
  // is an index that could not be read.
  if (!isam::IsamStatus.ok && isam::IsamStatus.code != isam::kNoKeyAtOrAfter && isam::IsamStatus.code != isam::kNoNextKey)
    return {};
  return count;
}

}  // namespace filedb
