#pragma once
// The run record: what a processing run is about to change and how far it
// got, kept with the copies of the files in the run directory (run_files.h)
// as RUN.TXT. A text file, lines ending in CR LF, one fact per line, the
// keyword first:
//
//   Dovetal run record 1                   the format and its version
//   state running|finished|undoing         see below
//   started 2026-03-07 14:05:09            when the run started (local time)
//   shared no|yes                          ALLFILES is shared with the host's nodes
//   areas 1>1 3>2 2>D 4>C3                 the area table in its new order: old number,
//                                          then the new one; D deleted, C cleared
//   file ROLE BEFORE MODE OWNER GROUP AFTER PATH
//                                          one line for each file the run may change:
//     ROLE    host, data (ALLFILES.DAT and its index) or dialog (its DIA file)
//     BEFORE  the file before the run: SIZE:HASH, or - when there was none
//     MODE    permission bits in octal, OWNER and GROUP the numeric ids (0 0 0 when none)
//     AFTER   the file as the run left it, as BEFORE; ? while not known
//     PATH    the absolute path, to the end of the line: its directory with
//             every link resolved when the run started, its name spelled
//             as on disk (record_check.h); so is the log's
//   log BEFORE ENTRY PATH                  DOVETAL.LOG: its length before the run (- when
//                                          there was none), and the entry the run appends
//                                          as OFFSET:LENGTH:HASH (? until it is about to be)
//   end                                    the record is whole
//
// SIZE, OFFSET and LENGTH are decimal byte counts, HASH the 16 hexadecimal
// digits of the content hash (platform/content_hash.h). In PATH the bytes
// below 0x20, 0x7F and '%' are written as '%' and two hexadecimal digits.
// The copy of file n (counting from 1 in record order) is NN-NAME in the run
// directory, NN two digits and NAME the last part of its path.
//
// States, and what a start of the program makes of them:
//   running   the copies are whole and on disk, and the run may have begun
//             to write: the run did not finish; the operator is asked
//             whether to put every file back as it was before it.
//   finished  every step ran and every AFTER is known: nothing to ask;
//             --undo may put the files back.
//   undoing   an undo began putting files back and did not end: the
//             operator is asked whether to finish it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_ownership.h"

namespace runs {

enum class RunState { kRunning, kFinished, kUndoing };

// ALLFILES' data file and index are the file database's contents; its DIA
// file is, on a shared host, the dialog area the nodes write as they work.
enum class FileRole { kHost, kData, kDialog };

// A file at one moment: whether it was there, and if so its size and hash.
struct FileState {
  bool present = false;
  int64_t size = 0;
  uint64_t hash = 0;
};
bool operator==(const FileState& a, const FileState& b);

struct RecordedFile {
  FileRole role = FileRole::kHost;
  FileState before;
  platform::FileOwnership ownership;  // before the run
  std::optional<FileState> after;     // as the run left it, once known
  std::string path;
};

// Where the run's action log entry went.
struct LogEntry {
  int64_t offset = 0;
  int64_t length = 0;
  uint64_t hash = 0;
};

struct RecordedLog {
  std::optional<int64_t> lengthBefore;  // none: there was no log
  std::optional<LogEntry> entry;
  std::string path;
};

// One entry of the area table in its new order.
struct RecordedArea {
  int oldNumber = 0;
  int newNumber = 0;  // 0 for a deleted area
  bool deleted = false;
  bool cleared = false;
};

struct RunRecord {
  RunState state = RunState::kRunning;
  platform::DateTime started{};
  bool shared = false;
  std::vector<RecordedArea> areas;
  std::vector<RecordedFile> files;
  RecordedLog log;
};

std::string EncodeRunRecord(const RunRecord& record);

// Reads a record written by EncodeRunRecord. Every field is checked before
// it is taken; false (with the line and what is wrong in `problem`) for
// anything else.
bool DecodeRunRecord(std::string_view text, RunRecord& record, std::string& problem);

// Permission bits as the record writes them: four octal digits ("0644").
std::string ModeText(uint32_t mode);

// The date and time the run started, as the screen and the logs show them:
// "03/07/2026 02:05:09 pm".
std::string StartedText(const RunRecord& record);

}  // namespace runs
