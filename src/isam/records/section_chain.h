#pragma once
// Reading the sections of a variable-length record (layout in var_records.h)
// without trusting them: what a walk needs to decide whether a section read
// from disk may be used. Shared by the record operations and the checker.
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

enum class SectionFault : uint8_t { none, countTooLarge, noContinuationMark, linkOutOfRange };

struct SectionFields {
  uint16_t count = 0;  // data bytes in the section
  int32_t link = 0;    // next section, 0 for none
};

// Data bytes a section can hold: L - 6 for the first, L - 7 for a continuation.
int32_t SectionRoom(int32_t recordLength, bool first);

// The most sections a record can have: the chain of the longest record a put
// can write (65535 bytes), and never more than the file's records. A longer
// chain runs in a circle.
int32_t MaxSections(const IsamFile& file);

// Decodes one section of L bytes and checks its count, its continuation mark
// and its link against the data file's allocCount.
SectionFault DecodeSection(const IsamFile& file, const uint8_t* section, bool first, SectionFields& fields);

const char* SectionFaultText(SectionFault fault);

}  // namespace isam
