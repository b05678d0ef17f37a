#include "app/console.h"
#include "app/run_summary.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "app/usage.h"
#include "filedb/file_database.h"
#include "host/program_values.h"
#include "isam/engine.h"
#include "ui/screen.h"

namespace app {

void ExitProgram() {
  if (filedb::fileDbOpen) filedb::CloseFileDatabase();
  isam::RecordBufferFree();
  isam::IsamExit();
  ui::RestoreCursor();
  ui::SetAttribute(shellState.savedAttribute);
  if (host::programValues.homeDir.empty()) SayNoHomeDirectory();
  for (const std::string& line : RunSummaryLines()) ConsoleLine(line);
  ConsoleLine("Thanks for using Dovetal v1.07!");
  if (shellState.errorsOccurred) {
    ConsoleLine("");
    ConsoleLine("Non-fatal errors occurred!  See DOVETAL.ERR for error message!");
    ConsoleLine("");
  }
  throw platform::ProgramEnd{0};
}

}  // namespace app
