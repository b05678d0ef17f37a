#pragma once
// Test hooks for the file services.
//
// In-process tests arm a fault: make the n-th file operation from now (or
// the n-th on files whose host path contains a given text) fail with a chosen
// DOS error, or meet a full disk. Inert until a test arms it; it fires once.
//
// Tests of the real program set two environment variables, read once when
// the first file operation is made:
//   DOVETAL_TEST_FILE_TRACE=FILE  every file operation appends the host path
//                                 it works on to FILE, one line each, so line
//                                 n names operation n;
//   DOVETAL_TEST_KILL_AT=N        operation N is never made: the program
//                                 kills itself (SIGKILL) in its place, as a
//                                 power cut or an operator's kill -9 would.
// Both count every file operation from the start of the program.
#include <string>
#include <string_view>

namespace platform {

void ArmFileFault(long nthOperation, int dosError, std::string pathPart = {});
// The n-th operation meets a full disk: a write or copy moves no bytes (a
// short transfer, which is how a full disk shows), any other operation fails
// with a general failure.
void ArmNoRoomFault(long nthOperation, std::string pathPart = {});
void DisarmFileFault();
bool FileFaultFired();

// Called by every file service with the host path it works on; returns the
// DOS error to fail with, or 0.
int NextFileFault(std::string_view hostPath);
// The same for the services that move bytes into a file: `noRoom` is set
// (and 0 returned) when the operation is to meet a full disk.
int NextWriteFault(std::string_view hostPath, bool& noRoom);

}  // namespace platform
