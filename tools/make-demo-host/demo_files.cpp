/*
 * Builds the demo host's file records out of word tables and a random generator with a fixed seed.
 * For each record DemoFileRecords draws an area, takes the vocabulary of its group, picks a
 * product from that and lets RecordFor fill in name, date, size, description and keywords. A
 * record is kept only when its key 1 is new. The draws in this code all go through Below and share
 * one sequence, so a draw added, removed or moved changes the records that come after it.
 */
#include "demo_files.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "demo_areas.h"
#include "filedb/file_keys.h"
#include "platform/clock.h"

namespace demo {

namespace {

using Words = std::vector<std::string_view>;

constexpr uint32_t kFileRecordSeed = 1991;
constexpr uint16_t kFreeDownloadFlag = filedb::kKeyFourFlag;
// The place of "Old files" in DemoAreas, counted from 1. It has to be changed along with any row
// put in above that area.
constexpr int kOldFilesArea = 20;

// One program or collection as the areas carry it, in several versions.
struct Product {
  std::string_view stem;      // at most 8 characters; a 2-digit version is added to shorter ones
  std::string_view blurb;     // ends the first description line
  std::string_view keywords;  // separated by blanks, each at most 10 characters
};

// What the files of one group are made from. Neither list may be empty, because an index is drawn
// below its size and used at once.
struct Vocabulary {
  std::vector<Product> products;
  Words extensions;
};

// Gives the word table for one group bit, not for a mask of several. The tables are all built on
// the first call and stay in place, so references to their products remain valid.
const Vocabulary& VocabularyOf(uint32_t group) {
  // DSKCHK must stay the first product: DemoFileRecords takes the front of this list for its
  // example record DSKCHK.ZIP.
  static const Vocabulary general{{{"DSKCHK", "disk checker and surface scan", "DISK UTILITY"},
                                   {"FASTCOPY", "copies whole floppies in one pass", "DISK COPY FLOPPY"},
                                   {"DIRSORT", "sorts directory entries on disk", "DISK FILES SORT"},
                                   {"MEMSTAT", "memory map and status report", "MEMORY UTILITY"},
                                   {"VSCAN", "virus scanner for boot sectors and files", "VIRUS SCANNER"},
                                   {"VKILL", "removes over 400 known viruses", "VIRUS CLEANER"},
                                   {"QEDIT", "fast text editor with macros", "EDITOR TEXT"},
                                   {"TXTVIEW", "text file viewer with search", "TEXT VIEWER"},
                                   {"LEDGER", "home budget and cheque book", "FINANCE BUDGET"},
                                   {"MATHDRIL", "maths drills for ages 8 to 14", "EDUCATION MATHS KIDS"},
                                   {"VOCAB", "vocabulary trainer", "EDUCATION LANGUAGE"},
                                   {"RECIPE", "recipe database with shopping list", "HOBBY COOKING"},
                                   {"GARDEN", "garden planner", "HOBBY GARDEN"},
                                   {"FITLOG", "exercise and weight log", "HEALTH FITNESS"},
                                   {"ZIPMGR", "archive manager shell", "ARCHIVE ZIP SHELL"},
                                   {"ARCVIEW", "archive viewer and converter", "ARCHIVE VIEWER"},
                                   {"BBSLIST", "list of local bulletin boards", "BBSLIST"},
                                   {"WINCLOCK", "clock and alarm for Windows", "WINDOWS CLOCK"},
                                   {"OS2TOOLS", "command line tools for OS/2", "OS2 UTILITY"},
                                   {"PRNSETUP", "printer set-up codes", "PRINTER"},
                                   {"EZINE", "monthly electronic magazine", "MAGAZINE"},
                                   {"JOKES", "jokes collection", "HUMOUR TEXT"}},
                                  {"ZIP", "ARJ", "LZH", "EXE"}};
  // Extensions are drawn without regard to the product, so SMALLC may well come out as
  // SMALLC31.BAS.
  static const Vocabulary programming{{{"PASLIB", "unit library with full source", "PASCAL LIBRARY SOURCE"},
                                       {"CSTRING", "string routines in C", "C LIBRARY SOURCE"},
                                       {"CPPGRAPH", "graphics classes", "CPP GRAPHICS SOURCE"},
                                       {"ASMVGA", "VGA mode 13h routines in assembler", "ASM VGA SOURCE"},
                                       {"ASMSORT", "fast sorting routines", "ASM SORT"},
                                       {"BASGAMES", "BASIC game listings", "BASIC GAMES SOURCE"},
                                       {"TSRKIT", "toolkit for writing TSRs", "TSR LIBRARY"},
                                       {"NETDRV", "packet driver for NE2000 cards", "NETWORK DRIVER"},
                                       {"SMALLC", "small C compiler", "C COMPILER"},
                                       {"MOUSELIB", "mouse library", "MOUSE LIBRARY"},
                                       {"SERIAL", "serial port library with FIFO support", "SERIAL LIBRARY"},
                                       {"XMSLIB", "XMS and EMS access", "MEMORY LIBRARY"}},
                                      {"ZIP", "ARJ", "PAS", "C", "ASM", "BAS"}};
  static const Vocabulary games{{{"SPACEWAR", "arcade shoot-em-up", "GAME ARCADE"},
                                 {"STARTRAD", "space trading door game", "GAME DOOR"},
                                 {"DUNGEON", "dungeon adventure", "GAME ADVENTURE RPG"},
                                 {"CHESS", "chess with 12 levels", "GAME CHESS BOARD"},
                                 {"SOLITR", "solitaire collection", "GAME CARDS"},
                                 {"BLOCKS", "falling blocks puzzle", "GAME PUZZLE"},
                                 {"FLIGHT", "flight simulator", "GAME SIMULATOR FLIGHT"},
                                 {"HINTS", "hints for the top adventures", "GAME HINTS"},
                                 {"SAVEDIT", "saved-game editor", "GAME CHEAT EDITOR"},
                                 {"PINBALL", "pinball with digitised sound", "GAME PINBALL SOUND"}},
                                {"ZIP", "ARJ", "EXE"}};
  static const Vocabulary graphics{{{"SUNSET", "640x480x256 picture", "GIF NATURE"},
                                    {"FOREST", "640x480x256 picture", "GIF NATURE"},
                                    {"NEBULA", "800x600x256 picture", "GIF SPACE"},
                                    {"SATURN", "640x480x256 picture", "GIF SPACE"},
                                    {"PAINTER", "paint program for VGA", "PAINT VGA"},
                                    {"FONTPAK", "outline fonts", "FONT"},
                                    {"CLIPART", "clip art for newsletters", "CLIPART"},
                                    {"TRACKER", "4-channel music module", "MOD MUSIC"},
                                    {"SBMIXER", "mixer for sound cards", "SOUND MIXER"},
                                    {"MANDEL", "Mandelbrot explorer", "FRACTAL"},
                                    {"RAYTRC", "ray tracer with sample scenes", "RAYTRACE"}},
                                   {"GIF", "ZIP", "MOD", "ARJ"}};
  static const Vocabulary radio{{{"PACKETRD", "packet radio terminal", "HAMRADIO PACKET"},
                                 {"HAMLOG", "contest logger", "HAMRADIO LOGGING"},
                                 {"QSLPRINT", "QSL card printer", "HAMRADIO QSL"},
                                 {"SATTRACK", "satellite tracking with maps", "SATELLITE"},
                                 {"SWLIST", "shortwave frequency list", "SHORTWAVE"},
                                 {"CWTRAIN", "Morse code trainer", "HAMRADIO MORSE"}},
                                {"ZIP", "ARJ", "TXT"}};
  // Names with code-page-437 letters, never the first (a name whose first
// character packs to code 0 sorts before "!.!" like a blank): some whose capitals are plain letters
  // (0x83, 0x85, 0x88 to 0x8D, 0x93, 0x95 to 0x98, 0xA0 to 0xA3, 0xA6,
  // 0xA7), some whose capitals are letters of their own (0x82, 0x81, 0x94,
  // 0x84, 0x87, 0xA4).
  static const Vocabulary international{
      {{"LEXIQUE", "lexique fran\x87" "ais-anglais", "FRANCAIS"},
       {"CH\x83TEAU", "ch\x83teaux de la Loire", "FRANCAIS GIF"},
       {"VOIL\x85", "jeu de lettres", "FRANCAIS GAME"},
       {"CR\x88PES", "recettes de cr\x88pes", "FRANCAIS RECETTE"},
       {"NO\x89L", "chansons de No\x89l", "FRANCAIS TEXT"},
       {"PI\x8A" "CE", "pi\x8A" "ces de th\x82\x83tre", "FRANCAIS TEXT"},
       {"NA\x8B" "F", "dessins na\x8B" "fs", "FRANCAIS GIF"},
       {"D\x8CNER", "menus de d\x8Cner", "FRANCAIS RECETTE"},
       {"COS\x8D", "testi italiani", "ITALIANO TEXT"},
       {"H\x93TEL", "guide des h\x93tels", "FRANCAIS TEXT"},
       {"PER\x95", "poesie italiane", "ITALIANO TEXT"},
       {"AO\x96T", "calendrier d'ao\x96t", "FRANCAIS"},
       {"PI\x97", "giochi italiani", "ITALIANO GAME"},
       {"CHA\x98", "lettres anciennes", "FRANCAIS TEXT"},
       {"S\xA0" "BADO", "programa del s\xA0" "bado", "ESPANOL TEXT"},
       {"D\xA1" "AS", "calendario de d\xA1" "as festivos", "ESPANOL"},
       {"CORAZ\xA2N", "poes\xA1" "a", "ESPANOL TEXT"},
       {"M\xA3SICA", "m\xA3sica MOD", "ESPANOL MOD"},
       {"PRIM\xA6", "primera parte", "ESPANOL"},
       {"NUM\xA7", "n\xA3meros", "ESPANOL"},
       {"CAF\x82", "guide des caf\x82s", "FRANCAIS"},
       {"R\x82SUM\x82", "mod\x8Ales de r\x82sum\x82", "FRANCAIS TEXT"},
       {"M\x81NCHEN", "Stadtplan von M\x81nchen", "DEUTSCH GIF"},
       {"GR\x81SSE", "Gr\x81\xE1" "e aus Bayern", "DEUTSCH TEXT"},
       {"G\x94TEBORG", "karta \x94ver G\x94teborg", "SVENSKA GIF"},
       {"M\x84" "DCHEN", "M\x84rchen f\x81r Kinder", "DEUTSCH TEXT"},
       {"GAR\x87ON", "jeu du gar\x87on", "FRANCAIS GAME"},
       {"ESPA\xA4" "A", "mapas de Espa\xA4" "a", "ESPANOL GIF"},
       {"WORTE", "deutsche Textsammlung", "DEUTSCH TEXT"},
       {"ORDBOK", "svensk ordbok", "SVENSKA"}},
      {"ZIP", "TXT", "GIF"}};
  // Used for areas of the sysop group alone. The draw that stands in for the uploads group covers
  // bits 0 to 5, and sysop is bit 6.
  static const Vocabulary sysop{{{"NODEUTIL", "node list compiler", "SYSOP NODELIST"},
                                 {"USERLIST", "user list report", "SYSOP BBS"},
                                 {"LOGTRIM", "log file trimmer", "SYSOP LOG"},
                                 {"MAILPACK", "mail packer", "SYSOP MAIL"},
                                 {"FILESORT", "file list sorter", "SYSOP FILES"},
                                 {"UPCHECK", "upload checker", "SYSOP UPLOAD"},
                                 {"TOPTEN", "top ten callers bulletin", "SYSOP BBS"}},
                                {"ZIP", "ARJ"}};
  // The uploads group has no table of its own and would end up in the general one; DemoFileRecords
  // puts another group in its place before it calls.
  switch (group) {
    case kProgramming: return programming;
    case kGames: return games;
    case kGraphics: return graphics;
    case kRadio: return radio;
    case kInternational: return international;
    case kSysop: return sysop;
    default: return general;
  }
}

// Keywords any file may carry besides those of its product.
const Words kCommonKeywords{"SHAREWARE", "FREEWARE", "DOS", "VGA", "NEW"};

// Each name is equally likely when one is drawn. Some hold code page 437 letters, so that this
// field too carries bytes above 0x7F.
const Words kUploaders{"Sysop", "Dale Hutchins", "Marta Kowalczyk", "Ray Okafor", "Ingrid Solberg", "Tom Becker",
                       "Lucia Ferraro", "Ken Whitaker", "Jos\x82 Mart\xA1nez", "Bj\x94rn Lindqvist",
                       "Priya Raman", "Walter Grieg"};

// Each line is drawn on its own, so the same one may appear twice in a description. They are
// stored without a line end, because Description puts CR LF in front of each.
const Words kMoreLines{"Shareware: register for the printed manual.", "Requires VGA and 640K of memory.",
                       "Runs under DOS 3.3 or later.", "Includes full source code.",
                       "Freeware - no registration needed.", "Bug fixes and several new options.",
                       "Tested on 386 and 486 machines.", "Uploaded by the author.",
                       "Scanned clean before posting.", "Documentation in English and German.",
                       "Works with any Hayes compatible modem.", "Menu driven, mouse supported.",
                       "Use -? for a list of options.", "Please read README.1ST before installing.",
                       "Upgrade from all earlier versions.", "Hard disk required, about 2 MB free."};

// Files whose names begin with a blank: their key 1 sorts before that of
// "!.!", so the update pass never visits them.
const Product kBlankNamed[] = {{" README.1ST", "how the file areas are organised", "SYSOP"},
                               {" FILES.BBS", "the host's own file list", "SYSOP FILES"},
                               {" INDEX.TXT", "index of all areas", "SYSOP FILES"}};

// The limit itself is never drawn, which Pick and PickFrom depend on when they use the result as
// an index.
uint32_t Below(uint32_t limit) { return platform::RandomBelow(limit); }
// Chance(10) is true for the draws 0 to 9 out of 0 to 99, one in ten. It uses up one draw whatever
// the outcome.
bool Chance(uint32_t percent) { return Below(100) < percent; }
std::string_view Pick(const Words& words) { return words[Below(static_cast<uint32_t>(words.size()))]; }

std::string Lower(std::string text) {
  // Only A to Z change. Code page 437 letters lie outside that range whether char is signed or
  // not, so a capital among them stays as it is.
  for (char& character : text)
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
  return text;
}

template <typename Item>
const Item& PickFrom(const std::vector<Item>& items) {
  // The result refers into the list itself, so the list must outlive it; the vocabularies do,
  // being static.
  return items[Below(static_cast<uint32_t>(items.size()))];
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    // Without a further blank, find gives npos, the largest size, and the minimum turns that into
    // the end of the text. In "DISK UTILITY" the words are 0 to 4 and 5 to 12; the next start is
    // 13, past the size of 12, which ends the loop. Two blanks in a row would yield an empty word.
    size_t end = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string FileNameFor(const Product& product, const Vocabulary& words) {
  std::string stem(product.stem);
  // Six characters and two digits make the eight a DOS name allows, so longer stems get no
  // version. About three in ten of the short ones go without as well, which leaves both kinds in
  // the list.
  if (stem.size() <= 6 && Chance(70)) stem += std::to_string(10 + Below(90));  // a version: DSKCHK21
  std::string name = stem + "." + std::string(Pick(words.extensions));
  return Chance(4) ? Lower(name) : name;
}

// A description of whole lines separated by CR LF, the first naming the file,
// the others added while they fit `target`. A "full" one is filled and cut
// at 2048 bytes, the most a tail holds.
std::string Description(const Product& product, const std::string& name, size_t target, bool full) {
  if (target == 0) return {};
  // The name is cut at its dot, so DSKCHK21.ZIP begins with, say, "DSKCHK21 v3.1 - disk checker
  // and surface scan." These 46 bytes go in even when the target is only 30.
  std::string text = name.substr(0, name.find('.')) + " v" + std::to_string(1 + Below(4)) + "." +
                     std::to_string(Below(10)) + " - " + std::string(product.blurb) + ".";
  // Without full, the first drawn line that does not fit ends the text, even if a shorter one
  // would still have fitted. With 46 bytes and a target of 100, a line of 43 brings the text to 46
  // + 2 + 43 = 91, and no other line fits after that. With full, the target is ignored and lines
  // are added until the limit is reached; the cut below may then fall inside a line.
  for (;;) {
    std::string line(Pick(kMoreLines));
    if (text.size() + 2 + line.size() > target && !full) break;
    text += "\r\n" + line;
    if (text.size() >= filedb::kMaxTailLength) break;
  }
  return full ? text.substr(0, filedb::kMaxTailLength) : text;
}

// Most descriptions fit the second section; some run to several, a few are
// as long as a record allows and a few records have none.
std::string Tail(const Product& product, const std::string& name) {
  // One roll settles the kind, so the shares add up to 100: 4 without a description, 70 with a
  // target of 30 to 249 bytes, 18 with 250 to 899, 6 with 900 to 1999 and 2 filled to the limit.
  uint32_t roll = Below(100);
  if (roll < 4) return {};
  if (roll < 74) return Description(product, name, 30 + Below(220), false);
  if (roll < 92) return Description(product, name, 250 + Below(650), false);
  if (roll < 98) return Description(product, name, 900 + Below(1100), false);
  return Description(product, name, filedb::kMaxTailLength, true);
}

// The product's keywords and now and then a common one, in a random order;
// about one record in ten has none. One in ten has them untidy, as entered
// by hand: lower case, blanks around one, the same keyword again in another
// case, a gap between slots.
void SetKeywords(filedb::FileRecord& record, const Product& product) {
  // Leaving here is enough for a record without keywords, because FilledRecord has already emptied
  // the slots.
  if (Chance(10)) return;
  std::vector<std::string> keywords = SplitWords(product.keywords);
  if (Chance(40)) keywords.emplace_back(Pick(kCommonKeywords));
  // A shuffle from the back: each place is swapped with itself or one before it, which makes all
  // orders equally likely. With three keywords i is 3 and then 2; the first place needs no draw of
  // its own.
  for (size_t i = keywords.size(); i > 1; --i) std::swap(keywords[i - 1], keywords[Below(static_cast<uint32_t>(i))]);
  if (Chance(10)) {
    // The first keyword is used without a test because each product in the tables has at least
    // one. From DISK and UTILITY the four cases make "disk" and "UTILITY"; " DISK " and "UTILITY";
    // "DISK", "UTILITY" and "disk "; or "DISK", an empty slot and "UTILITY".
    switch (Below(4)) {
      case 0: keywords[0] = Lower(keywords[0]); break;
      case 1: keywords[0] = " " + keywords[0] + " "; break;
      case 2: keywords.push_back(Lower(keywords[0]) + " "); break;
      default: keywords.insert(keywords.begin() + 1, ""); break;
    }
  }
  // Keywords beyond the last slot are dropped, which can also hit the repeated one added above.
  for (int slot = 0; slot < static_cast<int>(keywords.size()) && slot < filedb::kKeywordSlots; ++slot)
    filedb::SetKeyword(record, slot, keywords[static_cast<size_t>(slot)]);
}

// Bytes the program does not name hold non-zero filler, so that a rewrite
// that failed to carry them over would show.
filedb::FileRecord FilledRecord() {
  filedb::FileRecord record;
  // Below(255) + 1 lies between 1 and 255, so no byte of the fixed part is left at zero.
  for (size_t i = 0; i < filedb::kFixedPartSize; ++i) record.bytes[i] = static_cast<uint8_t>(Below(255) + 1);
  // This has to follow the fill. SetKeywords may leave some or all slots untouched, and they would
  // then hold filler in place of a keyword.
  for (int slot = 0; slot < filedb::kKeywordSlots; ++slot) filedb::SetKeyword(record, slot, "");
  return record;
}

// Packs a date the DOS way: years since 1980 from bit 9, the month from bit 5, the day below. Year
// 1993, month 5, day 17 gives 13 * 512 + 5 * 32 + 17 = 6833. Later dates are larger numbers.
// Nothing is checked, so month and day must be in range and the year no earlier than 1980.
uint16_t DosDate(int year, int month, int day) { return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day); }

// FilledRecord comes first because it overwrites the whole fixed part; a field set before it would
// be lost. The name goes to Tail as well, so that the description opens with the name the record
// carries.
filedb::FileRecord RecordFor(const std::string& name, uint16_t area, const Product& product) {
  filedb::FileRecord record = FilledRecord();
  filedb::SetFileName(record, name);
  filedb::SetAreaNumber(record, area);
  // Key 3 after the area: an upload date and the file's size.
  filedb::SetKeyThreeParts(record, DosDate(1990 + static_cast<int>(Below(5)), 1 + static_cast<int>(Below(12)),
                                           1 + static_cast<int>(Below(28))),
                           static_cast<int32_t>(1000 + Below(1400000)));
  // About 15 records in 100 get an empty text here, so the case of a missing name is in the data
  // too.
  filedb::SetKeyFiveText(record, Chance(15) ? std::string_view() : Pick(kUploaders));
  // The word is written in both cases, with 0 when the flag is not wanted; otherwise the filler
  // would stay and set bits at random.
  filedb::SetFlagWord(record, static_cast<uint16_t>(Chance(20) ? kFreeDownloadFlag : 0));
  filedb::SetTail(record, Tail(product, name));
  SetKeywords(record, product);
  return record;
}

// One draw in ten goes straight to "Old files", and the rest are spread over all areas, that one
// included. With 60 areas its share is 10 + 90 / 60 = 11.5 per cent, against 1.5 for any other.
// The result counts from 1.
uint16_t AreaForRecord() {
  if (Chance(10)) return kOldFilesArea;
  return static_cast<uint16_t>(1 + Below(static_cast<uint32_t>(DemoAreas().size())));
}

}  // namespace

std::vector<filedb::FileRecord> DemoFileRecords() {
  // The seed must be set before the first record is made, since RecordFor draws for the fixed
  // names as well.
  platform::SeedRandom(kFileRecordSeed);
  const std::vector<DemoArea>& areas = DemoAreas();
  std::vector<filedb::FileRecord> records;
  std::set<std::string> keys;  // key 1 is unique: names that pack alike are drawn again
  // The second part of what insert returns tells whether the key was new. A record with a known
  // key is dropped without a word, and the caller sees that only from the unchanged size.
  auto add = [&](const filedb::FileRecord& record) {
    if (keys.insert(filedb::FileKey(record, 1)).second) records.push_back(record);
  };

  // The stem holds the whole name here, blank and extension included, so it does not go through
  // FileNameFor, which would add another extension. These records and the example come before the
  // random ones, so on an equal key 1 it is the random record that gives way.
  for (const Product& product : kBlankNamed) add(RecordFor(std::string(product.stem), 1, product));
  // The untidy keywords of the example every sysop meets: disk, nothing, DISK
  // and a blank; tidied, only DISK in the first slot remains.
  filedb::FileRecord example = RecordFor("DSKCHK.ZIP", 6, VocabularyOf(kGeneral).products.front());
  // RecordFor may have given the example random keywords. All slots are emptied first, so that
  // only slots 0 and 2 are filled and slot 1 stays a gap.
  for (int slot = 0; slot < filedb::kKeywordSlots; ++slot) filedb::SetKeyword(example, slot, "");
  filedb::SetKeyword(example, 0, "disk");
  filedb::SetKeyword(example, 2, "DISK ");
  add(example);

  // Counts the records kept, not the draws, so a dropped name is made up for by another round. The
  // word tables must be able to supply kDemoFileCount different keys, or the loop has no end; keep
  // that in mind when raising the count or shortening a table.
  while (records.size() < kDemoFileCount) {
    uint16_t area = AreaForRecord();
    // Area numbers count from 1, the list from 0. For the uploads group the next step draws one of
    // the bits 0 to 5 instead, general to international, so sysop products do not turn up among
    // the uploads.
    uint32_t group = areas[area - 1].group;
    // Uploads are of every kind.
    const Vocabulary& words = VocabularyOf(group == kUploads ? 1u << Below(6) : group);
    const Product& product = PickFrom(words.products);
    add(RecordFor(FileNameFor(product, words), area, product));
  }
  return records;
}

}  // namespace demo
