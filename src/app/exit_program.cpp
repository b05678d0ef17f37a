#include "app/console.h"
#include "app/pending_steps.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "isam/engine.h"
#include "ui/screen.h"

namespace app {

void ExitProgram() {
  if (fileDbOpen) CloseFileDatabase();
  RecordBufferFree();
  isam::IsamExit();
  ui::RestoreCursor();
  ui::SetAttribute(savedAttribute);
  ConsoleLine("Thanks for using Dovetal v1.07!");
  if (errorsOccurred) {
    ConsoleLine("");
    ConsoleLine("Non-fatal errors occurred!  See DOVETAL.ERR for error message!");
    ConsoleLine("");
  }
  throw platform::ProgramEnd{0};
}

}  // namespace app
