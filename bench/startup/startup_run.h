#pragma once
// One start of the program in a pseudo-terminal of 80 x 25 (TERM=xterm), from
// the exec to its first full screen, then ESC to end it.
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct StartupRun {
  std::string problem;       // empty when the run went as it should
  double firstPaintMs = 0;   // exec to the key bar on row 25
  double fullScreenMs = 0;   // exec to the key bar and the area list's first entry
  long residentKb = 0;       // VmRSS of the program at its full screen
  long peakResidentKb = 0;   // ru_maxrss from wait4, after ESC ended it
  int exitCode = -1;
};

// Runs `program` `arguments` with `environment` set on top of this process's
// (TERM, LANG and LINES/COLUMNS are the pseudo-terminal's; WCHOME is
// removed). The full screen is the one whose rows show `listText` (as
// PtyScreenText gives it) and whose row 25 shows the key bar.
StartupRun RunToFullScreen(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::string& listText);

// ru_maxrss of a fresh child of this process that execs /bin/true: what
// the resident maximum of a child carries over from its fork, at most.
long CarriedOverKilobytes();

}  // namespace bench
