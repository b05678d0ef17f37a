#pragma once
// Storing a new file record with its entries under all six keys, as the
// host's programs add one: the demo host builder, the tests and the
// benchmarks build file databases through it. Processing never adds records.
#include <cstdint>

#include "filedb/file_record.h"
#include "isam/engine.h"

namespace filedb {

// A new record (a section taken with RecordAdd, then the whole record put
// over it) and its index entries. Stops at the first failure, left in
// IsamStatus; returns the record's data reference (0 on failure).
int32_t AddFileRecord(isam::IsamFile* file, const FileRecord& record);

}  // namespace filedb
