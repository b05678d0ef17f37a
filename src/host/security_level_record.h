#pragma once
// SECLEVEL.DAT: one fixed-size record per security level of the host, in the
// home directory, without a header. Processing carries both access sets over
// to the new area numbers, in place, and writes every other byte back as read.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       157   level title: counted string (length byte, then up to 156
//                 characters); shown on screen only
//   157     126   download access, an AreaSet (area n: bit n mod 8 of byte n div 8)
//   283     126   upload access, an AreaSet
//   409     183   the rest of the host's level definition; not interpreted
//   record size 592
#include <cstddef>

namespace host {

constexpr size_t kSecurityLevelRecordSize = 592;
constexpr size_t kSecurityLevelTitleOffset = 0;
constexpr size_t kSecurityLevelTitleMaxLength = 156;
constexpr size_t kSecurityLevelDownloadOffset = 157;
constexpr size_t kSecurityLevelUploadOffset = 283;

}  // namespace host
