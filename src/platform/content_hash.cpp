/*
 * Computes a 64-bit hash incrementally. StartContentHash sets the four lanes, AddToContentHash
 * feeds them whole 32-byte stripes and keeps the remainder in the state, and ContentHashValue
 * folds lanes, total length and remainder into the result. All arithmetic is unsigned and wraps on
 * purpose.
 */
#include "platform/content_hash.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace platform {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
constexpr size_t kStripe = 32;

// bits must lie in 1..63, since 0 would shift by the full 64, which is undefined.
constexpr uint64_t RotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

constexpr uint64_t Round(uint64_t lane, uint64_t input) {
  return RotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

constexpr uint64_t MergeLane(uint64_t hash, uint64_t lane) { return (hash ^ Round(0, lane)) * kPrime1 + kPrime4; }

// Whole stripes from `bytes` on, `count` of them. The four lanes stay in
// locals for the loop: they are independent, and kept out of memory the
// four rounds of a stripe run side by side.
void TakeStripes(uint64_t (&lanes)[4], const uint8_t* bytes, size_t count) {
  uint64_t lane0 = lanes[0], lane1 = lanes[1], lane2 = lanes[2], lane3 = lanes[3];
  for (const uint8_t* end = bytes + count * kStripe; bytes < end; bytes += kStripe) {
    lane0 = Round(lane0, ReadU64(bytes));
    lane1 = Round(lane1, ReadU64(bytes + 8));
    lane2 = Round(lane2, ReadU64(bytes + 16));
    lane3 = Round(lane3, ReadU64(bytes + 24));
  }
  lanes[0] = lane0;
  lanes[1] = lane1;
  lanes[2] = lane2;
  lanes[3] = lane3;
}

}  // namespace

ContentHash StartContentHash() {
  ContentHash hash{};
  hash.lanes[0] = kPrime1 + kPrime2;
  hash.lanes[1] = kPrime2;
  hash.lanes[2] = 0;
  hash.lanes[3] = 0 - kPrime1;
  return hash;
}

// With 20 bytes waiting and 50 arriving, 12 complete the stored stripe, 32 are hashed straight
// from the input and the last 6 are stored for later.
void AddToContentHash(ContentHash& hash, std::span<const uint8_t> bytes) {
  hash.length += bytes.size();
  size_t used = 0;
  if (hash.stripeCount > 0) {
    used = std::min(kStripe - hash.stripeCount, bytes.size());
    std::copy_n(bytes.begin(), used, hash.stripe + hash.stripeCount);
    hash.stripeCount += used;
    // Still short of a stripe, so all the input has been stored and the lanes stay as they are.
    if (hash.stripeCount < kStripe) return;
    TakeStripes(hash.lanes, hash.stripe, 1);
    hash.stripeCount = 0;
  }
  const size_t stripes = (bytes.size() - used) / kStripe;
  TakeStripes(hash.lanes, bytes.data() + used, stripes);
  used += stripes * kStripe;
  hash.stripeCount = bytes.size() - used;
  // The stored stripe is empty by now, either from the start or because it was just hashed, so
  // overwriting it from its beginning loses nothing.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(used), hash.stripeCount, hash.stripe);
}

// Works on a copy of the lanes' content and leaves the state unchanged, so more bytes can be added
// after a value has been taken.
uint64_t ContentHashValue(const ContentHash& hash) {
  uint64_t value;
  // Below 32 bytes no stripe has reached the lanes, so they hold only their start values and are
  // left out.
  if (hash.length >= kStripe) {
    const uint64_t* lanes = hash.lanes;
    value = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) + RotateLeft(lanes[2], 12) + RotateLeft(lanes[3], 18);
    for (uint64_t lane : hash.lanes) value = MergeLane(value, lane);
  } else {
    value = kPrime5;
  }
  value += hash.length;
  // The bytes short of a whole stripe: eight, then four, then one at a time.
  const uint8_t* rest = hash.stripe;
  const uint8_t* end = hash.stripe + hash.stripeCount;
  // A remainder of 15 bytes is taken as one group of eight, one of four and three single bytes.
  for (; end - rest >= 8; rest += 8) value = RotateLeft(value ^ Round(0, ReadU64(rest)), 27) * kPrime1 + kPrime4;
  if (end - rest >= 4) {
    value = RotateLeft(value ^ (static_cast<uint64_t>(ReadU32(rest)) * kPrime1), 23) * kPrime2 + kPrime3;
    rest += 4;
  }
  for (; rest < end; ++rest) value = RotateLeft(value ^ (*rest * kPrime5), 11) * kPrime1;
  // The closing shifts and multiplications spread every input bit over the whole value, so that
  // small differences reach all parts of it.
  value ^= value >> 33;
  value *= kPrime2;
  value ^= value >> 29;
  value *= kPrime3;
  value ^= value >> 32;
  return value;
}

uint64_t HashOfBytes(std::span<const uint8_t> bytes) {
  ContentHash hash = StartContentHash();
  AddToContentHash(hash, bytes);
  return ContentHashValue(hash);
}

}  // namespace platform
