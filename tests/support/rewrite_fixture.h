#pragma once
// Builders for the host files whose area access processing carries over
// (CONFDESC.DAT, SECLEVEL.DAT). Bytes the program does not interpret hold
// non-zero filler (support::FillerBytes), so a lost or moved byte shows.
// Access sets are encoded here on their own, not with the program's AreaSet,
// so a test does not check the code against itself.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// 126 bytes with bit (n mod 8) of byte (n div 8) set for every n in `areas`.
std::vector<uint8_t> AreaSetBytes(const std::vector<int>& areas);
// The numbers whose bits are set in the 126 bytes at `offset`.
std::vector<int> AreasInSet(std::span<const uint8_t> record, size_t offset);

std::vector<uint8_t> ConferenceRecord(std::string_view name, uint32_t seed, const std::vector<int>& access);
std::vector<uint8_t> SecurityLevelRecord(std::string_view title, uint32_t seed, const std::vector<int>& download,
                                         const std::vector<int>& upload);

// The records one after the other, as a host file holds them.
std::vector<uint8_t> JoinRecords(const std::vector<std::vector<uint8_t>>& records);
// Record n (from 1) of a file image; empty when the file is shorter.
std::vector<uint8_t> RecordOf(const std::vector<uint8_t>& file, size_t recordSize, size_t number);

}  // namespace support
