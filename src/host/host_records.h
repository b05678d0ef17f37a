#pragma once
// The host records the program reads and patches, as far as it touches them.
// All three files are fixed-size records without a header; numbers are
// little-endian; a counted string is a length byte and that many characters.
//
// FILEAREA.DAT (in the home directory; record n defines file area n)
//   OFFSET  SIZE  DESCRIPTION
//   0       31    area name: counted string, read with at most 30 characters
//   31      272   the rest of the host's area definition; carried over unchanged
//   record size 303
//
// MAKEWILD.DAT (in the home directory; only the first record is used)
//   OFFSET  SIZE  DESCRIPTION
//   95      var   counted string: directory of the file database ("ALLFILES" follows)
//   231     var   counted string: directory that holds NODEINFO.DAT
//   380     1     non-zero: the file database is shared between nodes
//   381     1     2: the file database keeps a journal
//   801     2     unsigned number of file areas
//   record size 5379
//
// NODEINFO.DAT (in the directory at MAKEWILD offset 231; only the first record is used)
//   OFFSET  SIZE  DESCRIPTION
//   47      4     signed number of file records in the file database
//   record size 238
#include <cstddef>

namespace host {

constexpr size_t kFileAreaRecordSize = 303;
constexpr size_t kFileAreaNameOffset = 0;
constexpr size_t kFileAreaNameMaxLength = 30;

constexpr size_t kMakewildRecordSize = 5379;
constexpr size_t kMakewildDatabaseDirOffset = 95;
constexpr size_t kMakewildNodeinfoDirOffset = 231;
constexpr size_t kMakewildMultiUserOffset = 380;
constexpr size_t kMakewildJournalModeOffset = 381;
constexpr size_t kMakewildAreaCountOffset = 801;

constexpr size_t kNodeinfoRecordSize = 238;
constexpr size_t kNodeinfoFileCountOffset = 47;

}  // namespace host
