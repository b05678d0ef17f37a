#include "isam/format/engine_file.h"

#include <algorithm>
#include <vector>

#include "isam/format/engine_settings.h"
#include "isam/format/status.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/os_file.h"

namespace isam {

namespace {

// An unreachable drive raises the drive-not-ready condition, as the critical
// error handler does on the original system; then the pending critical error
// decides the outcome, whatever the call itself returned.
bool CriticalErrorAfter(int dosError) {
  if (dosError == platform::kDosDriveNotReady) driveNotReadyPending = true;
  return CheckCriticalError();
}

void FailWith(int dosError, std::initializer_list<std::pair<int, int16_t>> mapping) {
  for (const auto& [error, code] : mapping) {
    if (error == dosError) {
      SetFailure(code);
      return;
    }
  }
  SetFailure(kOtherFailure);
}

void FailHandleCall(int dosError) { FailWith(dosError, {{platform::kDosInvalidHandle, kInvalidHandle}}); }

// Moves `count` bytes in chunks of at most kTransferChunk; a failing chunk ends it.
template <typename Buffer, typename Move>
void MoveInChunks(Buffer* buffer, uint32_t count, Move move) {
  auto* bytes = reinterpret_cast<std::conditional_t<std::is_const_v<Buffer>, const uint8_t, uint8_t>*>(buffer);
  while (count > kTransferChunk) {
    move(bytes, kTransferChunk);
    if (!IsamStatus.ok) return;
    bytes += kTransferChunk;
    count -= kTransferChunk;
  }
  move(bytes, count);
}

uint64_t lastStamp = 0;

void NewStamp(EngineFile& file) { file.stamp = ++lastStamp; }

// The outcome of a read or a write: the position moves past the bytes that
// moved, and fewer than `count` is `shortCode`.
void TakeTransferred(EngineFile& file, int error, size_t transferred, uint32_t count, int16_t shortCode) {
  if (CriticalErrorAfter(error)) return;
  if (error != 0) {
    FailHandleCall(error);
    return;
  }
  file.position += static_cast<int64_t>(transferred);
  if (transferred < count) SetFailure(shortCode);
}

// The outcome of a create: the file taken as open at position 0, or the
// failure in IsamStatus.
bool TakeCreated(EngineFile& file, int error, int handle) {
  if (CriticalErrorAfter(error)) return false;
  if (error != 0) {
    FailWith(error, {{platform::kDosPathNotFound, kPathNotFound}, {platform::kDosTooManyOpenFiles, kTooManyOpenFiles}});
    return false;
  }
  file.handle = handle;
  file.position = 0;
  NewStamp(file);
  return true;
}

}  // namespace

void AssignFileName(EngineFile& file, std::string_view path) {
  file.path = std::string(path.substr(0, kMaxFileNameLength));
  file.handle = -1;
  file.position = 0;
  StopKnowing(file.known);
}

void FileCreate(EngineFile& file) {
  int handle = -1;
  const int error = platform::OsCreateNew(file.path, 0666, handle);
  TakeCreated(file, error, handle);
}

bool FileCreateNew(EngineFile& file) {
  int handle = -1;
  const int error = platform::OsCreateNew(file.path, 0666, handle);
  if (error == platform::kDosAccessDenied && platform::FileExists(file.path)) return false;
  return TakeCreated(file, error, handle);
}

// Every open shares the file with other processes on this system, so the
// shared flag (deny-none against compatibility mode) needs nothing here.
void FileOpen(EngineFile& file, bool /*shared*/, bool readOnly) {
  int handle = -1;
  int error = platform::OsOpen(file.path, readOnly, handle);
  if (CriticalErrorAfter(error)) return;
  if (error != 0) {
    FailWith(error, {{platform::kDosFileNotFound, kFileNotFound},
                     {platform::kDosPathNotFound, kPathNotFound},
                     {platform::kDosTooManyOpenFiles, kTooManyOpenFiles},
                     {platform::kDosInvalidAccess, kInvalidAccess}});
    return;
  }
  file.handle = handle;
  file.position = 0;
  NewStamp(file);
}

void FileClose(EngineFile& file) {
  StopKnowing(file.known);
  int error = platform::OsClose(file.handle);
  if (CriticalErrorAfter(error)) return;
  if (error != 0) {
    FailHandleCall(error);
    return;
  }
  file.handle = -1;
}

void FileErase(EngineFile& file) {
  int error = platform::OsErase(file.path);
  if (CriticalErrorAfter(error)) return;
  if (error != 0)
    FailWith(error, {{platform::kDosFileNotFound, kFileNotFound}, {platform::kDosPathNotFound, kPathNotFound}});
}

// The position lives here, so seeking makes no system call; a closed file
// fails as an invalid handle would.
void FileSeek(EngineFile& file, int64_t position) {
  if (file.handle < 0) {
    SetFailure(kInvalidHandle);
    return;
  }
  file.position = position;
}

void FileSeekEnd(EngineFile& file, int64_t& size) {
  int64_t fileSize = 0;
  int error = platform::OsFileSize(file.handle, fileSize);
  if (CriticalErrorAfter(error)) return;
  if (error != 0) {
    FailHandleCall(error);
    return;
  }
  file.position = fileSize;
  size = fileSize;
}

// A position below 0 is what a negative record number or data reference
// gives. The original system's 32-bit positions wrap it far beyond the end of
// any file, where a read finds nothing and a write finds no room: a short
// read or a short write, without asking the system.
void FileRead(EngineFile& file, void* buffer, uint32_t count) {
  if (file.position < 0 && count > 0) return SetFailure(kShortRead);
  if (AnswerRead(file.known, file.position, count, buffer)) {
    file.position += count;
    return;
  }
  const uint32_t asked = BytesToAsk(file.known, count);
  if (asked == count) {
    size_t transferred = 0;
    const int64_t from = file.position;
    const int error = platform::OsRead(file.handle, file.position, buffer, count, transferred);
    TakeTransferred(file, error, transferred, count, kShortRead);
    if (IsamStatus.ok) NoteBytes(file.known, from, count, buffer);
    return;
  }
  // More than asked for, to be known: the caller gets its part.
  std::vector<uint8_t> bytes(asked);
  size_t transferred = 0;
  const int64_t from = file.position;
  const int error = platform::OsRead(file.handle, file.position, bytes.data(), asked, transferred);
  const size_t part = std::min<size_t>(transferred, count);
  std::copy_n(bytes.data(), part, static_cast<uint8_t*>(buffer));
  TakeTransferred(file, error, part, count, kShortRead);
  if (IsamStatus.ok) NoteBytes(file.known, from, static_cast<uint32_t>(transferred), bytes.data());
}

void FileWrite(EngineFile& file, const void* buffer, uint32_t count) {
  NewStamp(file);
  if (count == 0) {
    ForgetAll(file.known);
    int error = platform::OsTruncate(file.handle, file.position);
    if (CriticalErrorAfter(error)) return;
    if (error != 0) FailHandleCall(error);
    return;
  }
  if (file.position < 0) return SetFailure(kShortWrite);
  size_t transferred = 0;
  const int64_t from = file.position;
  const int error = platform::OsWrite(file.handle, file.position, buffer, count, transferred);
  TakeTransferred(file, error, transferred, count, kShortWrite);
  if (IsamStatus.ok)
    NoteBytes(file.known, from, count, buffer);
  else
    ForgetAll(file.known);
}

void FileReadAt(EngineFile& file, int64_t position, uint32_t count, void* buffer) {
  FileSeek(file, position);
  if (!IsamStatus.ok) return;
  MoveInChunks(buffer, count, [&](uint8_t* bytes, uint32_t chunk) { FileRead(file, bytes, chunk); });
}

void FileWriteAt(EngineFile& file, int64_t position, uint32_t count, const void* buffer) {
  FileSeek(file, position);
  if (!IsamStatus.ok) return;
  MoveInChunks(buffer, count, [&](const uint8_t* bytes, uint32_t chunk) { FileWrite(file, bytes, chunk); });
}

void FileZeroAt(EngineFile& file, int64_t position, uint32_t count) {
  static const uint8_t zeros[kZeroChunk] = {};
  FileSeek(file, position);
  if (!IsamStatus.ok) return;
  while (count > kZeroChunk) {
    FileWrite(file, zeros, kZeroChunk);
    if (!IsamStatus.ok) return;
    count -= kZeroChunk;
  }
  FileWrite(file, zeros, count);
}

bool PartlyWritten(const EngineFile& file, int64_t position) { return file.handle >= 0 && file.position > position; }

// A commit that fails is a failure: the write-ahead rule of the journal rests
// on it, and on this system the duplicate-and-close that old DOS versions
// fall back on forces nothing to disk.
void FileFlush(EngineFile& file, bool& flushed, bool noReopen) {
  if (engineSettings.useCommit) {
    flushed = true;
    int error = platform::OsCommit(file.handle);
    if (!CriticalErrorAfter(error) && error != 0) FailHandleCall(error);
    return;
  }
  int duplicate = -1;
  if (platform::OsDuplicate(file.handle, duplicate) == 0) {
    flushed = true;
    int error = platform::OsClose(duplicate);
    if (error != 0) FailHandleCall(error);
    return;
  }
  flushed = false;
  if (noReopen) {
    SetFailure(kFlushImpossible);
    return;
  }
  FileClose(file);
  if (!IsamStatus.ok) return;
  FileOpen(file, false, false);
}

std::string MakeFileName(std::string_view base, std::string_view extension) {
  base = base.substr(0, kMaxFileNameLength);
  size_t dot = base.rfind('.');
  // Both separators count: host paths on this system may use either.
  bool hasExtension = dot != std::string_view::npos && base.find_first_of("\\/", dot) == std::string_view::npos;
  std::string name(hasExtension ? base.substr(0, dot + 1) : base);
  if (!hasExtension) name += '.';
  name += extension;
  return name.substr(0, kMaxFileNameLength);
}

DatabaseNameParts SplitDatabaseName(std::string_view name) {
  std::string compact;
  for (char c : name.substr(0, 192))
    if (c != ' ') compact += c;
  auto split = [](const std::string& text) {
    size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) return std::pair{text, text};
    return std::pair{text.substr(0, semicolon), text.substr(semicolon + 1)};
  };
  auto [dataPart, rest] = split(compact);
  return DatabaseNameParts{dataPart, split(rest).first};
}

std::array<std::string, 3> DatabaseFileNames(std::string_view name) {
  const DatabaseNameParts parts = SplitDatabaseName(name);
  return {MakeFileName(parts.dataPart, "DAT"), MakeFileName(parts.indexPart, "IX"), MakeFileName(parts.dataPart, "DIA")};
}

}  // namespace isam
