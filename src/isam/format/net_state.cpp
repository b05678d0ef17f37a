#include "isam/format/net_state.h"

namespace isam {

uint8_t networkKind = 0;
uint16_t stations = 0;

}  // namespace isam
