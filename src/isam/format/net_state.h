#pragma once
// The multi-user information of a database opened for shared use, and the
// engine's network state. Only the records live here; the locking itself
// lives with the network layer (network_layer.h) and the dialog area
// (dialog_area.h); the settings are in engine_settings.h.
#include <cstdint>

#include "isam/format/engine_settings.h"

namespace isam {

struct NetState {
  bool locked = false;       // the exclusive lock is held
  bool readLocked = false;   // the read lock (own slot) is held
  bool autoLocked = false;   // EnterCall took a read lock for this call
  bool allReadOnly = false;  // no locking at all
  bool refreshAll = false;   // applying a change set failed: the next acquire re-reads everything
  int32_t areaSize = 0;      // dialog area size minus its 3-byte head
  uint16_t slotSize = 0;     // bytes of one station's change set
  uint16_t stationNumber = 0;  // the own slot; 0 under kind 0 or all-read-only
  // Other stations whose slots the last exclusive lock found empty: each has
  // taken a lock since a change was last published to it.
  uint16_t othersCaughtUp = 0;
};

// Network kind chosen at IsamInit: 0 single-user.
extern uint8_t networkKind;
// Station slots of the network kind (0 for kind 0).
extern uint16_t stations;

}  // namespace isam
