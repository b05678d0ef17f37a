#pragma once
// The directory the fuzz exercises write their files into: made once per
// process under TMPDIR (or /tmp) and removed when the process ends.
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// Ends in '/'.
const std::string& ScratchDir();

// Writes `bytes` as the file `name` in the scratch directory.
void WriteScratchFile(const std::string& name, std::span<const uint8_t> bytes);
void RemoveScratchFile(const std::string& name);

// No file a fuzz input makes may grow past this: a write beyond it is a full
// disk, so a damaged header naming page two billion cannot fill the disk.
constexpr uint64_t kLargestScratchFile = 64 << 20;

}  // namespace fuzz
