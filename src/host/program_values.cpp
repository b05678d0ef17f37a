/*
 * Defines the program-wide values, empty, zero or false until set.
 */
#include "host/program_values.h"

namespace host {

std::string homeDir;
int areaCount = 0;
long fileCount = 0;
bool listChanged = false;
std::string startTime;
std::string finishTime;

}  // namespace host
