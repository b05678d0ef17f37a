/*
 * Takes the home directory from the command line, or else from the environment, and ends it in a
 * separator so that a file name can follow directly.
 */
#include "app/home_dir.h"

#include "platform/command_line.h"
#include "platform/environment.h"

namespace app {

std::string HomeDirFrom(std::string_view text) {
  std::string home(text);
  // Empty text stays empty, because a lone separator would name the root directory.
  if (!home.empty() && home.back() != '/' && home.back() != '\\' && home.back() != ':')
    home += home.find('\\') != std::string::npos ? '\\' : '/';
  return home;
}

platform::CommandLine ProgramCommandLine(int argc, char** argv) {
  return platform::ReadCommandLine(argc, argv, {kUndoOption});
}

std::string ChooseHomeDir(int argc, char** argv) {
  platform::CommandLine line = ProgramCommandLine(argc, argv);
  if (!line.operands.empty()) return HomeDirFrom(line.operands.front());
  return HomeDirFrom(platform::GetEnvironment("WCHOME"));
}

}  // namespace app
