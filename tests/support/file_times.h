#pragma once
// What a directory's entries look like to someone who checks whether a
// program changed them: each entry's bytes and modification time, and the
// directory's own modification time (which moves when an entry is made,
// removed or renamed).
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace support {

struct EntryState {
  std::vector<uint8_t> bytes;  // a symbolic link: the text it holds
  int64_t modifiedNs = 0;      // modification time, in nanoseconds
  bool operator==(const EntryState&) const = default;
};
// For a test's failure message: the size and the time, not every byte.
void PrintTo(const EntryState& state, std::ostream* out);

// Every entry directly in `dir` by name, and the directory itself as ".".
std::map<std::string, EntryState> EntryStatesIn(const std::string& dir);

// Sets the modification time of `dir` and of every entry in it (links
// themselves, not their targets) to one fixed time long past, so that a
// write at any time after shows in EntryStatesIn.
void BackdateEntriesIn(const std::string& dir);

}  // namespace support
