#pragma once
// Fixtures for the journal tests: the key tree fixture's database (key 1
// unique, key 2 with duplicates, both of length 8; records of 32 bytes), reopened in journal mode, with helpers that give it records and
// free pages and save and restore its files.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database_image.h"
#include "isam/pager/journal.h"
#include "isam/records/records.h"
#include "isam/records/var_records.h"
#include "key_tree_fixture.h"

namespace isam_test {

constexpr int32_t kJournalRecordLength = 32;

class JournalTest : public KeyTreeTest {
 protected:
  void CreateJournalDatabase() { CreateAndOpen({isam::KeySpec{8, 0}, isam::KeySpec{8, 1}}); }
  // Closes the database if open and opens it in journal mode.
  void OpenJournal();
  void CloseIfOpen();

  // Record i's content: its number and a letter.
  static std::vector<uint8_t> RecordContent(int i);
  void AddRecords(int count);  // records 1..count (on an empty data file)
  // Variable-length records of the given lengths, each added as an empty
  // record and then put; record i's bytes are its number's letter.
  void AddVarRecords(const std::vector<uint16_t>& lengths);
  // Allocates and frees `count` pages of key 1: its free chain holds them.
  void AddFreePages(int count);

  std::vector<uint8_t> DiaBytes() const { return Bytes("DB.DIA"); }
  DatabaseImage Image() const { return ReadDatabaseImage(Name()); }

  // The database's files (DB.DAT, DB.IX, DB.DIA) as they are, and back.
  std::map<std::string, std::vector<uint8_t>> SaveFiles() const;
  void RestoreFiles(const std::map<std::string, std::vector<uint8_t>>& files) const;
};

}  // namespace isam_test
