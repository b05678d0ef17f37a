#include "runs/run_record.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "ui/text.h"

namespace runs {

namespace {

constexpr std::string_view kFormatLine = "Dovetal run record 1";
constexpr size_t kMostFiles = 64;    // a run changes about a dozen files
constexpr size_t kMostAreas = 65535; // a 16-bit area number tells no more apart

struct StateName {
  RunState state;
  std::string_view name;
};
constexpr StateName kStateNames[] = {
    {RunState::kRunning, "running"}, {RunState::kFinished, "finished"}, {RunState::kUndoing, "undoing"}};

struct RoleName {
  FileRole role;
  std::string_view name;
};
constexpr RoleName kRoleNames[] = {{FileRole::kHost, "host"}, {FileRole::kData, "data"}, {FileRole::kDialog, "dialog"}};

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string StateText(const FileState& state) {
  return state.present ? std::to_string(state.size) + ":" + Hex(state.hash) : "-";
}

std::string EscapedPath(std::string_view path) {
  std::string escaped;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string AreaText(const RecordedArea& area) {
  std::string text = std::to_string(area.oldNumber) + ">";
  if (area.deleted) return text + "D";
  return text + (area.cleared ? "C" : "") + std::to_string(area.newNumber);
}

// --- reading ------------------------------------------------------------------

// A line being read word by word, split at single blanks; what is left in
// `text` stays whole (a path at the end may hold blanks).
struct Line {
  std::string_view text;

  // The next word, or empty at the end.
  std::string_view Word() {
    size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    return word;
  }
};

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc{} && end == text.data() + text.size();
}

bool ParseState(std::string_view text, FileState& state) {
  if (text == "-") {
    state = FileState{};
    return true;
  }
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.size() - colon - 1 != 16) return false;
  state.present = true;
  return ParseNumber(text.substr(0, colon), state.size) && state.size >= 0 &&
         ParseNumber(text.substr(colon + 1), state.hash, 16);
}

bool ParsePath(std::string_view text, std::string& path) {
  path.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      path += text[i];
      continue;
    }
    uint8_t byte = 0;
    if (i + 2 >= text.size() || !ParseNumber(text.substr(i + 1, 2), byte, 16)) return false;
    path += static_cast<char>(byte);
    i += 2;
  }
  return !path.empty();
}

bool ParseStarted(Line& line, platform::DateTime& when) {
  when = {};
  const std::string text(line.text);
  int used = 0;
  return text.size() == 19 &&
         std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &when.year, &when.month, &when.day, &when.hour,
                     &when.minute, &when.second, &used) == 6 &&
         used == 19 && when.month >= 1 && when.month <= 12 && when.day >= 1 && when.day <= 31 && when.hour >= 0 &&
         when.hour <= 23 && when.minute >= 0 && when.minute <= 59 && when.second >= 0 && when.second <= 60;
}

bool ParseArea(std::string_view text, RecordedArea& area) {
  size_t arrow = text.find('>');
  if (arrow == std::string_view::npos || !ParseNumber(text.substr(0, arrow), area.oldNumber) || area.oldNumber < 1)
    return false;
  std::string_view after = text.substr(arrow + 1);
  area.deleted = after == "D";
  if (area.deleted) return true;
  area.cleared = !after.empty() && after.front() == 'C';
  if (area.cleared) after.remove_prefix(1);
  return ParseNumber(after, area.newNumber) && area.newNumber >= 1;
}

bool ParseAreas(Line& line, std::vector<RecordedArea>& areas) {
  while (!line.text.empty()) {
    RecordedArea area;
    if (areas.size() == kMostAreas || !ParseArea(line.Word(), area)) return false;
    areas.push_back(area);
  }
  return true;
}

bool ParseFile(Line& line, RecordedFile& file) {
  std::string_view role = line.Word();
  const RoleName* known = nullptr;
  for (const RoleName& entry : kRoleNames)
    if (entry.name == role) known = &entry;
  if (!known || !ParseState(line.Word(), file.before)) return false;
  file.role = known->role;
  if (!ParseNumber(line.Word(), file.ownership.mode, 8) || file.ownership.mode > 07777) return false;
  if (!ParseNumber(line.Word(), file.ownership.owner) || !ParseNumber(line.Word(), file.ownership.group)) return false;
  std::string_view after = line.Word();
  if (after != "?") {
    FileState state;
    if (!ParseState(after, state)) return false;
    file.after = state;
  }
  return ParsePath(line.text, file.path);
}

bool ParseLog(Line& line, RecordedLog& log) {
  std::string_view before = line.Word();
  if (before != "-") {
    int64_t length = 0;
    if (!ParseNumber(before, length) || length < 0) return false;
    log.lengthBefore = length;
  }
  std::string_view entry = line.Word();
  if (entry != "?") {
    size_t first = entry.find(':'), second = entry.rfind(':');
    LogEntry parsed;
    if (first == std::string_view::npos || first == second || entry.size() - second - 1 != 16) return false;
    if (!ParseNumber(entry.substr(0, first), parsed.offset) || parsed.offset < 0 ||
        !ParseNumber(entry.substr(first + 1, second - first - 1), parsed.length) || parsed.length < 0 ||
        !ParseNumber(entry.substr(second + 1), parsed.hash, 16))
      return false;
    log.entry = parsed;
  }
  return ParsePath(line.text, log.path);
}

// What each keyword needs: once, or as often as it comes.
struct Seen {
  bool state = false, started = false, shared = false, areas = false, log = false, end = false;
};

bool ParseLine(Line& line, RunRecord& record, Seen& seen, std::string& problem) {
  std::string_view keyword = line.Word();
  auto once = [&](bool& flag) {
    if (flag) problem = std::string(keyword) + " given twice";
    return !std::exchange(flag, true);
  };
  if (keyword == "state") {
    if (!once(seen.state)) return false;
    std::string_view name = line.text;
    for (const StateName& entry : kStateNames) {
      if (entry.name != name) continue;
      record.state = entry.state;
      return true;
    }
    return false;
  }
  if (keyword == "started") return once(seen.started) && ParseStarted(line, record.started);
  if (keyword == "shared") {
    if (!once(seen.shared) || (line.text != "yes" && line.text != "no")) return false;
    record.shared = line.text == "yes";
    return true;
  }
  if (keyword == "areas") return once(seen.areas) && ParseAreas(line, record.areas);
  if (keyword == "file") {
    RecordedFile file;
    if (record.files.size() == kMostFiles || !ParseFile(line, file)) return false;
    record.files.push_back(std::move(file));
    return true;
  }
  if (keyword == "log") return once(seen.log) && ParseLog(line, record.log);
  if (keyword == "end") return once(seen.end) && line.text.empty();
  return false;
}

}  // namespace

bool operator==(const FileState& a, const FileState& b) {
  return a.present == b.present && (!a.present || (a.size == b.size && a.hash == b.hash));
}

std::string EncodeRunRecord(const RunRecord& record) {
  std::string text;
  auto line = [&](const std::string& content) { text += content + "\r\n"; };
  line(std::string(kFormatLine));
  for (const StateName& entry : kStateNames)
    if (entry.state == record.state) line("state " + std::string(entry.name));
  const platform::DateTime& when = record.started;
  char started[32];
  std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d:%02d", when.year % 10000, when.month % 100,
                when.day % 100, when.hour % 100, when.minute % 100, when.second % 100);
  line("started " + std::string(started));
  line(std::string("shared ") + (record.shared ? "yes" : "no"));
  std::string areas = "areas";
  for (const RecordedArea& area : record.areas) areas += " " + AreaText(area);
  line(areas);
  for (const RecordedFile& file : record.files) {
    std::string role;
    for (const RoleName& entry : kRoleNames)
      if (entry.role == file.role) role = entry.name;
    const std::string ownership = ModeText(file.ownership.mode) + " " + std::to_string(file.ownership.owner) + " " +
                                  std::to_string(file.ownership.group);
    line("file " + role + " " + StateText(file.before) + " " + ownership + " " +
         (file.after ? StateText(*file.after) : "?") + " " + EscapedPath(file.path));
  }
  const RecordedLog& log = record.log;
  std::string entry = "?";
  if (log.entry)
    entry = std::to_string(log.entry->offset) + ":" + std::to_string(log.entry->length) + ":" + Hex(log.entry->hash);
  line("log " + (log.lengthBefore ? std::to_string(*log.lengthBefore) : "-") + " " + entry + " " +
       EscapedPath(log.path));
  line("end");
  return text;
}

bool DecodeRunRecord(std::string_view text, RunRecord& record, std::string& problem) {
  record = RunRecord{};
  Seen seen;
  size_t number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      problem = "the last line has no end";
      return false;
    }
    std::string_view content = text.substr(0, end);
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    text.remove_prefix(end + 1);
    ++number;
    if (seen.end) {
      problem = "line " + std::to_string(number) + " follows the end";
      return false;
    }
    if (number == 1) {
      if (content == kFormatLine) continue;
      problem = "line 1 is not \"" + std::string(kFormatLine) + "\"";
      return false;
    }
    Line line{content};
    std::string what;
    if (!ParseLine(line, record, seen, what)) {
      problem = "line " + std::to_string(number) + (what.empty() ? " cannot be read" : ": " + what);
      return false;
    }
  }
  if (!seen.end || !seen.state || !seen.started || !seen.shared || !seen.areas || !seen.log) {
    problem = seen.end ? "a line is missing" : "the record ends before its end line";
    return false;
  }
  if (record.state == RunState::kFinished)
    for (const RecordedFile& file : record.files)
      if (!file.after) {
        problem = "a finished run without the state it left " + file.path + " in";
        return false;
      }
  return true;
}

std::string ModeText(uint32_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

std::string StartedText(const RunRecord& record) {
  return ui::DateText(record.started) + " " + ui::TimeText(record.started);
}

}  // namespace runs
