#pragma once
// The journal of a database in journal mode, kept in its DIA file. The
// journal itself is built separately; until then these calls stand where the
// engine journals, resets and plays back, and they change nothing.
#include <cstdint>

#include "isam/isam_file.h"

namespace isam {

constexpr int32_t kNoFreeChainValue = -2;
constexpr uint32_t kHeaderImageSize = 26;

// The header image as WriteKeyHeader would write it (26 bytes; for the data
// file its 21 bytes followed by 5 that are not significant).
void TakeHeaderImage(const IsamFile& file, int keyNumber, uint8_t* image);
void JournalHeader(IsamFile& file, int keyNumber, const uint8_t* image, int32_t freeChainValue);
void ResetJournal(IsamFile& file);
void RollbackJournal(IsamFile& file);
// Flushes the DIA file and clears every frame's journaled flag.
void FlushJournal(IsamFile& file);

}  // namespace isam
