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
};

// Open an existing file for reading and writing; false when it cannot be opened.
bool OpenRecordFile(RecordFile& file, std::string hostPath, size_t recordSize);
// Create (or empty) a file; false when it cannot be created.
bool CreateRecordFile(RecordFile& file, std::string hostPath, size_t recordSize);
// Number of whole records; a trailing partial record is a run-time fault.
long RecordCount(const RecordFile& file);
// Record n, counted from 1.
std::vector<uint8_t> ReadRecord(const RecordFile& file, long number);
void WriteRecord(const RecordFile& file, long number, std::span<const uint8_t> record);
// Whole records from `firstNumber` on, in one write: a file patched in place
// is then either still old or wholly new when the write fails.
void WriteRecords(const RecordFile& file, long firstNumber, std::span<const uint8_t> records);
void AppendRecord(const RecordFile& file, std::span<const uint8_t> record);
// Puts what was written on the disk before the file is renamed into place.
void CommitRecordFile(const RecordFile& file);
void CloseRecordFile(RecordFile& file);

}  // namespace host
