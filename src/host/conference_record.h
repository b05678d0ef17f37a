#pragma once
// CONFDESC.DAT: one fixed-size record per conference of the host, in the home
// directory, without a header. Processing carries each conference's file-area
// access over to the new area numbers and copies every other byte unchanged.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       53    conference name: counted string (length byte, then up to
//                 52 characters); shown on screen only
//   53      126   file-area access, an AreaSet: area n is open to the
//                 conference when bit (n mod 8) of byte (n div 8) is 1
//   179     421   the rest of the host's conference definition; not interpreted
//   record size 600
#include <cstddef>

namespace host {

constexpr size_t kConferenceRecordSize = 600;
constexpr size_t kConferenceNameOffset = 0;
constexpr size_t kConferenceNameMaxLength = 52;
constexpr size_t kConferenceAccessOffset = 53;

}  // namespace host
