#include "app/usage.h"

#include <cstdio>
#include <string>

#include "app/home_dir.h"
#include "host/program_identity.h"
#include "platform/command_line.h"
#include "ui/terminal.h"

namespace app {

namespace {

constexpr const char* kUsage =
    "Usage: dovetal [HOME-DIRECTORY]\n"
    "       dovetal --undo [HOME-DIRECTORY]\n"
    "       dovetal --help | --version\n"
    "\n"
    "Reorganizes the file areas of a bulletin-board host: tag, move, delete and\n"
    "clear areas on one list, then carry the new numbering through the host's\n"
    "files. HOME-DIRECTORY is the host's, where MAKEWILD.DAT and FILEAREA.DAT\n"
    "live; without it, the environment variable WCHOME names it.\n"
    "\n"
    "In the program, F1 lists the keys and F2 shows what F10 (process) will\n"
    "write. ESC quits without writing anything.\n"
    "\n"
    "Every run keeps copies of the files it changes in DOVETAL.RUN in the home\n"
    "directory. A run that did not finish is offered to be put back at the next\n"
    "start; --undo puts the host back as it was before the last finished run,\n"
    "when no file has changed since.\n"
    "\n"
    "Environment:\n"
    "  WCHOME           the home directory when none is given\n"
    "  DOVETAL_DRIVE_X  the Linux directory that stands for drive X: in host paths\n"
    "  DOVETAL_LOG      where the action log DOVETAL.LOG goes (a file or a directory)\n"
    "  DOVETAL_PAGE_FRAMES  index pages kept in memory, 8 to 65535 (default 65535)\n"
    "  DOVETAL_STATION  Dovetal's station number when the file database is shared\n"
    "                   with the host's nodes, 1 to 250 (default 1)\n"
    "  TERM             the terminal type; LANG, LC_ALL and LC_CTYPE the locale\n"
    "  DOVETAL_TEST_FILE_TRACE, DOVETAL_TEST_KILL_AT  for the tests only\n"
    "\n"
    "Options:\n"
    "  --undo           undo the last processing run (asks first)\n"
    "  -h, --help       show this text and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "See dovetal(1) for the keys, the files and the exit status.";

}  // namespace

int AnswerBeforeStart(int argc, char** argv) {
  platform::CommandLine line = ProgramCommandLine(argc, argv);
  std::string version = std::string(host::kProgramTitle) + "\n" + std::string(host::kCopyrightNotice);
  int answered = platform::AnswerStandardOptions(line, "dovetal", kUsage, version);
  if (answered >= 0) return answered;
  if (line.operands.size() > 1)
    return platform::ReportUsageError("dovetal", kUsage,
                                      "one home directory at most: \"" + line.operands[1] + "\" is one too many");
  std::string home = ChooseHomeDir(argc, argv);
  if (home.size() > kHomeDirMaxLength) {
    std::fprintf(stderr, "dovetal: the home directory is %zu characters long; at most %zu fit in the system's paths.\n",
                 home.size(), kHomeDirMaxLength);
    return platform::kUsageErrorExitCode;
  }
  return -1;
}

void SayNoHomeDirectory() {
  ui::EndTerminal();
  std::fputs("dovetal: no home directory was given, so there is nothing to do. Name the host's\n"
             "home directory (where MAKEWILD.DAT and FILEAREA.DAT live) as the argument,\n"
             "dovetal /srv/bbs, or in the environment variable WCHOME.\n",
             stderr);
}

}  // namespace app
