#include "bench_records.h"

#include <array>
#include <string>
#include <string_view>

namespace bench {

namespace {

constexpr int kKeptAreas = 550;
constexpr int kFirstMoved = 551;
constexpr int kFirstMovedToFront = 701;
constexpr int kFirstCleared = 851;
constexpr int kFirstDeleted = 901;

constexpr std::array<std::string_view, 4> kExtensions{"ZIP", "ARJ", "EXE", "TXT"};
constexpr std::array<std::string_view, 8> kFirstNames{"Dale", "Marta", "Ray", "Ingrid", "Tom", "Lucia", "Ken", "Priya"};
constexpr std::array<std::string_view, 8> kLastNames{"Hutchins", "Kowalczyk", "Okafor", "Solberg",
                                                     "Becker",   "Ferraro",   "Whitaker", "Raman"};
constexpr std::array<std::string_view, 32> kKeywords{
    "UTILITY", "DISK",   "MEMORY", "VIRUS",    "EDITOR",   "FINANCE", "GAME",   "ARCADE",
    "PUZZLE",  "CARDS",  "GIF",    "NATURE",   "SPACE",    "MUSIC",   "SOUND",  "FONT",
    "PASCAL",  "C",      "ASM",    "BASIC",    "LIBRARY",  "SOURCE",  "DRIVER", "NETWORK",
    "PACKET",  "MORSE",  "TEXT",   "MAGAZINE", "SHAREWARE", "DOS",    "VGA",    "WINDOWS"};

// A description long enough for the longest tail.
const std::string& DescriptionText() {
  static const std::string text = [] {
    std::string lines;
    while (lines.size() < filedb::kMaxTailLength)
      lines += "Shareware utility v2.1 - fast and small. Runs under DOS 3.3 or later.\r\n";
    return lines;
  }();
  return text;
}

// One step of a 64-bit mixing generator: a different, well-spread number
// for every state.
uint64_t Mix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Record i's area, from a generator of its own so that counting the areas
// needs no other draw.
uint16_t AreaOf(uint32_t index) {
  uint64_t state = index;
  return static_cast<uint16_t>(1 + Mix(state) % kAreaCount);
}

// Distinct for every index below 2^32: multiplying by an odd number permutes
// 32-bit values, and 7 base-36 digits hold every 32-bit value.
std::string NameOf(uint32_t index, std::string_view extension) {
  uint32_t scrambled = index * 2654435761u;
  std::string name(7, '0');
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (size_t i = name.size(); i-- > 0; scrambled /= 36) name[i] = kDigits[scrambled % 36];
  return name + "." + std::string(extension);
}

std::string Lower(std::string text) {
  for (char& character : text)
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
  return text;
}

size_t TailLengthFor(uint64_t roll, uint64_t spread) {
  if (roll < 4) return 0;
  if (roll < 74) return 30 + spread % 220;
  if (roll < 92) return 250 + spread % 650;
  if (roll < 98) return 900 + spread % 1100;
  return filedb::kMaxTailLength;
}

// About three keywords on average; one record in five has them untidy, so a
// renumbered record often has its keyword entries changed as well.
void SetKeywords(filedb::FileRecord& record, uint64_t& state) {
  int count = static_cast<int>(Mix(state) % 7);
  uint64_t first = Mix(state);
  for (int slot = 0; slot < count; ++slot)
    filedb::SetKeyword(record, slot, kKeywords[(first + static_cast<uint64_t>(slot) * 7) % kKeywords.size()]);
  if (count == 0 || Mix(state) % 5 != 0) return;
  std::string keyword = filedb::Keyword(record, 0);
  switch (Mix(state) % 3) {
    case 0: filedb::SetKeyword(record, 0, Lower(keyword)); break;
    case 1: filedb::SetKeyword(record, 0, " " + keyword + " "); break;
    default: filedb::SetKeyword(record, filedb::kKeywordSlots - 1, Lower(keyword) + " "); break;
  }
}

}  // namespace

filedb::FileRecord BenchRecord(uint32_t index) {
  filedb::FileRecord record;
  filedb::SetAreaNumber(record, AreaOf(index));
  uint64_t state = uint64_t{index} | uint64_t{1} << 32;  // apart from AreaOf's
  std::string name = NameOf(index, kExtensions[Mix(state) % kExtensions.size()]);
  filedb::SetFileName(record, Mix(state) % 20 == 0 ? Lower(name) : name);
  uint64_t dates = Mix(state);
  filedb::SetKeyThreeParts(record, static_cast<uint16_t>(dates & 0xFFFF),
                           static_cast<int32_t>((dates >> 16) % 1400000));
  uint64_t uploader = Mix(state);
  if (uploader % 100 >= 15)
    filedb::SetKeyFiveText(record, std::string(kFirstNames[uploader / 100 % 8]) + " " +
                                       std::string(kLastNames[uploader / 800 % 8]));
  filedb::SetFlagWord(record, static_cast<uint16_t>(Mix(state) % 5 == 0 ? filedb::kKeyFourFlag : 0));
  uint64_t tail = Mix(state);
  filedb::SetTail(record, std::string_view(DescriptionText()).substr(0, TailLengthFor(tail % 100, tail / 100)));
  SetKeywords(record, state);
  return record;
}

void BuildAreaTable(host::AreaTable& table) {
  host::ClearAreaTable(table);
  for (int number = 1; number <= kAreaCount; ++number) host::AppendArea(table, "File area " + std::to_string(number));
  // The editor's own moves: each area of the block taken out and put back in
  // front of the first area of the part that stays.
  host::AreaNode& firstStaying = table.storage[kFirstMoved - 1];
  for (int number = kFirstMovedToFront; number < kFirstCleared; ++number) {
    host::AreaNode& node = table.storage[static_cast<size_t>(number - 1)];
    host::UnlinkArea(table, node);
    host::LinkAreaBefore(table, node, firstStaying);
  }
  for (int number = kFirstCleared; number < kFirstDeleted; ++number)
    table.storage[static_cast<size_t>(number - 1)].cleared = true;
  for (int number = kFirstDeleted; number <= kAreaCount; ++number)
    table.storage[static_cast<size_t>(number - 1)].deleted = true;
}

Expectation Expected(uint32_t count) {
  Expectation expectation;
  for (uint32_t index = 0; index < count; ++index) {
    uint16_t area = AreaOf(index);
    if (area >= kFirstCleared) ++expectation.removed;
    else if (area > kKeptAreas) ++expectation.renumbered;
  }
  return expectation;
}

std::vector<uint16_t> NewNumberOrRemoved(const host::AreaTable& table) {
  std::vector<int> newNumbers = host::NewAreaNumbers(table);
  std::vector<uint16_t> result(newNumbers.size(), 0);
  for (const host::AreaNode& node : table.storage)
    if (!node.deleted && !node.cleared) result[node.oldNumber] = static_cast<uint16_t>(newNumbers[node.oldNumber]);
  return result;
}

}  // namespace bench
