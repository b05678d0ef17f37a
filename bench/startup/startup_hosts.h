#pragma once
// The hosts the start-up benchmark starts the program on: the demo host, and
// the demo host with a FILEAREA.DAT of many areas (MAKEWILD.DAT counting
// them), each in a directory of its own.
#include <string>

namespace bench {

struct StartupHost {
  std::string home;      // ends in '/'
  long areas = 0;
  std::string listText;  // the first entry of the area list, as PtyScreenText gives it
};

// The demo host written by `demoTool` into `home` (a directory that does not
// exist yet); false with `problem` set when it could not be made.
bool MakeDemoHost(const std::string& demoTool, const std::string& home, StartupHost& host, std::string& problem);
// The same with `areas` file areas.
bool MakeLargeHost(const std::string& demoTool, const std::string& home, long areas, StartupHost& host,
                   std::string& problem);

}  // namespace bench
