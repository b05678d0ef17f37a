#pragma once
// The logical content of a database as it lies on disk, read from the raw
// files without the engine: the data file's header and deleted-record chain
// and the bytes of every other record; each key's header, the items of every
// page of its tree and its free chain. Bytes of no meaning (behind a page's
// items or a key's characters, beyond a deleted record's link, beyond the
// last allocated slot) play no part, so a database put back by its journal
// compares equal to the one before the change.
#include <string>
#include <vector>

namespace isam_test {

// One line per fact, in a fixed order; a damaged structure gives a line
// saying so instead of the rest of that structure.
using DatabaseImage = std::vector<std::string>;

DatabaseImage ReadDatabaseImage(const std::string& base);  // BASE.DAT and BASE.IX

// Adds a failure naming the first line that differs.
void ExpectSameImage(const DatabaseImage& expected, const DatabaseImage& actual, const std::string& context);

}  // namespace isam_test
