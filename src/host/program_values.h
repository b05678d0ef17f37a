#pragma once
// Program-wide values shared by the start-up, the editor and the processing
// steps.
#include <string>

namespace host {

extern std::string homeDir;    // the host's home directory, ending in a separator
extern int areaCount;          // areas listed by the editor; written back after processing
extern long fileCount;         // file records in the file database
extern bool listChanged;       // the editor made a change worth processing
extern std::string startTime;  // "hh:mm:ss te" when processing started
extern std::string finishTime; // "hh:mm:ss te" when the host files were done

}  // namespace host
