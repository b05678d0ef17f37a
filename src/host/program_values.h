#pragma once
// Program-wide values shared by the start-up, the editor and the processing
// steps. They live in one record, so that one reset puts them all back (the
// test fixtures call it).
#include <string>

namespace host {

struct ProgramValues {
  std::string homeDir;       // the host's home directory, ending in a separator
  int areaCount = 0;         // areas listed by the editor; written back after processing
  long fileCount = 0;        // file records in the file database
  bool listChanged = false;  // the editor made a change worth processing
  std::string startTime;     // "hh:mm:ss te" when processing started
  std::string finishTime;    // "hh:mm:ss te" when the host files were done
};
extern ProgramValues programValues;

// Every value back to its initial one.
void ResetProgramValues();

}  // namespace host
