#include "app/home_dir.h"

#include "platform/command_line.h"
#include "platform/environment.h"

namespace app {

std::string HomeDirFrom(std::string_view text) {
  std::string home(text);
  if (!home.empty() && home.back() != '/' && home.back() != '\\' && home.back() != ':')
    home += home.find('\\') != std::string::npos ? '\\' : '/';
  return home;
}

std::string ChooseHomeDir(int argc, char** argv) {
  platform::CommandLine line = platform::ReadCommandLine(argc, argv);
  if (!line.operands.empty()) return HomeDirFrom(line.operands.front());
  return HomeDirFrom(platform::GetEnvironment("WCHOME"));
}

}  // namespace app
