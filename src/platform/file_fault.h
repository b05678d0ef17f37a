#pragma once
// Test hooks for the file services.
//
// In-process tests arm a fault: make the n-th file operation from now (or
// the n-th on files whose host path contains a given text) fail with a chosen
// DOS error, or meet a full disk. Inert until a test arms it; it fires once,
// or for good from then on (a lasting fault: a disk that is gone). They can
// also count the file operations made and be told of every commit that
// succeeded (what is then on disk).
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
#include <functional>
#include <string>
#include <string_view>

namespace platform {

void ArmFileFault(long nthOperation, int dosError, std::string pathPart = {});
// The n-th operation meets a full disk: a write or copy moves no bytes (a
// short transfer, which is how a full disk shows), any other operation fails
// with a general failure.
void ArmNoRoomFault(long nthOperation, std::string pathPart = {});
void ArmLastingFileFault(long nthOperation, int dosError, std::string pathPart = {});
void DisarmFileFault();
bool FileFaultFired();

// File operations made since the program started.
long FileOperationCount();

using CommitObserver = std::function<void(std::string_view hostPath)>;
void SetCommitObserver(CommitObserver observer);  // empty: none

// Called by every file service with the host path it works on; returns the
// DOS error to fail with, or 0.
int NextFileFault(std::string_view hostPath);
// The same for the services that move bytes into a file: `noRoom` is set
// (and 0 returned) when the operation is to meet a full disk.
int NextWriteFault(std::string_view hostPath, bool& noRoom);
// Called by the commit service after a commit succeeded.
void NoteCommit(std::string_view hostPath);

}  // namespace platform
