#include "app/program.h"

#include <cstdio>
#include <new>
#include <string>

#include "app/console.h"
#include "app/home_dir.h"
#include "app/host_lock.h"
#include "app/page_stack_size.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "app/station_number.h"
#include "app/undo_run.h"
#include "app/usage.h"
#include "filedb/file_database.h"
#include "host/host_config.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "isam/engine.h"
#include "platform/environment.h"
#include "platform/error_report.h"
#include "editor/editor.h"
#include "editor/tag_list.h"
#include "ui/ending_signals.h"
#include "ui/linux_text.h"
#include "ui/screen.h"
#include "ui/terminal.h"

namespace app {

namespace {

constexpr uint16_t kRecordBufferBytes = 512;

// The engine's page stack and the record buffer, before any database opens.
// Either failing is a plain console line and an orderly end. A file database
// the host's nodes share is locked against them: the engine starts with the
// locking network kind then, or its locks would exclude nobody.
void SetUpMemory() {
  const bool shared = host::MultiUser();
  const uint16_t station = shared ? StationNumberSetting() : 1;
  isam::engineSettings.stationNumber = station;
  StartEngine(PageFramesWanted(), shared ? isam::kFileSharingKind : isam::kSingleUserKind);
  if (!isam::IsamStatus.ok && isam::IsamStatus.code == isam::kNetworkStartFailed) {
    ConsoleLine("Unable to lock the shared file database: this system grants no byte-range locks " +
                std::to_string(isam::IsamStatus.code));
    throw platform::ProgramEnd{0};
  }
  if (!isam::IsamStatus.ok) {
    ConsoleLine("Insufficient memory for pagestack " + std::to_string(isam::IsamStatus.code));
    throw platform::ProgramEnd{0};
  }
  if (!isam::RecordBufferAlloc(kRecordBufferBytes)) {
    ConsoleLine("Insufficient memory for record buffer " + std::to_string(isam::IsamStatus.code) + ".");
    throw platform::ProgramEnd{0};
  }
}

[[noreturn]] void RunPhases(int argc, char** argv) {
  ui::InitScreen();
  shellState.savedAttribute = ui::CurrentAttribute();
  // Data files are always opened shared (read/write, deny none) by the file
  // layer, and the pick list is two columns numbered across: nothing to set.
  ui::HideCursor();
  editor::DrawMainScreen();
  editor::RegisterEditorKeys();
  platform::InstallErrorHandler(ReportError);
  shellState.errorsOccurred = false;
  shellState.firstErrorOfRun = true;

  host::programValues.homeDir = ChooseHomeDir(argc, argv);
  if (host::programValues.homeDir.empty()) ExitProgram();
  // A second Dovetal on the host would undo this one's work (or this one
  // its): refused before the run record, the host files or ALLFILES are
  // looked at, for --undo too.
  LockHostOrEnd();
  if (platform::HasOption(ProgramCommandLine(argc, argv), kUndoOption)) UndoLastRun();
  // A run that did not finish is put back (or the program ends) before
  // anything of the host is read.
  OfferToPutBackUnfinishedRun();
  host::ReadHostConfig();
  SetUpMemory();
  // A missing ALLFILES is created only when processing starts.
  filedb::OpenFileDatabaseIfThere();
  host::ReadAreaTable();
  editor::EmptyTagList();
  // Until processing starts nothing is written: ESC in a terminal too small
  // to show the editor may end the program.
  ui::SetTooSmallQuit(ExitProgram, editor::SomethingToLose);
  bool process = editor::RunEditor();
  ui::SetTooSmallQuit(nullptr, nullptr);
  shellState.nothingToProcess = process && !host::programValues.listChanged;
  if (process && host::programValues.listChanged) ProcessChanges();
  ExitProgram();
}

int ExitCodeOfRun(int argc, char** argv) {
  try {
    RunPhases(argc, argv);
  } catch (const platform::ProgramEnd& end) {
    ui::EndTerminal();
    return end.exitCode;
  } catch (const platform::RunTimeFault& fault) {
    return FaultHandler(fault);
  } catch (const std::bad_alloc&) {
    return FaultHandler(platform::RunTimeFault{platform::kFaultOutOfMemory, "memory"});
  }
}

std::string CannotStartMessage(ui::TerminalStart start) {
  if (start == ui::TerminalStart::kNotATerminal)
    return "Dovetal runs in a terminal: its standard input and output must be a terminal.";
  const std::string type = platform::GetEnvironment("TERM");
  if (type.empty()) return "Dovetal cannot start: the terminal type is unknown (TERM is not set).";
  if (start == ui::TerminalStart::kCannotPlaceCursor)
    return "Dovetal cannot start: the terminal type \"" + ui::LinuxTextForConsole(type) + "\" (TERM) cannot place the cursor.";
  return "Dovetal cannot start: the terminal type \"" + ui::LinuxTextForConsole(type) + "\" (TERM) is unknown.";
}

}  // namespace

int RunShell(int argc, char** argv) {
  int exitCode = ExitCodeOfRun(argc, argv);
  for (const std::string& line : shellState.closingNotes) ConsoleLine(line);
  UnlockHost();
  // A signal held while the changes were processed ends the program now,
  // whichever way the run ended.
  if (int signalNumber = ui::HeldSignal()) {
    ConsoleLine("Dovetal ended by " + ui::EndingSignalName(signalNumber) + ", which came while the changes were processed.");
    ui::EndByHeldSignal();
  }
  return exitCode;
}

int RunProgram(int argc, char** argv) {
  if (int answered = AnswerBeforeStart(argc, argv); answered >= 0) return answered;
  const ui::TerminalStart start = ui::StartTerminal();
  // Without a home directory the program only prints its closing line, which
  // needs no terminal.
  if (start != ui::TerminalStart::kStarted && !ChooseHomeDir(argc, argv).empty()) {
    std::fputs((CannotStartMessage(start) + "\n").c_str(), stderr);
    return kNoTerminalExitCode;
  }
  int exitCode = RunShell(argc, argv);
  ui::EndTerminal();
  return exitCode;
}

}  // namespace app
