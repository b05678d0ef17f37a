#pragma once
// A fresh temporary directory for one test, removed with everything in it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace support {

struct TempDir {
  // A new directory under `parent` (ending in '/'), or under the system's
  // temporary directory when `parent` is empty.
  explicit TempDir(const std::string& parent = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;  // ends in '/'
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The file's bytes as text, read to its end (so /proc files too); empty when
// it cannot be opened.
std::string ReadFileText(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool PathExists(const std::string& path);
// Every file directly in `dir`, by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> FilesIn(const std::string& dir);
// The same for plain files only (no directories, no links).
std::map<std::string, std::vector<uint8_t>> PlainFilesIn(const std::string& dir);
// The plain files of a host's home directory less DOVETAL.LCK, which the
// first start on the host makes (empty) and every later one leaves as it is:
// what a run, a restore or an undo is to leave as it found it.
std::map<std::string, std::vector<uint8_t>> HostFilesIn(const std::string& dir);

}  // namespace support
