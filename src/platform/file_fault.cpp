#include "platform/file_fault.h"

namespace platform {

namespace {
struct FileFaultPlan {
  long remaining = 0;  // 0: disarmed
  int dosError = 0;
  std::string pathPart;
  bool lasting = false;
  bool fired = false;
};
FileFaultPlan plan;
long operationCount = 0;
CommitObserver commitObserver;
}  // namespace

void ArmFileFault(long nthOperation, int dosError, std::string pathPart) {
  plan = FileFaultPlan{nthOperation, dosError, std::move(pathPart), false, false};
}

void ArmLastingFileFault(long nthOperation, int dosError, std::string pathPart) {
  plan = FileFaultPlan{nthOperation, dosError, std::move(pathPart), true, false};
}

void DisarmFileFault() { plan = FileFaultPlan{}; }

bool FileFaultFired() { return plan.fired; }

long FileOperationCount() { return operationCount; }

void SetCommitObserver(CommitObserver observer) { commitObserver = std::move(observer); }

int NextFileFault(std::string_view hostPath) {
  ++operationCount;
  if (plan.remaining <= 0) return 0;
  if (!plan.pathPart.empty() && hostPath.find(plan.pathPart) == std::string_view::npos) return 0;
  if (plan.fired) return plan.dosError;  // only a lasting fault is still armed after firing
  if (--plan.remaining > 0) return 0;
  plan.fired = true;
  if (plan.lasting) plan.remaining = 1;
  return plan.dosError;
}

void NoteCommit(std::string_view hostPath) {
  if (commitObserver) commitObserver(hostPath);
}

}  // namespace platform
