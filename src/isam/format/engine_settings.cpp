#include "isam/format/engine_settings.h"

namespace isam {

EngineSettings engineSettings;

void ResetEngineSettings() { engineSettings = EngineSettings{}; }

}  // namespace isam
