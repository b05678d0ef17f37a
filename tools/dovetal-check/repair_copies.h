#pragma once
// The copies a repair makes before its first write: BASE.DAT.before-repair,
// BASE.IX.before-repair and BASE.DIA.before-repair beside the database.
// BASE.repair-running says a repair has begun: "copying" while the copies
// are made (the database is still untouched), "copied" once they are whole
// and on disk. A repair that finds copies without that note refuses to
// overwrite them; one that finds "copied" keeps them (they hold the database
// from before the repair that stopped) and carries on. Each copy has the
// permission bits of its file, and its owner and group as far as this user
// may give them.
#include <array>
#include <string>
#include <vector>

struct RepairCopies {
  std::array<std::string, 3> files;   // the database's files, DAT, IX, DIA
  std::array<std::string, 3> copies;  // their copies
  std::array<bool, 3> present{};      // the file was there to copy
  std::string note;                   // BASE.repair-running
  bool earlierKept = false;           // the copies of a repair that stopped
  // Copies whose owner or group could not be made the file's, one text each.
  std::vector<std::string> unkeptOwnership;
};

RepairCopies RepairCopiesOf(const std::string& base);

// The copies there are belong to an earlier repair: they are kept.
void KeepEarlierCopies(RepairCopies& copies);

// Makes the copies, or keeps those of a repair that stopped; empty, or why
// not (nothing written then but possibly the note and partial copies, which
// the next repair removes).
std::string SaveRepairCopies(RepairCopies& copies);

// The note says "copied": a repair made these copies and may have begun to
// write. Until it ends, the copies are the database as it was before it.
bool EarlierRepairStopped(const RepairCopies& copies);

// Writes each copy's bytes into its database file, which keeps its own
// owner and mode; the copies stay. Empty, or why not (then the files may be
// cut short: the copies are put back again by the next repair).
std::string PutCopiesBack(const RepairCopies& copies);

// The repair is over: the note goes, the copies stay.
void EndRepairNote(const RepairCopies& copies);

// The closing lines: where the copies are and how to put them back.
std::vector<std::string> CopiesLines(const RepairCopies& copies);
