#pragma once
// The host's home directory: the first operand of the command line, or
// WCHOME when there is none.
#include <limits.h>

#include <string>
#include <string_view>

#include "platform/command_line.h"

namespace app {

// The program's own option: put the host back as it was before the last
// processing run (undo_run.h).
constexpr std::string_view kUndoOption = "--undo";

// The command line with the program's own options known.
platform::CommandLine ProgramCommandLine(int argc, char** argv);

// Every host file is opened as the home directory followed by a name of at
// most 12 characters ("FILEAREA.DVT"), and the whole path must fit in the
// system's path limit with its terminating zero byte. The home directory is
// used whole up to this length; a longer one is refused, never cut (a cut
// one would name another directory).
constexpr size_t kHomeDirMaxLength = PATH_MAX - 1 - 12;

// Appends a separator unless the text is empty or already ends in '/', '\' or
// ':'. The separator is '\' when the text holds a backslash anywhere (a DOS
// path such as C:\HOST), '/' otherwise (/srv/bbs).
std::string HomeDirFrom(std::string_view text);

// Applies HomeDirFrom to the first operand when there is one (options such
// as --help are not operands), otherwise to WCHOME; empty when neither names
// a directory.
std::string ChooseHomeDir(int argc, char** argv);

}  // namespace app
