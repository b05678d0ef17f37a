#pragma once
// Test hooks for the file services, inert until a test sets them:
//  - make the n-th file operation from now (or the n-th on files whose host
//    path contains a given text) fail with a chosen DOS error, once, or for
//    good from then on (a disk that is gone);
//  - count the file operations made;
//  - be told of every commit that succeeded (what is then on disk).
#include <functional>
#include <string>
#include <string_view>

namespace platform {

void ArmFileFault(long nthOperation, int dosError, std::string pathPart = {});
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
// Called by the commit service after a commit succeeded.
void NoteCommit(std::string_view hostPath);

}  // namespace platform
