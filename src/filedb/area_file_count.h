#pragma once
// How many file records of one area ALLFILES holds, for the preview of F10.
#include <cstdint>

namespace filedb {

struct AreaFileCount {
  // -1 when ALLFILES is not open or its index could not be read; 0 when
  // there is no ALLFILES yet.
  long records = -1;
  // Of those, the records whose names sort before the update pass's start
  // (a name that begins with a blank): the pass never visits them, so F10
  // leaves them as they are.
  long unreached = 0;
};

// Counted through key 2 (WordKey(area) followed by key 1), whose entries of
// one area stand together: a search at WordKey(area), then the next entry
// until the first two bytes name another area. Only that area's entries are
// read, so it is quick however large the database.
AreaFileCount CountAreaFiles(uint16_t area);

}  // namespace filedb
