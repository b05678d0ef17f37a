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

void ShowErrorWindow(std::string_view message, std::string_view reason) {
  ui::SetGrowing(true);
  bool opened = ui::OpenWindow({11, 9, 69, 15, true, ui::kAlertMessage, ui::kAlertMessage, ui::kAlertText, " Error! "});
  ui::SetGrowing(false);
  if (!opened) return;  // no memory for the window: the report still ends the program
  // The home directory in them is Linux text.
  ui::WriteCentered(2, ui::ScreenTextWith(message, host::programValues.homeDir), ui::kAlertText);
  ui::WriteCentered(3, ui::ScreenTextWith(reason, host::programValues.homeDir), ui::kAlertText);
  ui::WriteCentered(4, "Press any key to continue..", ui::kAlertText);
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
  isam::RecordBufferFree();
  isam::IsamExit();
  throw platform::ProgramEnd{0};
}

}  // namespace app
