#pragma once
// Placeholder for the engine start and end until the engine is built.
#include <cstdint>

namespace isam {

struct IsamStatusRecord {
  bool ok = true;
  int16_t code = 0;
};
extern IsamStatusRecord IsamStatus;
extern uint16_t stationNumber;

int32_t IsamInit(uint8_t networkKind, int32_t heapToKeep, uint16_t expandedFrames);
void IsamExit();

}  // namespace isam
