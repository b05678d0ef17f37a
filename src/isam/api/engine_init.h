#pragma once
// Engine start and end: the network kind and the page stack are built by
// IsamInit and freed by IsamExit.
#include <cstdint>

namespace isam {

// IsamInit returns (expanded frames << 16) | conventional frames. The page
// stack's size follows the settings (engine_settings.h) and heapToKeep.
int32_t IsamInit(uint8_t networkKind, int32_t heapToKeep, uint16_t expandedFrames);
void IsamExit();

}  // namespace isam
