#pragma once
// A database whose DIA file holds a journal cannot be opened read-only: the
// journal would have to be played back first. The checker leaves the files as
// they are and checks a copy instead, on which the engine plays the journal
// back: the database as every program of the host will find it once one of
// them opens it.
#include <string>

struct PendingJournal {
  bool found = false;     // BASE.DIA holds more than its placeholder byte
  std::string note;       // what it holds, for the report
  std::string copyBase;   // the played-back copy's base name; empty when the copy failed
  std::string copyDir;    // removed by RemovePlayedBackCopy
  std::string failure;    // why there is no copy
};

// The dialog area of shared use has the word 2000 behind the placeholder.
bool HoldsDialogArea(const std::string& path);  // a native path

enum class DiaContent { nothing, journal, dialogArea };
DiaContent ReadDiaContent(const std::string& base);

// Looks at BASE.DIA and, when it holds a journal or a dialog area, copies the
// database's three files to a new temporary directory and opens the copy once
// in journal mode, which plays the journal back. The engine is started.
PendingJournal PlayBackInACopy(const std::string& base);
void RemovePlayedBackCopy(const PendingJournal& pending);
