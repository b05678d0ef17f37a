#include <algorithm>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/error_log.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "host/program_values.h"
#include "isam/engine.h"
#include "ui/key_source.h"
#include "ui/linux_text.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace app {

namespace {

// The window of a message that fits: columns 11 to 69, rows 9 to 15, the
// message on its row 2, the reason on row 3, "Press any key" on row 4.
constexpr int kErrorLeft = 11, kErrorRight = 69, kErrorTop = 9, kErrorBottom = 15;
constexpr size_t kErrorTextWidth = kErrorRight - kErrorLeft - 1;

// `text` on lines of the window's width: broken after the last space or
// slash that leaves a line full enough, so a long path reads on whole.
std::vector<std::string> WindowLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > kErrorTextWidth) {
    size_t cut = rest.find_last_of(" /", kErrorTextWidth - 1);
    cut = cut == std::string::npos || cut < kErrorTextWidth / 2 ? kErrorTextWidth : cut + 1;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
  lines.push_back(rest);
  return lines;
}

void ShowErrorWindow(std::string_view message, std::string_view reason) {
  // The home directory in them is Linux text.
  std::vector<std::string> lines = WindowLines(ui::ScreenTextWith(message, host::programValues.homeDir));
  const std::vector<std::string> reasonLines = WindowLines(ui::ScreenTextWith(reason, host::programValues.homeDir));
  lines.insert(lines.end(), reasonLines.begin(), reasonLines.end());
  // A message too long for its row grows the window about the same middle
  // row, as far as the screen goes.
  const int extraRows = std::min(static_cast<int>(lines.size()) - 2, ui::kScreenRows - (kErrorBottom - kErrorTop + 1));
  const int top = std::max(1, kErrorTop - (extraRows + 1) / 2);
  ui::SetGrowing(true);
  const int bottom = top + (kErrorBottom - kErrorTop) + extraRows;
  bool opened = ui::OpenWindow(
      {kErrorLeft, top, kErrorRight, bottom, true, ui::kAlertMessage, ui::kAlertMessage, ui::kAlertText,
       " Error! "});
  ui::SetGrowing(false);
  if (!opened) return;  // no memory for the window: the report still ends the program
  const int pressRow = 4 + extraRows;
  for (int row = 2; row < pressRow; ++row)
    ui::WriteCentered(row, lines[static_cast<size_t>(row - 2)], ui::kAlertText);
  ui::WriteCentered(pressRow, "Press any key to continue..", ui::kAlertText);
  ui::ReadKey();
  ui::CloseWindow();
}

}  // namespace

void ReportError(std::string_view message, bool fatal, std::string_view reason) {
  shellState.errorsOccurred = true;
  shellState.unloggedReport = {std::string(message)};
  if (!reason.empty()) shellState.unloggedReport.emplace_back(reason);
  AppendToErrorLog(message, reason);
  shellState.unloggedReport.clear();
  if (!fatal) return;
  ShowErrorWindow(message, reason);
  ui::SetAttribute(shellState.savedAttribute);
  ConsoleLine("");
  ConsoleLine("See DOVETAL.ERR for error message!");
  ConsoleLine("");
  // What the window showed, and where the log is, stay readable afterwards.
  ConsoleLine(message);
  if (!reason.empty()) ConsoleLine(reason);
  ConsoleLine("Error log: " + ErrorLogPath());
  isam::RecordBufferFree();
  isam::IsamExit();
  throw platform::ProgramEnd{0};
}

}  // namespace app
