#pragma once
// The engine's file layer: every byte the engine moves passes through these
// operations, which sit on the platform's handle services and turn each
// failure into a status code (status.h). They never reset the status; they
// set a failure and return. Each keeps the file's current position itself:
// FileSeek sets it, FileRead and FileWrite advance it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "isam/format/known_bytes.h"

namespace isam {

// Longest file name the engine keeps. Database names are at most 192
// characters, so a name built from one with its extension always fits.
constexpr size_t kMaxFileNameLength = 255;

struct EngineFile {
  int handle = -1;  // -1 while closed
  std::string path;
  int64_t position = 0;
  KnownBytes known;  // bytes no other station can change meanwhile (known_bytes.h)
  // Takes a value never used before at every open, create and write through
  // this layer: bytes read from the file while it keeps one value are still
  // what the file holds, as far as this process can tell.
  uint64_t stamp = 0;
};

// Sets the path (cut to kMaxFileNameLength) and marks the file closed; the
// disk is not touched.
void AssignFileName(EngineFile& file, std::string_view path);

// Chunk sizes: no single transfer moves more than kTransferChunk bytes;
// FileZeroAt writes from a zero buffer of kZeroChunk bytes.
constexpr uint32_t kTransferChunk = 65520;
constexpr uint32_t kZeroChunk = 1536;

// Both create a file that is not there yet, never over or through anything
// already at its name (a symbolic link, even one that leads nowhere). For
// FileCreate that is a failure (10140, as access denied); FileCreateNew
// returns false with the status ok, leaving it as it is.
void FileCreate(EngineFile& file);
bool FileCreateNew(EngineFile& file);
void FileOpen(EngineFile& file, bool shared, bool readOnly);
void FileClose(EngineFile& file);
void FileErase(EngineFile& file);
void FileSeek(EngineFile& file, int64_t position);
void FileSeekEnd(EngineFile& file, int64_t& size);
void FileRead(EngineFile& file, void* buffer, uint32_t count);        // short: 10070
void FileWrite(EngineFile& file, const void* buffer, uint32_t count); // 0 cuts the file
void FileReadAt(EngineFile& file, int64_t position, uint32_t count, void* buffer);
void FileWriteAt(EngineFile& file, int64_t position, uint32_t count, const void* buffer);
void FileZeroAt(EngineFile& file, int64_t position, uint32_t count);
// After a FileWriteAt at `position` that failed: whether some of its bytes
// reached the file (the position advances only over bytes written).
bool PartlyWritten(const EngineFile& file, int64_t position);
// Forces the file's data to disk. `flushed` tells whether the handle stayed
// the same; with `noReopen` a file that can be neither committed nor
// duplicated fails with 10150 instead of being closed and reopened.
void FileFlush(EngineFile& file, bool& flushed, bool noReopen);

// The base name with the extension in place of any it has.
std::string MakeFileName(std::string_view base, std::string_view extension);

struct DatabaseNameParts {
  std::string dataPart;   // names the data file and the DIA file
  std::string indexPart;  // names the index file
};
DatabaseNameParts SplitDatabaseName(std::string_view name);

// The three files of the database `name`: its data file, index file and DIA file.
std::array<std::string, 3> DatabaseFileNames(std::string_view name);

}  // namespace isam
