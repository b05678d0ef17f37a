#pragma once
// The bytes of a file this station read or wrote while no other station can
// change the file: a shared database's data file while its exclusive lock is
// held. A read the bytes already answer makes no call; a write goes to the
// file as always and its bytes are kept too. On a network volume every call
// is a round trip to the file server, and a record's change reads its
// sections more than once (the step's read, the check before the change,
// the link of a section the change before it had just freed), and the pass
// along key 1 reads records that mostly lie one behind the other.
//
// The bytes are kept only between StartKnowing and StopKnowing, which the
// lock operations call when the exclusive lock is taken and before it is let
// go: nothing is kept across locks. A write that fails, or a cut of the
// file, forgets everything.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace isam {

struct KnownBytes {
  struct Range {
    int64_t offset = 0;
    std::vector<uint8_t> bytes;
  };
  bool on = false;
  // As many as a journal-mode batch of the pass reads under one lock: its
  // records, in two or more places of the file, and the sections between
  // those its end writes in runs (held_records.h).
  std::array<Range, 32> ranges;  // an empty `bytes` is an unused entry
  size_t nextEntry = 0;          // the entry the next range takes (round-robin)
};

// A range longer than this is not kept. A read of fewer bytes asks for this
// many (as far as the file goes): the sections and records that follow on
// disk, which the next reads of a pass along the file usually want.
constexpr uint32_t kLongestKnownRange = 8192;

// How many bytes a read of `count` asks the file for.
uint32_t BytesToAsk(const KnownBytes& known, uint32_t count);

void StartKnowing(KnownBytes& known);
void StopKnowing(KnownBytes& known);  // and forgets every byte

// True, with the bytes copied, when one kept range holds all of them.
bool AnswerRead(const KnownBytes& known, int64_t offset, uint32_t count, void* buffer);
// Bytes read from or written to the file: kept (while on), and every kept
// range they overlap takes them.
void NoteBytes(KnownBytes& known, int64_t offset, uint32_t count, const void* bytes);
// A write that failed or a cut: nothing kept can be trusted.
void ForgetAll(KnownBytes& known);

}  // namespace isam
