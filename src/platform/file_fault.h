#pragma once
// A test hook for the file services: make the n-th file operation from now
// (or the n-th on files whose host path contains a given text) fail with a
// chosen DOS error. Inert until a test arms it; it fires once.
#include <string>

namespace platform {

void ArmFileFault(long nthOperation, int dosError, std::string pathPart = {});
void DisarmFileFault();
bool FileFaultFired();

// Called by every file service with the host path it works on; returns the
// DOS error to fail with, or 0.
int NextFileFault(std::string_view hostPath);

}  // namespace platform
