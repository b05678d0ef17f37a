// The single-user network kind, and stand-ins for the multi-user work until
// it is built: locks succeed at once, nothing is refreshed or told to other
// stations. The multi-user kinds are refused at IsamInit for now, so no
// database can believe it is protected from other stations when it is not.
#include "isam/network_layer.h"

#include "isam/net_state.h"

namespace isam {

bool StartNetwork(uint8_t kind) {
  stations = 0;
  return kind == 0;
}

bool StopNetwork() { return true; }

bool LockRegion(EngineFile&, int64_t, int64_t, int32_t, int32_t) { return true; }
bool UnlockRegion(EngineFile&, int64_t, int64_t) { return true; }

void AcquireLock(IsamFile&, bool) {}
bool ReleaseOwnSlot(IsamFile&) { return true; }
void ReleaseLock(IsamFile&) {}
void WriteDialogChangeSet(IsamFile&) {}

}  // namespace isam
