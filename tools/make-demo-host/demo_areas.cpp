/*
 * Holds the fixed tables of the demo host, tied together by group bits and not by area numbers. An
 * area carries one bit, while conferences and levels carry masks of such bits, so a new area in an
 * existing group needs no change to the other two tables. Each table is built on the first call
 * and handed out by reference for the rest of the program.
 */
#include "demo_areas.h"

namespace demo {

// An area's number is its place in this list, counted from 1. The demo files rely on three of
// them: 1 for the first area, 6 for the disk utilities and 20 for "Old files". A row put in above
// one of these shifts its number, while a row added at the end disturbs none.
const std::vector<DemoArea>& DemoAreas() {
  // The group decides what an area is, not its name: "Incoming - Unchecked Uploads" is in the
  // sysop group, so the uploads bit does not open it. A literal is split after a hex escape, as in
  // "Fran\x87" "ais", where the next letter would otherwise be read as one more hex digit.
  static const std::vector<DemoArea> areas{
      {"Uploads - Awaiting Approval", kUploads},
      {"New Files This Week", kGeneral},
      {"Sysop's Favourites", kGeneral},
      {"BBS Lists & Door Listings", kGeneral},
      {"Archivers and Compression", kGeneral},
      {"Utilities - Disks & File Tools", kGeneral},
      {"Utilities - Memory Managers", kGeneral},
      {"Anti-Virus Scanners & Cleaners", kGeneral},
      {"Communications Software", kGeneral},
      {"Offline Mail Readers", kGeneral},
      {"Text Editors", kGeneral},
      {"Word Processing & Desktop Pub", kGeneral},
      {"Spreadsheets and Databases", kGeneral},
      {"Personal Finance", kGeneral},
      {"Education - Maths & Science", kGeneral},
      {"Education - Languages", kGeneral},
      {"Home and Hobby", kGeneral},
      {"Health & Fitness", kGeneral},
      {"Religion and Philosophy", kGeneral},
      {"Old files", kGeneral},
      {"Pascal Source Code", kProgramming},
      {"C and C++ Source Code", kProgramming},
      {"Assembly Language Routines", kProgramming},
      {"BASIC Programs", kProgramming},
      {"Programming Libraries & Tools", kProgramming},
      {"Compilers and Interpreters", kProgramming},
      {"Network Utilities & Drivers", kProgramming},
      {"Games", kGames},
      {"Arcade & Action Games", kGames},
      {"Adventure & Role-Playing Games", kGames},
      {"Board, Card & Puzzle Games", kGames},
      {"Flight & Driving Simulators", kGames},
      {"Game Cheats, Hints and Editors", kGames},
      {"BBS Door Games", kGames},
      {"GIF Pictures - Nature", kGraphics},
      {"GIF Pictures - Space", kGraphics},
      {"Sch\x94ne Bilder", kGraphics},
      {"Paint & Drawing Programs", kGraphics},
      {"Fonts and Clip Art", kGraphics},
      {"MOD Music & Sound Trackers", kGraphics},
      {"Sound Blaster Utilities", kGraphics},
      {"Fractals and Ray Tracing", kGraphics},
      {"Amateur Radio - Packet", kRadio},
      {"Amateur Radio - Logging & QSL", kRadio},
      {"Satellite Tracking Software", kRadio},
      {"Shortwave Listening", kRadio},
      {"Caf\x82 Fran\x87" "ais", kInternational},
      {"M\x81nchner Dateien", kInternational},
      {"Programas en Espa\xA4ol", kInternational},
      {"Deutsche Dateien f\x81r Anf\x84nger", kInternational},
      {"G\x94teborg Skivor", kInternational},
      {"Electronic Magazines", kGeneral},
      {"Text Files & Humour", kGeneral},
      {"Windows 3.1 Programs", kGeneral},
      {"OS/2 Programs", kGeneral},
      {"Printer Drivers & Utilities", kGeneral},
      {"Shareware Registrations Info", kGeneral},
      {"Sysop Utilities", kSysop},
      {"Sysop Archives - Do Not Post", kSysop},
      {"Incoming - Unchecked Uploads", kSysop},
  };
  return areas;
}

// Each mask includes the uploads bit, so the uploads area is in reach from all conferences. The
// amateur radio mask, for example, is 0x01 + 0x80 + 0x10 = 0x91. Only the last row has the sysop
// bit, 0x40.
const std::vector<DemoConference>& DemoConferences() {
  static const std::vector<DemoConference> conferences{
      {"Main Board", kAllButSysop},
      {"Programmers' Guild", kGeneral | kUploads | kProgramming},
      {"Gamers' Den", kGeneral | kUploads | kGames},
      {"Graphics & Sound Studio", kGeneral | kUploads | kGraphics},
      {"Amateur Radio", kGeneral | kUploads | kRadio},
      {"International Caf\x82", kGeneral | kUploads | kInternational},
      {"Sysop Conference", kAllGroups},
  };
  return conferences;
}

// The first mask is for downloads, the second for uploads, and they are independent: a new user
// may send to the uploads group but not fetch from it. Going down the list, each mask contains the
// one of the row before, so a level never loses a right that a lower one has.
const std::vector<DemoLevel>& DemoLevels() {
  static const std::vector<DemoLevel> levels{
      {"Locked Out", 0, 0},
      {"New User", kGeneral, kUploads},
      {"Validated User", kAllButSysop, kUploads},
      {"Contributor", kAllButSysop, kUploads | kProgramming | kGraphics},
      {"Co-Sysop", kAllGroups, kAllButSysop},
      {"Sysop", kAllGroups, kAllGroups},
  };
  return levels;
}

}  // namespace demo
