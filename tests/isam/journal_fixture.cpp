/*
 * Moves a test database between open, closed and saved states and fills it with predictable
 * contents. The helpers share the fixture's `file` pointer, where null means closed, and the
 * filling ones need it open. A failed ASSERT here ends only the helper, so the calling test runs
 * on unless it checks for failure.
 */
#include "journal_fixture.h"

#include <cstdio>

#include "platform/little_endian.h"

namespace isam_test {

using namespace isam;

void JournalTest::OpenJournal() {
  CloseIfOpen();
  IsamOpen(file, Name(), false, false, true, false);
  ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
}

void JournalTest::CloseIfOpen() {
  if (file == nullptr) return;
  IsamClose(file);
  EXPECT_TRUE(IsamStatus.ok) << "close " << IsamStatus.code;
  file = nullptr;
}

std::vector<uint8_t> JournalTest::RecordContent(int i) {
  // The number overwrites the first four letters: record 9 is 1009 followed by 28 times 'j'.
  std::vector<uint8_t> record(kJournalRecordLength, static_cast<uint8_t>('a' + i % 26));
  platform::WriteI32(record.data(), 1000 + i);
  return record;
}

void JournalTest::AddRecords(int count) {
  for (int i = 1; i <= count; ++i) {
    int32_t number = 0;
    RecordAdd(file, number, RecordContent(i).data());
    // Numbers match only while records are appended from 1; a reused deleted slot would break
    // this.
    ASSERT_TRUE(IsamStatus.ok && number == i) << IsamStatus.code;
  }
}

void JournalTest::AddVarRecords(const std::vector<uint16_t>& lengths) {
  const std::vector<uint8_t> empty(kJournalRecordLength, 0);  // no data, no continuation
  for (uint16_t length : lengths) {
    int32_t number = 0;
    RecordAdd(file, number, empty.data());
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
    std::vector<uint8_t> bytes(length, static_cast<uint8_t>('a' + number % 26));
    VarRecordPut(file, number, bytes.data(), length);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
}

void JournalTest::AddFreePages(int count) {
  std::vector<int32_t> pages(static_cast<size_t>(count));
  // All pages are allocated before any is freed; otherwise NewPage could hand out the page just
  // freed, leaving a shorter chain.
  for (int32_t& number : pages) ASSERT_NE(NewPage(*file, 1, number), nullptr) << IsamStatus.code;
  for (int32_t number : pages) {
    IndexPage* page = FetchPage(*file, number, 1);
    ASSERT_NE(page, nullptr) << IsamStatus.code;
    FreePage(page);
    ASSERT_TRUE(IsamStatus.ok) << IsamStatus.code;
  }
}

std::map<std::string, std::vector<uint8_t>> JournalTest::SaveFiles() const {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const char* name : {"DB.DAT", "DB.IX", "DB.DIA"})
    if (support::PathExists(Name(name))) files[name] = Bytes(name);
  return files;
}

void JournalTest::RestoreFiles(const std::map<std::string, std::vector<uint8_t>>& files) const {
  // Removing all three first keeps a file absent from the saved set from surviving the restore.
  for (const char* name : {"DB.DAT", "DB.IX", "DB.DIA"}) std::remove(Name(name).c_str());
  for (const auto& [name, bytes] : files) support::WriteFileBytes(Name(name), bytes);
}

}  // namespace isam_test
