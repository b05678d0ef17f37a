#include "host/record_file.h"

#include <utility>

#include "platform/error_report.h"
#include "platform/failure_reason.h"
#include "platform/failures.h"
#include "platform/os_file.h"

namespace host {

namespace {

[[noreturn]] void Fault(int number, const RecordFile& file, const char* what) {
  platform::RaiseFault(number, what, file.hostPath);
}

enum class OpenKind { kExisting, kToPatch, kCreate, kReplacement };

constexpr unsigned kPrivateMode = 0600;  // a replacement's mode until it gets the current file's
constexpr unsigned kNewFileMode = 0644;  // a new host file, less the umask

bool Open(RecordFile& file, std::string hostPath, size_t recordSize, OpenKind kind) {
  file = RecordFile{std::move(hostPath), recordSize, -1};
  int handle = -1;
  int error = 0;
  switch (kind) {
    case OpenKind::kExisting: error = platform::OsOpen(file.hostPath, false, handle); break;
    case OpenKind::kToPatch: error = platform::OsOpenNoLink(file.hostPath, handle); break;
    case OpenKind::kCreate: error = platform::OsCreateNew(file.hostPath, kNewFileMode, handle); break;
    case OpenKind::kReplacement:
      error = platform::OsRemoveLeftover(file.hostPath);
      if (error == 0) error = platform::OsCreateNew(file.hostPath, kPrivateMode, handle);
      break;
  }
  file.openError = error;
  if (error != 0) return false;
  file.handle = handle;
  return true;
}

}  // namespace

bool OpenRecordFile(RecordFile& file, std::string hostPath, size_t recordSize) {
  return Open(file, std::move(hostPath), recordSize, OpenKind::kExisting);
}

bool OpenRecordFileToPatch(RecordFile& file, std::string hostPath, size_t recordSize) {
  return Open(file, std::move(hostPath), recordSize, OpenKind::kToPatch);
}

bool CreateRecordFile(RecordFile& file, std::string hostPath, size_t recordSize) {
  return Open(file, std::move(hostPath), recordSize, OpenKind::kCreate);
}

bool CreateReplacementRecordFile(RecordFile& file, std::string hostPath, size_t recordSize) {
  return Open(file, std::move(hostPath), recordSize, OpenKind::kReplacement);
}

void ReportOpenFailure(const RecordFile& file, const std::string& shownPath) {
  platform::ReportError("Error opening: " + shownPath, true, platform::FailureReason(file.openError, file.hostPath));
}

long RecordCount(const RecordFile& file) {
  int64_t size = 0;
  if (int error = platform::OsFileSize(file.handle, size)) Fault(error, file, "size of");
  // With 592-byte records, 1184 bytes count as 2 and 1200 bytes fault on the 16 left over; an
  // empty file counts as 0.
  if (size % static_cast<int64_t>(file.recordSize) != 0) Fault(platform::kFaultPartialRecord, file, "partial record in");
  return static_cast<long>(size / static_cast<int64_t>(file.recordSize));
}

std::vector<uint8_t> ReadRecord(const RecordFile& file, long number) {
  std::vector<uint8_t> record(file.recordSize);
  ReadRecords(file, number, record);
  return record;
}

void ReadRecords(const RecordFile& file, long firstNumber, std::span<uint8_t> records) {
  if (records.size() % file.recordSize != 0) Fault(platform::kFaultShortRead, file, "partial record for");
  size_t got = 0;
  int64_t offset = static_cast<int64_t>(firstNumber - 1) * static_cast<int64_t>(file.recordSize);
  if (int error = platform::OsRead(file.handle, offset, records.data(), records.size(), got)) Fault(error, file, "reading");
  if (got != records.size()) Fault(platform::kFaultShortRead, file, "short record in");
}

void WriteRecord(const RecordFile& file, long number, std::span<const uint8_t> record) {
  if (record.size() != file.recordSize) Fault(platform::kFaultShortWrite, file, "wrong record size for");
  WriteRecords(file, number, record);
}

void WriteRecords(const RecordFile& file, long firstNumber, std::span<const uint8_t> records) {
  if (records.size() % file.recordSize != 0) Fault(platform::kFaultShortWrite, file, "partial record for");
  size_t put = 0;
  int64_t offset = static_cast<int64_t>(firstNumber - 1) * static_cast<int64_t>(file.recordSize);
  if (int error = platform::OsWrite(file.handle, offset, records.data(), records.size(), put)) Fault(error, file, "writing");
  if (put != records.size()) Fault(platform::kFaultShortWrite, file, "short write to");
}

void AppendRecord(const RecordFile& file, std::span<const uint8_t> record) {
  // The size is read afresh each time: a file of 4 records gets number 5, and a partial one faults
  // before the write.
  WriteRecord(file, RecordCount(file) + 1, record);
}

void CommitRecordFile(const RecordFile& file) {
  if (int error = platform::OsCommit(file.handle)) Fault(error, file, "committing");
}

void CloseRecordFile(RecordFile& file) {
  if (file.handle < 0) return;
  int error = platform::OsClose(file.handle);
  // Cleared before the error is examined, so closing again does nothing even after a failed close.
  file.handle = -1;
  if (error != 0) Fault(error, file, "closing");
}

}  // namespace host
