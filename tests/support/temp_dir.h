#pragma once
// A fresh temporary directory for one test, removed with everything in it.
#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;  // ends in '/'
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool PathExists(const std::string& path);

}  // namespace support
