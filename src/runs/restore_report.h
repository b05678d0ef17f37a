#pragma once
// What is said about a restore: the lines of its windows, its entry in the
// action log and its line in DOVETAL.ERR.
#include <string>
#include <vector>

#include "runs/restore.h"
#include "runs/run_record.h"

namespace runs {

// "ALLFILES is left as it is: ..." for a plan that leaves it; empty otherwise.
std::string DatabaseLeftText(const RestorePlan& plan);

// The names of the files the plan puts back or removes, joined by ", ".
std::string TouchedNames(const RunRecord& record, const RestorePlan& plan);

// Words of `text` in lines of at most `width` characters, every line after
// the first indented by `indent` blanks.
std::vector<std::string> Wrapped(const std::string& text, size_t width, size_t indent);

// The action log entry of a restore done now (`date`, `time`): the log's own
// three header lines, then what was put back, one path a line.
std::string RestoreLogEntry(const RunRecord& record, const RestorePlan& plan, const std::string& date,
                            const std::string& time);

// The one line DOVETAL.ERR gets after an unfinished run was put back.
std::string RestoreErrorLogLine(const RunRecord& record, const RestorePlan& plan);

}  // namespace runs
