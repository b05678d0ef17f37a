#include "app/home_dir.h"

#include "platform/environment.h"

namespace app {

std::string HomeDirFrom(std::string_view text) {
  std::string home(text);
  if (!home.empty() && home.back() != '/' && home.back() != '\\' && home.back() != ':')
    home += home.find('\\') != std::string::npos ? '\\' : '/';
  if (home.size() > kHomeDirMaxLength) home.resize(kHomeDirMaxLength);
  return home;
}

std::string ChooseHomeDir(int argc, char** argv) {
  if (argc >= 2) return HomeDirFrom(argv[1]);
  return HomeDirFrom(platform::GetEnvironment("WCHOME"));
}

}  // namespace app
