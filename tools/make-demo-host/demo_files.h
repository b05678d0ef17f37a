#pragma once
// The demo host's file database: a few thousand file records spread over the
// demo areas, as a host that has run for a few years would hold them.
#include <cstddef>
#include <vector>

#include "filedb/file_record.h"

namespace demo {

constexpr size_t kDemoFileCount = 3000;

// kDemoFileCount records with distinct key-1 strings, the same on every run
// (a fixed seed). Besides the tidy majority they hold what a real database
// collects: lower-case names, names with code-page-437 letters, a few names
// beginning with a blank (they sort before "!.!"), lower-case keywords,
// keywords with blanks around them and keywords repeated in another case,
// and tails from none up to the full 2048 bytes.
std::vector<filedb::FileRecord> DemoFileRecords();

}  // namespace demo
