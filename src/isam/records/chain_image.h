#pragma once
// A variable-length record's chain (layout and chain rules in var_records.h)
// read from disk once per engine call, so that the check before a put or a
// delete and the change itself work on the same bytes. Sections that lie
// near each other on disk come in one read: a window of sections from the
// record's own number upwards, where a new record's continuations are
// added; a link outside every window read so far gets a window of its own,
// ending at the link, since a chain's continuations are added last first
// and run downwards. A window is never wider than the data file's records;
// one that runs past the end of a short file is used as far as it was read,
// and a section beyond that is read alone, failing as it always did. In a
// change group, whose sections may be held in memory, a section is read at a
// time.
//
// A chain read sound serves the next call on the same record too (the read
// of a record, then its change) while the data file has not been opened or
// written since and its allocCount is the same: on a single-user database
// outside journal mode only, for on a shared one another station may change
// the file between two calls, and in journal mode every change is a change
// group, whose sections may be held in memory.
#include <cstdint>
#include <vector>

#include "isam/format/isam_file.h"

namespace isam {

// How much of the chain from record n the walk checks.
enum class ChainCheck : uint8_t {
  wholeRecord,       // n is a first section, checked like every other (get, delete)
  continuationsOnly  // n is only read for its link; the chain is checked from there (put)
};

struct ChainImage {
  std::vector<int32_t> numbers;  // the chain's sections in chain order
  std::vector<size_t> offsets;   // where each section starts in `bytes`
  std::vector<uint8_t> bytes;    // every window read, one after the other

  const uint8_t* Section(size_t index) const { return bytes.data() + offsets[index]; }
  int32_t Link(const IsamFile& file, size_t index) const;

  // What a sound image may serve a later call by: the database, its data
  // file's stamp and allocCount then, and the check it passed.
  const IsamFile* keptFor = nullptr;  // none: not kept
  uint64_t stamp = 0;
  int32_t allocCount = 0;
  ChainCheck check = ChainCheck::wholeRecord;
};

// Reads the chain from record n into `chain` and checks it by the chain
// rules, changing nothing. False with the failure set (10170 for a damaged
// chain, the file layer's code for a failed read) otherwise.
bool ReadChainImage(IsamFile& file, int32_t recordNumber, ChainCheck check, ChainImage& chain);

}  // namespace isam
