#include "app/shell_state.h"

namespace app {

uint8_t savedAttribute = 0x07;
bool errorsOccurred = false;
bool firstErrorOfRun = true;
std::vector<std::string> unloggedReport;

void ResetShellState() {
  savedAttribute = 0x07;
  errorsOccurred = false;
  firstErrorOfRun = true;
  unloggedReport.clear();
}

}  // namespace app
