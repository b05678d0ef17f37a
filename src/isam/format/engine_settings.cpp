#include "isam/format/engine_settings.h"

namespace isam {

EngineSettings engineSettings;

bool& useCommit = engineSettings.useCommit;
uint16_t& stationNumber = engineSettings.stationNumber;
uint16_t& pageFrameLimit = engineSettings.pageFrameLimit;

void ResetEngineSettings() { engineSettings = EngineSettings{}; }

}  // namespace isam
