#include "isam/records/chain_image.h"

#include <algorithm>

#include "isam/format/engine_file.h"
#include "isam/format/status.h"
#include "isam/pager/held_records.h"
#include "isam/pager/journal_group.h"
#include "isam/records/section_chain.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

// About as many bytes as a file record's sections take, read in one call.
constexpr int32_t kWindowBytes = 2048;

struct Window {
  int32_t first = 0;   // its lowest section
  int32_t count = 0;   // whole sections read
  size_t offset = 0;   // where it starts in the image's bytes
};

int32_t RecordLengthOf(const IsamFile& file) { return file.keys[0].pageLength; }

// Where section `number` lies among the windows read, or -1.
int64_t FindSection(const IsamFile& file, const std::vector<Window>& windows, int32_t number) {
  for (const Window& window : windows)
    if (number >= window.first && number - window.first < window.count)
      return static_cast<int64_t>(window.offset) +
             static_cast<int64_t>(number - window.first) * RecordLengthOf(file);
  return -1;
}

// Reads the window around section `number`: upwards from a chain's head,
// downwards from any other section. A number outside the data file's
// records is read alone, as it always was. False with the read's failure
// when section `number` itself could not be read whole.
bool ReadWindow(IsamFile& file, int32_t number, bool head, std::vector<Window>& windows, std::vector<uint8_t>& bytes) {
  int32_t recordLength = RecordLengthOf(file);
  int32_t allocCount = file.keys[0].allocCount;
  int32_t low = number, high = number;
  // In a change group a section may be held in memory: one at a time.
  if (InChangeGroup(file)) {
    windows.push_back(Window{number, 1, bytes.size()});
    bytes.resize(bytes.size() + static_cast<size_t>(recordLength));
    ReadRecordBytes(file, number, 0, static_cast<uint32_t>(recordLength), bytes.data() + windows.back().offset);
    if (!IsamStatus.ok) windows.pop_back();
    return IsamStatus.ok;
  }
  if (number >= 1 && number <= allocCount) {
    int32_t width = std::max(1, kWindowBytes / recordLength);
    if (head)
      high = number + std::min(width - 1, allocCount - number);
    else
      low = number - std::min(width - 1, number - 1);
  }
  Window window{low, high - low + 1, bytes.size()};
  uint32_t count = static_cast<uint32_t>(window.count) * static_cast<uint32_t>(recordLength);
  bytes.resize(window.offset + count);
  int64_t start = static_cast<int64_t>(low) * recordLength;
  FileReadAt(file.dataFile, start, count, bytes.data() + window.offset);
  if (!IsamStatus.ok) {
    if (IsamStatus.code != kShortRead || window.count == 1) return false;
    // A window past the end of a short file: what was read stands.
    window.count = static_cast<int32_t>(std::max<int64_t>(0, file.dataFile.position - start) / recordLength);
    if (number - low >= window.count) return false;
    ResetStatus();
  }
  windows.push_back(window);
  return true;
}

// Only a single-user database's file changes through this process alone. In
// journal mode every change is a change group, whose reads a kept image
// could not serve: none is kept there.
bool MayKeep(const IsamFile& file) { return IsSingleUser(file) && !file.journalMode && !InChangeGroup(file); }

// The image kept from an earlier call still is the chain from record n.
bool StillHolds(const IsamFile& file, int32_t recordNumber, ChainCheck check, const ChainImage& chain) {
  return chain.keptFor == &file && MayKeep(file) && chain.numbers[0] == recordNumber &&
         chain.stamp == file.dataFile.stamp && chain.allocCount == file.keys[0].allocCount &&
         (chain.check == ChainCheck::wholeRecord || check == ChainCheck::continuationsOnly);
}

}  // namespace

int32_t ChainImage::Link(const IsamFile& file, size_t index) const {
  return platform::ReadI32(Section(index) + RecordLengthOf(file) - 4);
}

bool ReadChainImage(IsamFile& file, int32_t recordNumber, ChainCheck check, ChainImage& chain) {
  if (StillHolds(file, recordNumber, check, chain)) return true;
  chain.keptFor = nullptr;
  chain.numbers.clear();
  chain.offsets.clear();
  chain.bytes.clear();
  std::vector<Window> windows;
  int32_t maxSections = MaxSections(file);
  int32_t checked = 0;
  for (int32_t number = recordNumber; number != 0;) {
    bool head = chain.numbers.empty();
    bool checks = !head || check == ChainCheck::wholeRecord;
    // The head's number is the caller's; every other came from a link.
    if ((checks && ++checked > maxSections) || (!head && (number < 0 || number > file.keys[0].allocCount))) {
      SetFailure(kChainCorrupt);
      return false;
    }
    int64_t at = FindSection(file, windows, number);
    if (at < 0) {
      if (!ReadWindow(file, number, head, windows, chain.bytes)) return false;
      at = FindSection(file, windows, number);
    }
    chain.numbers.push_back(number);
    chain.offsets.push_back(static_cast<size_t>(at));
    SectionFields fields;
    if (checks && DecodeSection(file, chain.Section(chain.offsets.size() - 1), head, fields) != SectionFault::none) {
      SetFailure(kChainCorrupt);
      return false;
    }
    number = chain.Link(file, chain.numbers.size() - 1);
  }
  if (MayKeep(file)) {
    chain.keptFor = &file;
    chain.stamp = file.dataFile.stamp;
    chain.allocCount = file.keys[0].allocCount;
    chain.check = check;
  }
  return true;
}

}  // namespace isam
