#pragma once
// One fuzz input as a host file: its first byte picks the file, the rest is
// the file's content.
//
// OFFSET | SIZE | DESCRIPTION
// -------+------+--------------------------------------------------------------
//      0 | 1    | the file, taken modulo 5: 0 MAKEWILD.DAT, 1 NODEINFO.DAT,
//        |      | 2 FILEAREA.DAT, 3 CONFDESC.DAT, 4 SECLEVEL.DAT
//      1 | rest | its content
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

enum class HostFile : uint8_t { makewild, nodeinfo, filearea, confdesc, seclevel };
constexpr int kHostFileKinds = 5;

std::vector<uint8_t> PackHostFile(HostFile file, std::span<const uint8_t> content);

// Writes the file into a home directory of its own, with sound files for the
// others it needs, and runs the program's step that reads it: the host
// configuration (MAKEWILD.DAT with NODEINFO.DAT), the area table and its
// rewrite (FILEAREA.DAT), the conference and security level rewrites over an
// area table with moved, deleted and cleared areas. A run-time fault or a
// fatal report is the program's own answer to a bad file; anything else that
// goes wrong is a finding.
void ExerciseHostFile(std::span<const uint8_t> input);

}  // namespace fuzz
