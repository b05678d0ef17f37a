#include "platform/file_fault.h"

namespace platform {

namespace {
struct FileFaultPlan {
  long remaining = 0;  // 0: disarmed
  int dosError = 0;
  std::string pathPart;
  bool fired = false;
};
FileFaultPlan plan;
}  // namespace

void ArmFileFault(long nthOperation, int dosError, std::string pathPart) {
  plan = FileFaultPlan{nthOperation, dosError, std::move(pathPart), false};
}

void DisarmFileFault() { plan = FileFaultPlan{}; }

bool FileFaultFired() { return plan.fired; }

int NextFileFault(std::string_view hostPath) {
  if (plan.remaining <= 0) return 0;
  if (!plan.pathPart.empty() && hostPath.find(plan.pathPart) == std::string_view::npos) return 0;
  if (--plan.remaining > 0) return 0;
  plan.fired = true;
  return plan.dosError;
}

}  // namespace platform
