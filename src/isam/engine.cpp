#include "isam/engine.h"

namespace isam {

// Placeholders until the page stack is built: nothing to free yet.
int32_t IsamInit(uint8_t, int32_t, uint16_t) { return 0; }
void IsamExit() {}

}  // namespace isam
