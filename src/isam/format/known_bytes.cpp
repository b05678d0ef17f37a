#include "isam/format/known_bytes.h"

#include <algorithm>
#include <cstring>

namespace isam {

void StartKnowing(KnownBytes& known) {
  ForgetAll(known);
  known.on = true;
}

void StopKnowing(KnownBytes& known) {
  ForgetAll(known);
  known.on = false;
}

void ForgetAll(KnownBytes& known) {
  for (KnownBytes::Range& range : known.ranges) range.bytes.clear();
  known.nextEntry = 0;
}

uint32_t BytesToAsk(const KnownBytes& known, uint32_t count) {
  return known.on && count > 0 ? std::max(count, kLongestKnownRange) : count;
}

bool AnswerRead(const KnownBytes& known, int64_t offset, uint32_t count, void* buffer) {
  if (!known.on || count == 0) return false;
  for (const KnownBytes::Range& range : known.ranges) {
    const int64_t end = range.offset + static_cast<int64_t>(range.bytes.size());
    if (range.bytes.empty() || offset < range.offset || offset + count > end) continue;
    std::memcpy(buffer, range.bytes.data() + (offset - range.offset), count);
    return true;
  }
  return false;
}

void NoteBytes(KnownBytes& known, int64_t offset, uint32_t count, const void* bytes) {
  if (!known.on || count == 0) return;
  const auto* source = static_cast<const uint8_t*>(bytes);
  bool held = false;  // a kept range holds them all now
  for (KnownBytes::Range& range : known.ranges) {
    const int64_t end = range.offset + static_cast<int64_t>(range.bytes.size());
    const int64_t from = std::max(offset, range.offset), to = std::min(offset + int64_t{count}, end);
    if (range.bytes.empty() || from >= to) continue;
    std::memcpy(range.bytes.data() + (from - range.offset), source + (from - offset), static_cast<size_t>(to - from));
    held = held || (from == offset && to == offset + count);
  }
  if (held || count > kLongestKnownRange) return;
  KnownBytes::Range& entry = known.ranges[known.nextEntry];
  known.nextEntry = (known.nextEntry + 1) % known.ranges.size();
  entry.offset = offset;
  entry.bytes.assign(source, source + count);
}

}  // namespace isam
