// The key strings of ALLFILES byte for byte, the upper-casing of names and
// keywords, and the tidying of keywords.
#include <gtest/gtest.h>

#include "file_record_builder.h"
#include "filedb/file_keys.h"
#include "filedb/record_changes.h"
#include "filedb/upper_case.h"

namespace filedb_test {
namespace {

using namespace filedb;

// Pins the packed, high-byte-first and flagged forms that the six keys are built from, then the
// clean-up of names and keywords that has to agree with them. PackKey codes a character in six
// bits, upper-cased and less 0x20, and runs the codes together: in !.! the codes 1, 14 and 1 give
// 04 E0 40. LongKey flips the sign bit, so that -1 sorts before 0 when keys are compared byte by
// byte.
TEST(FileKeys, EncodersGiveTheHostsBytes) {
  struct Case {
    std::string what, key, hex;
  };
  const Case cases[] = {
      {"!.! packed to 9", PackKey("!.!", 9), "04 E0 40 00 00 00 00 00 00"},
      {"abc", PackKey("abc", 3), "86 28 C0"},
      {"ABC", PackKey("ABC", 3), "86 28 C0"},
      {"empty text", PackKey("", 4), "00 00 00 00"},
      {"blank, 0x60, 0x7B and an accented letter pack as 0", PackKey(" `{\x82", 3), "00 00 00"},
      {"the rest of a long text is dropped", PackKey("AAAAA", 3), "86 18 61"},
      {"a code that partly fits gives its top bits", PackKey("____", 2), "FF FF"},
      {"word, high byte first", WordKey(0x1234), "12 34"},
      {"long 0", LongKey(0), "80 00 00 00"},
      {"long -1", LongKey(-1), "7F FF FF FF"},
      {"long minimum", LongKey(INT32_MIN), "00 00 00 00"},
      {"long 0x01020304", LongKey(0x01020304), "81 02 03 04"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(c.key), c.hex) << c.what;
}

TEST(FileKeys, KeysOfARecord) {
  FileRecord record = MakeRecord({.name = "A", .area = 3, .keywords = {"disk", "", "util"}, .keyFive = "Hello"});
  // Key 3 is the area, this word and this long, 2 + 2 + 4 bytes; both are set here because
  // MakeRecord leaves filler in them.
  platform::WriteU16(&record.bytes[kKeyThreeWordOffset], 0x0102);
  platform::WriteI32(&record.bytes[kKeyThreeLongOffset], 5);
  EXPECT_EQ(Hex(FileKey(record, 1)), "84 00 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(FileKey(record, 2)), "00 03 84 00 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(FileKey(record, 3)), "00 03 01 02 80 00 00 05");
  EXPECT_EQ(FileKey(record, 4)[0], '0');
  EXPECT_EQ(FileKey(record, 4).substr(1), FileKey(record, 1));
  EXPECT_EQ(FileKey(record, 5), PackKey("Hello", 19));
  EXPECT_EQ(KeywordKeysOf(record).count, 2);

  record = MakeRecord({.name = "abc.zip", .flags = 0x0008});
  EXPECT_EQ(FileKey(record, 1), FileKey(MakeRecord({.name = "ABC.ZIP"}), 1));
  EXPECT_EQ(FileKey(record, 4)[0], '1');
  EXPECT_EQ(FileKey(record, 5), "");  // no key 5 entry
  EXPECT_EQ(KeywordKey(""), "");
  // Just ten characters count. Ten six-bit codes fill 60 of key 6's 64 bits, so K would put its
  // top four bits in the rest if the text were not cut first.
  EXPECT_EQ(KeywordKey("ABCDEFGHIJKL"), KeywordKey("ABCDEFGHIJ"));
  // DISK and "disk" are one entry; blank-padded "DISK " packs the same.
  record = MakeRecord({.name = "X", .keywords = {"disk", "", "DISK "}});
  EXPECT_EQ(KeywordKeysOf(record).count, 1);
}

TEST(FileKeys, UpperCasingOfNamesNeverChangesKeyOne) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string name(1, static_cast<char>(byte));
    EXPECT_EQ(PackKey(UpperCaseFileName(name), 9), PackKey(name, 9)) << byte;
  }
  // The nineteen accented letters whose capitals are plain letters stay.
  const std::string kept = "\x83\x85\x88\x89\x8A\x8B\x8C\x8D\x93\x95\x96\x97\x98\xA0\xA1\xA2\xA3\xA6\xA7";
  // 0x83 packs as 0 but its capital A packs as 33, so upper-casing it would change the key; 0x81
  // may become 0x9A because both pack as 0.
  EXPECT_EQ(UpperCaseFileName(kept), kept);
  EXPECT_EQ(UpperCaseFileName("abc\x81\x82\x84\xA4.zip"), "ABC\x9A\x90\x8E\xA5.ZIP");
  // Keywords take the whole table.
  EXPECT_EQ(UpperCase("\x83t\xA7"), "AT" "O");
  EXPECT_EQ(Trim(std::string("\x01 ab c\t\x20", 8)), "ab c");
}

TEST(FileKeys, KeywordsAreTidied) {
  struct Case {
    std::vector<std::string> before, after;
  };
  // A repeat keeps its last place and the gaps close up: util in slot 0 gives way to UTIL in slot
  // 2, so GAME comes first. Each after list needs six entries, as the loop reads one for each
  // slot.
  const Case cases[] = {
      {{"disk", "", "DISK "}, {"DISK", "", "", "", "", ""}},
      {{" util ", "game", "UTIL", "", "arc", ""}, {"GAME", "UTIL", "ARC", "", "", ""}},
      {{"", "", "", "", "", "zip"}, {"ZIP", "", "", "", "", ""}},
      {{"a", "b", "c", "d", "e", "f"}, {"A", "B", "C", "D", "E", "F"}},
      // Keywords that pack alike (an accented letter packs as a blank) are repeats.
      {{"caf\x82", "CAF "}, {"CAF", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    FileRecord record = MakeRecord({.name = "X", .keywords = c.before});
    NormalizeKeywords(record);
    for (int slot = 0; slot < kKeywordSlots; ++slot) EXPECT_EQ(Keyword(record, slot), c.after[slot]) << slot;
  }
}

}  // namespace
}  // namespace filedb_test
