#pragma once
// The demo host the end-to-end tests run the program on, and the check of its
// file database: both are the real programs, each limited in time.
#include <string>

#include "support/run_program.h"

namespace e2e_test {

constexpr int kDemoProgramTimeMs = 120000;  // a host on a network volume takes a while

// Writes the demo host into `home`, a directory that does not exist yet.
inline bool MakeDemoHost(const std::string& home) {
  return support::RunProgram({DOVETAL_DEMO_HOST_BINARY, home}, ".", {}, kDemoProgramTimeMs).exitCode == 0;
}

// dovetal-check --allfiles on the host's ALLFILES: exit code 0 when sound,
// its findings in `out`.
inline support::ProgramRun CheckFileDatabase(const std::string& home) {
  return support::RunProgram({DOVETAL_CHECK_BINARY, "--allfiles", home + "ALLFILES"}, ".", {}, kDemoProgramTimeMs);
}

}  // namespace e2e_test
