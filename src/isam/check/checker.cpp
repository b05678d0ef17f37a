#include "isam/check/checker.h"

#include <string>

#include "isam/check/check_state.h"
#include "isam/check/checker_tree.h"
#include "isam/format/engine_file.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"
#include "isam/records/section_chain.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

// A chain of free slots (a key's free pages, the data file's deleted
// records): each holds the next one's number in its first 4 bytes.
struct ChainWalk {
  EngineFile& chainFile;
  int32_t head;
  int32_t freeCount;
  int32_t limit;  // slots that may be examined
  std::string slotName;  // "page" or "record"
};

int64_t SlotOffset(const IsamFile& file, int keyNumber, int32_t number) {
  if (keyNumber == 0) return static_cast<int64_t>(number) * file.keys[0].pageLength;
  return PageOffset(file, number, keyNumber);
}

// Walks the chain, marking its slots in `places`; returns findings as texts.
void WalkChain(IsamFile& file, int keyNumber, const ChainWalk& walk, std::vector<PagePlace>& places,
               std::vector<std::string>& texts) {
  int32_t number = walk.head;
  std::string from = "the header";
  int32_t length = 0;
  while (number != -1) {
    std::string name = walk.slotName + " " + std::to_string(number);
    if (number < 1 || number > walk.limit) {
      texts.push_back("free chain: link " + std::to_string(number) + " (in " + from + ") outside 1.." +
                      std::to_string(walk.limit));
      return;
    }
    if (places[number] == PagePlace::freeChain) {
      texts.push_back("free chain: " + name + " reached twice (the chain runs in a cycle)");
      return;
    }
    if (places[number] == PagePlace::tree) {
      texts.push_back("free chain: " + name + " is also in the tree");
      return;
    }
    places[number] = PagePlace::freeChain;
    ++length;
    uint8_t link[4];
    FileReadAt(walk.chainFile, SlotOffset(file, keyNumber, number), 4, link);
    if (!IsamStatus.ok) {
      texts.push_back("free chain: " + name + " cannot be read (status " + std::to_string(IsamStatus.code) + ")");
      ResetStatus();
      return;
    }
    number = platform::ReadI32(link);
    from = name;
  }
  if (length != walk.freeCount)
    texts.push_back("free chain holds " + std::to_string(length) + " " + walk.slotName + "s, freeCount " + std::to_string(walk.freeCount));
}

// Slots the file can hold beyond slot 0, and the finding when allocCount
// claims more; with `toFileEnd` every slot the file holds, also beyond a
// smaller allocCount.
int32_t SlotLimit(EngineFile& chainFile, int64_t slotSize, int32_t allocCount, const std::string& slotName,
                  std::vector<std::string>& texts, bool toFileEnd = false) {
  int64_t size = 0;
  FileSeekEnd(chainFile, size);
  if (!IsamStatus.ok) {
    texts.push_back("file size cannot be read (status " + std::to_string(IsamStatus.code) + ")");
    ResetStatus();
    return 0;
  }
  int64_t inFile = slotSize > 0 ? size / slotSize - 1 : 0;
  if (inFile < 0) inFile = 0;
  if (allocCount < 0 || allocCount > inFile) {
    texts.push_back("allocCount " + std::to_string(allocCount) + ", but the file holds " + std::to_string(inFile) +
                    " " + slotName + "s");
    return static_cast<int32_t>(allocCount < 0 ? 0 : inFile);
  }
  return toFileEnd ? static_cast<int32_t>(inFile) : allocCount;
}

// Reports runs of pages that are neither in the tree nor on the free chain.
void CheckAccounting(KeyCheck& check) {
  int32_t page = 1;
  while (page <= check.pageLimit) {
    if (check.places[page] != PagePlace::unseen) {
      ++page;
      continue;
    }
    int32_t last = page;
    while (last < check.pageLimit && check.places[last + 1] == PagePlace::unseen) ++last;
    std::string pages = page == last ? "page " + std::to_string(page)
                                     : "pages " + std::to_string(page) + ".." + std::to_string(last);
    AddKeyFinding(check, pages + " neither in the tree nor on the free chain");
    page = last + 1;
  }
}

// Marks the sections of one live record; the walk ends at the first break of
// the chain rules, which it returns as a finding.
std::string WalkSections(IsamFile& file, int32_t record, int32_t limit, std::vector<PagePlace>& places,
                         std::vector<uint8_t>& section, std::vector<uint8_t>* bytes) {
  const std::string name = "data file: record " + std::to_string(record);
  const int32_t maxSections = MaxSections(file);
  int32_t number = record;
  for (int32_t sections = 1; number != 0; ++sections) {
    std::string where = number == record ? name : name + ", section " + std::to_string(number);
    if (number < 1 || number > limit) return where + " is outside 1.." + std::to_string(limit);
    if (sections > maxSections) return name + " has more than " + std::to_string(maxSections) + " sections (its chain runs in a circle)";
    if (places[number] == PagePlace::freeChain) return where + " is on the deleted-record chain";
    if (places[number] == PagePlace::tree) return where + " is reached twice (shared with another record, or a circle)";
    places[number] = PagePlace::tree;
    FileReadAt(file.dataFile, SlotOffset(file, 0, number), static_cast<uint32_t>(section.size()), section.data());
    if (!IsamStatus.ok) {
      std::string text = where + " cannot be read (status " + std::to_string(IsamStatus.code) + ")";
      ResetStatus();
      return text;
    }
    SectionFields fields;
    const bool first = number == record;
    SectionFault fault = DecodeSection(file, section.data(), first, fields);
    if (fault != SectionFault::none) return where + " " + SectionFaultText(fault);
    if (bytes != nullptr) bytes->insert(bytes->end(), section.begin() + (first ? 0 : 1), section.begin() + (first ? 0 : 1) + fields.count);
    number = fields.link;
  }
  return "";
}

// A buffer for one section. The record length comes from the header: a
// buffer is made only when a record fits in the data file, so a damaged
// length cannot ask for gigabytes (with none fitting, no section is read).
std::vector<uint8_t> SectionBuffer(const IsamFile& file, int32_t limit) {
  return std::vector<uint8_t>(limit > 0 ? static_cast<size_t>(file.keys[0].pageLength) : 0);
}

}  // namespace

KeyState ReadKeyState(IsamFile& file, int keyNumber) {
  const KeyDescriptor& key = file.keys[keyNumber];
  KeyState state;
  std::vector<std::string> texts;
  state.pageLimit = SlotLimit(file.indexFile, file.slotSize, key.allocCount, "page", texts);
  state.places.assign(static_cast<size_t>(state.pageLimit) + 1, PagePlace::unseen);
  KeyCheck check{file, keyNumber, state.pageLimit, std::move(state.places), state.treeFindings};
  for (const std::string& text : texts) AddKeyFinding(check, text);
  check.entriesRead = &state.entries;
  CheckTree(check);
  texts.clear();
  WalkChain(file, keyNumber, {file.indexFile, key.freeHead, key.freeCount, state.pageLimit, "page"}, check.places, texts);
  KeyCheck chain{file, keyNumber, state.pageLimit, std::move(check.places), state.chainFindings};
  for (const std::string& text : texts) AddKeyFinding(chain, text);
  CheckAccounting(chain);
  state.places = std::move(chain.places);
  return state;
}

DataState ReadDataState(IsamFile& file, RecordRange range) {
  const KeyDescriptor& data = file.keys[0];
  DataState state;
  std::vector<std::string> texts;
  state.recordLimit = SlotLimit(file.dataFile, data.pageLength, data.allocCount, "record", texts, range == RecordRange::wholeFile);
  state.places.assign(static_cast<size_t>(state.recordLimit) + 1, PagePlace::unseen);
  WalkChain(file, 0, {file.dataFile, data.freeHead, data.freeCount, state.recordLimit, "record"}, state.places, texts);
  for (const std::string& text : texts) state.findings.push_back("data file: " + text);
  return state;
}

std::string WalkRecordSections(IsamFile& file, int32_t record, DataState& state, std::vector<uint8_t>* bytes) {
  std::vector<uint8_t> section = SectionBuffer(file, state.recordLimit);
  return WalkSections(file, record, state.recordLimit, state.places, section, bytes);
}

void CheckSectionChains(IsamFile& file, const std::vector<int32_t>& liveRecords, std::vector<std::string>& findings) {
  IsamStatusRecord saved = IsamStatus;
  ResetStatus();
  DataState state = ReadDataState(file);  // the chain's own findings are CheckDatabase's
  const int32_t limit = state.recordLimit;
  std::vector<uint8_t> section = SectionBuffer(file, limit);
  for (int32_t record : liveRecords)
    if (std::string finding = WalkSections(file, record, limit, state.places, section, nullptr); !finding.empty())
      findings.push_back(finding);
  for (int32_t number = 1; number <= limit; ++number) {
    if (state.places[number] != PagePlace::unseen) continue;
    int32_t last = number;
    while (last < limit && state.places[last + 1] == PagePlace::unseen) ++last;
    findings.push_back("data file: " + (number == last ? "record " + std::to_string(number) : "records " + std::to_string(number) + ".." + std::to_string(last)) +
                       " neither a section of a live record nor deleted");
    number = last;
  }
  IsamStatus = saved;
}

void AddKeyFinding(KeyCheck& check, const std::string& text) {
  check.findings.push_back("key " + std::to_string(check.keyNumber) + ": " + text);
}

std::vector<std::string> CheckDatabase(IsamFile& file) {
  if (!engineInitialised || file.signature != kOpenSignature) return {"the database is not open"};
  IsamStatusRecord saved = IsamStatus;
  ResetStatus();
  std::vector<std::string> findings = ReadDataState(file).findings;
  for (int keyNumber = 1; keyNumber <= file.keyCount; ++keyNumber) {
    KeyState state = ReadKeyState(file, keyNumber);
    findings.insert(findings.end(), state.treeFindings.begin(), state.treeFindings.end());
    findings.insert(findings.end(), state.chainFindings.begin(), state.chainFindings.end());
  }
  IsamStatus = saved;
  return findings;
}

}  // namespace isam
