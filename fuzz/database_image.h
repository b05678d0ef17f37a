#pragma once
// One fuzz input as a database image: the three files of a database, opened
// and read through, checked, then opened again for changes.
//
// OFFSET    | SIZE | DESCRIPTION
// ----------+------+----------------------------------------------------------
//         0 | 4    | length D of the data file (little-endian; cut to what follows)
//         4 | 4    | length I of the index file (cut alike)
//         8 | D    | the data file, DB.DAT
//     8 + D | I    | the index file, DB.IX
// 8 + D + I | rest | the DIA file, DB.DIA; none when nothing is left
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

// The input made from the three files (an empty `dia`: no DIA file).
std::vector<uint8_t> PackDatabaseImage(std::span<const uint8_t> data, std::span<const uint8_t> index,
                                       std::span<const uint8_t> dia);

// Opens the image read-only and walks every key, looks up what it walked,
// reads every record the keys and the header name, and runs the checker;
// then opens it for changes and deletes, adds and walks again. Every step
// must end: a walk that would not end, or any fault of the engine, is a
// finding (the sanitizers and libFuzzer report it).
void ExerciseDatabaseImage(std::span<const uint8_t> input);

}  // namespace fuzz
