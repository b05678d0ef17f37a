/*
 * Empty steps; RecordBufferAlloc reports success, so a caller that tests it carries on.
 */
#include "app/pending_steps.h"

namespace app {

bool fileDbOpen = false;

void OpenFileDatabase() {}
void CloseFileDatabase() {}
void UpdateFileDatabase() {}

bool RecordBufferAlloc(uint16_t) { return true; }
void RecordBufferFree() {}

}  // namespace app
