#pragma once
// Steps of the run that belong to the file database layer and the engine's
// record buffer, which are not built yet. Each does nothing and claims
// nothing; the layer that builds the real step replaces it here.
#include <cstdint>

namespace app {

extern bool fileDbOpen;  // the file database is open (never, until it is built)

void OpenFileDatabase();    // opens nothing; fileDbOpen stays false
void CloseFileDatabase();   // closes nothing
void UpdateFileDatabase();  // changes no record

bool RecordBufferAlloc(uint16_t bytes);  // reserves nothing; true
void RecordBufferFree();                 // frees nothing

}  // namespace app
