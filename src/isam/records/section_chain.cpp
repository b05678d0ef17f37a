#include "isam/records/section_chain.h"

#include <algorithm>
#include <limits>

#include "isam/records/var_records.h"
#include "platform/little_endian.h"

namespace isam {

int32_t SectionRoom(int32_t recordLength, bool first) {
  return recordLength - kSectionTrailerSize - (first ? 0 : 1);
}

int32_t MaxSections(const IsamFile& file) {
  int32_t recordLength = file.keys[0].pageLength;
  int64_t longest = std::numeric_limits<uint16_t>::max();
  int64_t rest = std::max<int64_t>(0, longest - SectionRoom(recordLength, true));
  int64_t continuationRoom = std::max(1, SectionRoom(recordLength, false));
  int64_t sections = 1 + (rest + continuationRoom - 1) / continuationRoom;
  return static_cast<int32_t>(std::min<int64_t>(sections, std::max(1, file.keys[0].allocCount)));
}

SectionFault DecodeSection(const IsamFile& file, const uint8_t* section, bool first, SectionFields& fields) {
  int32_t recordLength = file.keys[0].pageLength;
  fields.count = platform::ReadU16(section + recordLength - kSectionTrailerSize);
  fields.link = platform::ReadI32(section + recordLength - 4);
  if (fields.count > SectionRoom(recordLength, first)) return SectionFault::countTooLarge;
  if (!first && section[0] != kContinuationMark) return SectionFault::noContinuationMark;
  if (fields.link < 0 || fields.link > file.keys[0].allocCount) return SectionFault::linkOutOfRange;
  return SectionFault::none;
}

const char* SectionFaultText(SectionFault fault) {
  switch (fault) {
    case SectionFault::none: return "sound";
    case SectionFault::countTooLarge: return "holds a count larger than the section";
    case SectionFault::noContinuationMark: return "is a continuation without the mark 1";
    case SectionFault::linkOutOfRange: return "links outside the data file's records";
  }
  return "is damaged";
}

}  // namespace isam
