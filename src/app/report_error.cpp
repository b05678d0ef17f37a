#include "app/console.h"
#include "app/error_log.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "host/program_values.h"
#include "isam/engine.h"
#include "ui/key_source.h"
#include "ui/linux_text.h"
#include "ui/screen.h"

namespace app {

namespace {

constexpr uint8_t kErrorFrameAttribute = 0x4E;  // yellow on red
constexpr uint8_t kErrorTextAttribute = 0x4F;   // white on red

void ShowErrorWindow(std::string_view message) {
  ui::SetGrowing(true);
  bool opened = ui::OpenWindow({11, 9, 69, 15, true, kErrorFrameAttribute, kErrorFrameAttribute, kErrorTextAttribute,
                                " Error! "});
  ui::SetGrowing(false);
  if (!opened) return;  // no memory for the window: the report still ends the program
  ui::WriteCentered(2, ui::ScreenTextWith(message, host::homeDir), kErrorTextAttribute);  // the home directory is Linux text
  ui::WriteCentered(4, "Press any key to continue..", kErrorTextAttribute);
  ui::ReadKey();
  ui::CloseWindow();
}

}  // namespace

void ReportError(std::string_view message, bool fatal) {
  errorsOccurred = true;
  AppendToErrorLog(message);
  if (!fatal) return;
  ShowErrorWindow(message);
  ui::SetAttribute(savedAttribute);
  ConsoleLine("");
  ConsoleLine("See DOVETAL.ERR for error message!");
  ConsoleLine("");
  isam::RecordBufferFree();
  isam::IsamExit();
  throw platform::ProgramEnd{0};
}

}  // namespace app
