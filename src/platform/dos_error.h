#pragma once
// DOS error numbers, the one vocabulary of file failures below the engine and
// the host-file layer, and the single place that maps errno onto them.
#include <string>
#include <string_view>

namespace platform {

constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosInvalidAccess = 12;
constexpr int kDosDriveNotReady = 21;
constexpr int kDosGeneralFailure = 31;
constexpr int kDosLockViolation = 33;  // another process holds the byte range
// A named pipe, a device or a socket where a file was to be opened ("unknown
// media type"): never read, copied or written, since an open or a read of one
// may wait for ever or never come to an end.
constexpr int kDosNotRegularFile = 26;

// Maps errno of a failed call. For ENOENT and ENOTDIR, `nativePath` tells
// whether the file itself or a directory on its way is missing; EINVAL means
// an invalid access code only on an open.
int DosErrorFromErrno(int error, std::string_view nativePath, bool onOpen);

// The errno behind the general failure the last mapping gave, so a fault
// can say what the system said; 0 when the last mapping gave another
// number, or the last failure was a test hook's.
int LastGeneralFailureErrno();
void ForgetGeneralFailureErrno();

// The words for `dosError` in plain English, for the operator: "file not
// found", "no such directory", "permission denied" ...; "DOS error N" for a
// number without words.
std::string DosErrorWords(int dosError);

// A write refused for want of room: a full disk, a full quota, or a file grown
// past the largest size the system allows it. On the original system such a
// write is no failure of the call: it moves fewer bytes than asked, and that
// short count is how every caller learns that the disk is full.
bool IsDiskFull(int error);

}  // namespace platform
