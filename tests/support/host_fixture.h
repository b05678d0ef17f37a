#pragma once
// Builds small host home directories for tests: FILEAREA.DAT from a list of
// names, MAKEWILD.DAT and NODEINFO.DAT. Every byte the program does not
// interpret holds non-zero filler, as a real host's files do, so a test sees
// at once when a byte is lost or moved.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failures.h"

namespace support {

// `size` bytes of deterministic filler, never zero; the same seed gives the
// same bytes.
std::vector<uint8_t> FillerBytes(size_t size, uint32_t seed);

// One FILEAREA.DAT record: `name` as a counted string (its length stored as
// given, even above 30) over filler seeded by `seed`.
std::vector<uint8_t> FileAreaRecord(std::string_view name, uint32_t seed);
// FILEAREA.DAT at `path`: record n from names[n-1], seeded by n.
void WriteFileAreas(const std::string& path, const std::vector<std::string>& names);

struct MakewildFields {
  std::string databaseDir;  // offset 95
  std::string nodeinfoDir;  // offset 231
  uint8_t multiUser = 0;    // offset 380
  uint8_t journalMode = 0;  // offset 381
  uint16_t areaCount = 0;   // offset 801
};
std::vector<uint8_t> MakewildRecord(const MakewildFields& fields);
std::vector<uint8_t> NodeinfoRecord(int32_t fileCount);

// A whole home directory in `dir` (ending in '/'): FILEAREA.DAT from `names`,
// MAKEWILD.DAT naming `dir` as database and NODEINFO.DAT directory with
// areaCount = names.size(), and NODEINFO.DAT with `fileCount`.
void WriteHostHome(const std::string& dir, const std::vector<std::string>& names, int32_t fileCount = 0);
// Sets the multi-user byte of the MAKEWILD.DAT in `dir`: the host's nodes
// share its file database.
void ShareFileDatabase(const std::string& dir);

}  // namespace support

namespace support {

// Reports made through platform::ReportError while a ReportRecorder lives:
// installed by its constructor, removed by its destructor.
struct RecordedReport {
  std::string message;
  bool fatal;
  std::string reason;
};
struct ReportRecorder {
  ReportRecorder();
  ~ReportRecorder();
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;
  const std::vector<RecordedReport>& reports() const;
};

// What a step does with a file it cannot open: it ends the program
// (platform::ProgramEnd) with one report, the only one so far, fatal and
// saying "Error opening: " + `shownPath`.
void ExpectFatalOpenReport(const ReportRecorder& recorder, const std::function<void()>& step,
                           const std::string& shownPath);

// The run-time fault `step` raises; a test failure, and fault number 0, when
// it returns without one.
platform::RunTimeFault RunTimeFaultOf(const std::function<void()>& step);

}  // namespace support
