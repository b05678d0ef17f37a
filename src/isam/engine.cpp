#include "isam/engine.h"

namespace isam {

IsamStatusRecord IsamStatus;
uint16_t stationNumber = 0;

// Placeholders: no page stack is built yet, so there is nothing to free.
int32_t IsamInit(uint8_t, int32_t, uint16_t) { return 0; }
void IsamExit() {}

}  // namespace isam
