#pragma once
// A 64-bit hash of a file's bytes, to tell whether a file is still the one a
// run copied or left: four lanes of 64-bit multiply-rotate rounds over
// 32-byte stripes, fast enough to run over the whole file database in a
// fraction of the time its copy takes. It detects changes; it is no defence
// against someone who sets out to make two files with the same hash, and a
// run record always keeps the file's size beside it.
//
// The value of a byte sequence does not depend on how it is cut into pieces
// for AddToContentHash, and it never changes between versions of the
// program: run records written by one are read by the next.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct ContentHash {
  uint64_t lanes[4];
  uint8_t stripe[32];      // bytes waiting for a whole stripe
  size_t stripeCount = 0;  // how many of them
  uint64_t length = 0;     // bytes taken in so far
};

ContentHash StartContentHash();
void AddToContentHash(ContentHash& hash, std::span<const uint8_t> bytes);
uint64_t ContentHashValue(const ContentHash& hash);

// The hash of `bytes` in one go.
uint64_t HashOfBytes(std::span<const uint8_t> bytes);

}  // namespace platform
