#pragma once
// The action log DOVETAL.LOG: one entry per processed run, appended, never
// shortened. Lines end in CR LF. It lies beside the program's own
// executable, as the host's tools keep theirs, when that directory belongs
// to the user running the program, is writable by no group or other user,
// and can be written; otherwise (an installed program, one run by root from
// a directory others can write) in the host's home directory; and where the
// environment variable DOVETAL_LOG is set, there (a file, or a directory to
// hold DOVETAL.LOG).
//
//   ------------------------------------------------------------------------------   (78)
//   Dovetal v1.07, <copyright notice>
//   Date: mm/dd/yyyy
//   Started: hh:mm:ss te   Finished: hh:mm:ss te
//   <empty> Deletions: <empty>   "File Area: " + old number (3 wide) + " DELETED!"
//   <empty> Clearings: <empty>   " File Area: " + position + "  CLEARED!", and when the
//                                position is not the old number
//                                "  -  New Area: " + position (3 wide) + "  |  Old Area: " + old
//   <empty> Changes: <empty>     "  -  New Area: " + new number (3 wide) + "  |  Old Area: " + old
//                                for every kept area whose number changed
// A section with no line holds " *  None processed!". Nothing follows the
// Changes section. Position counts every entry of the area table, deleted
// ones too (the number the editor shows); the new number counts only the
// entries that are not deleted.
#include <string>

#include "host/area_table.h"

namespace host {

// The entry for `table` as the log receives it.
std::string ActionLogEntry(const AreaTable& table, const std::string& date, const std::string& started,
                           const std::string& finished);

// Where the next entry goes, by the rule above; a host path.
std::string ActionLogPath();

// The three lines every entry starts with: the line of 78 minus signs, the
// program's title and copyright notice, and "Date: " + `date`.
std::string ActionLogHeader(const std::string& date);

// This run's entry: ActionLogEntry of areaTable, today's date, startTime
// and finishTime, exactly as the log receives it (control bytes made
// visible), so that what the run record hashes is what the log holds.
std::string RunsActionLogEntry();

// Appends the run's entry (RunsActionLogEntry, made once for the log and the
// run record) to ActionLogPath() and keeps that path in actionLogWritten. Without its status window no entry is written. Failures
// to open, create, write or close the log are run-time faults.
void WriteActionLog(const std::string& entry);

// The checks WriteActionLog makes before it writes, made now with nothing
// written and reported as it would: DOVETAL.LOG opens, or it could be
// created.
void CheckActionLog();

extern std::string actionLogWritten;  // the log this run's entry went to; empty until one is written

// Test hook: the directory that holds DOVETAL.LOG; empty (the default) means
// the program's own directory.
void OverrideActionLogDirectory(std::string directory);

}  // namespace host
