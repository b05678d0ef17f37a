#pragma once
// Host record files: fixed-size records without a header (FILEAREA.DAT,
// MAKEWILD.DAT, NODEINFO.DAT, CONFDESC.DAT, SECLEVEL.DAT). Opened by host path
// in shared mode. Only the opens report failure to the caller, who decides
// what it means; every other failure (read, write, a short or partial record,
// close) is a run-time fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

struct RecordFile {
  std::string hostPath;
  size_t recordSize = 0;
  int handle = -1;
  int openError = 0;  // the DOS error of a failed open or create
};

// Open an existing file for reading and writing; false when it cannot be opened.
bool OpenRecordFile(RecordFile& file, std::string hostPath, size_t recordSize);
// The same for a file that is to be patched in place: a symbolic link in its
// place does not open, so nothing is written through it.
bool OpenRecordFileToPatch(RecordFile& file, std::string hostPath, size_t recordSize);
// Create (or empty) a file; false when it cannot be created.
bool CreateRecordFile(RecordFile& file, std::string hostPath, size_t recordSize);
// Create the new file of a replacement (NAME.$$$) afresh, readable and
// writable by this process alone until it is given its final mode: a plain
// file left there by an earlier run is removed first; false when anything
// else is in the way (a symbolic link, a directory, a device), which is
// never written through, or when the file cannot be created.
bool CreateReplacementRecordFile(RecordFile& file, std::string hostPath, size_t recordSize);
// The fatal report of a file that did not open: "Error opening: " +
// `shownPath`, and the reason (platform/failure_reason.h) on its own line.
void ReportOpenFailure(const RecordFile& file, const std::string& shownPath);
// Number of whole records; a trailing partial record is a run-time fault.
long RecordCount(const RecordFile& file);
// Record n, counted from 1.
std::vector<uint8_t> ReadRecord(const RecordFile& file, long number);
// Whole records from `firstNumber` on into `records` (a multiple of the
// record size), in one read; fewer bytes than asked is a short record.
void ReadRecords(const RecordFile& file, long firstNumber, std::span<uint8_t> records);
void WriteRecord(const RecordFile& file, long number, std::span<const uint8_t> record);
// Whole records from `firstNumber` on, in one write, so a failure the write
// reports cannot leave some records of the file patched and others not
// because it came between two writes. The system may still cut one write
// short (a full disk), and a crash can tear it.
void WriteRecords(const RecordFile& file, long firstNumber, std::span<const uint8_t> records);
void AppendRecord(const RecordFile& file, std::span<const uint8_t> record);
// Puts what was written on the disk (fsync): before a new file is renamed
// into place, and after a file is patched in place.
void CommitRecordFile(const RecordFile& file);
void CloseRecordFile(RecordFile& file);

}  // namespace host
