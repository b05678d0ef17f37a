#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {

TempDir::TempDir(const std::string& parent) {
  std::string pattern =
      (parent.empty() ? std::filesystem::temp_directory_path().string() + "/" : parent) + "dovetal-test-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern + "/";
}

TempDir::~TempDir() {
  // With an error code remove_all reports failures there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // A file that cannot be opened gives the same result as an empty one; use PathExists to tell
  // them apart.
  if (!in) return {};
  // The stream was opened at its end, so its position is the file's size.
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

std::map<std::string, std::vector<uint8_t>> FilesIn(const std::string& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

std::map<std::string, std::vector<uint8_t>> PlainFilesIn(const std::string& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  // is_regular_file follows links, so a link to a file needs the second test to be left out.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && !entry.is_symlink())
      files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

std::map<std::string, std::vector<uint8_t>> HostFilesIn(const std::string& dir) {
  std::map<std::string, std::vector<uint8_t>> files = PlainFilesIn(dir);
  files.erase("DOVETAL.LCK");
  return files;
}

}  // namespace support
