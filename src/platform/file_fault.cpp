#include "platform/file_fault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_error.h"

namespace platform {

namespace {

struct FileFaultPlan {
  long remaining = 0;  // 0: disarmed
  int dosError = 0;
  bool noRoom = false;
  std::string pathPart;
  bool fired = false;
  bool lasting = false;
};
FileFaultPlan plan;
long operationCount = 0;
CommitObserver commitObserver;

// The hooks of the real program, from its environment.
struct ProgramHooks {
  int traceHandle = -1;
  long killAt = 0;  // 0: never
};

// The trace is appended to (a test may name one that is there already),
// never followed through a symbolic link, and kept only when it is a plain
// file of this user with no other name: nobody else can make the program
// write elsewhere through it, not by a link planted at its name nor by a
// hard link to another of this user's files.
int OpenTrace(const char* path) {
  const int handle = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat info;
  if (handle >= 0 && (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
                      info.st_nlink != 1)) {
    ::close(handle);
    return -1;
  }
  return handle;
}

ProgramHooks ReadProgramHooks() {
  ProgramHooks hooks;
  if (const char* trace = std::getenv("DOVETAL_TEST_FILE_TRACE")) hooks.traceHandle = OpenTrace(trace);
  if (const char* killAt = std::getenv("DOVETAL_TEST_KILL_AT")) hooks.killAt = std::strtol(killAt, nullptr, 10);
  return hooks;
}

void CountOperation(std::string_view hostPath) {
  static ProgramHooks hooks = ReadProgramHooks();
  ++operationCount;
  // The count has already gone up, so operations are numbered from 1 and a killAt of 0 matches
  // none. The killed operation leaves no line in the trace.
  if (operationCount == hooks.killAt) ::kill(::getpid(), SIGKILL);
  if (hooks.traceHandle >= 0) {
    std::string line(hostPath);
    line += '\n';
    // A failed trace write ends tracing but lets the operation go on.
    if (::write(hooks.traceHandle, line.data(), line.size()) < 0) hooks.traceHandle = -1;
  }
}

// Whether the armed plan fires on this operation. A lasting fault, once
// fired, fires on every later operation it applies to.
bool PlanFires(std::string_view hostPath) {
  if (plan.remaining <= 0) return false;
  if (!plan.pathPart.empty() && hostPath.find(plan.pathPart) == std::string_view::npos) return false;
  if (plan.fired) return true;  // only a lasting fault is still armed after firing
  if (--plan.remaining > 0) return false;
  plan.fired = true;
  if (plan.lasting) plan.remaining = 1;
  ForgetGeneralFailureErrno();  // the failure is the hook's, not the system's
  return true;
}

}  // namespace

void ArmFileFault(long nthOperation, int dosError, std::string pathPart) {
  plan = FileFaultPlan{nthOperation, dosError, false, std::move(pathPart), false, false};
}

void ArmLastingFileFault(long nthOperation, int dosError, std::string pathPart) {
  plan = FileFaultPlan{nthOperation, dosError, false, std::move(pathPart), false, true};
}

void ArmNoRoomFault(long nthOperation, std::string pathPart) {
  plan = FileFaultPlan{nthOperation, kDosGeneralFailure, true, std::move(pathPart), false, false};
}

// Clears the fired mark too, so ask FileFaultFired before disarming.
void DisarmFileFault() { plan = FileFaultPlan{}; }

bool FileFaultFired() { return plan.fired; }

long FileOperationCount() { return operationCount; }

void SetCommitObserver(CommitObserver observer) { commitObserver = std::move(observer); }

int NextFileFault(std::string_view hostPath) {
  CountOperation(hostPath);
  return PlanFires(hostPath) ? plan.dosError : 0;
}

int NextWriteFault(std::string_view hostPath, bool& noRoom) {
  CountOperation(hostPath);
  noRoom = false;
  if (!PlanFires(hostPath)) return 0;
  noRoom = plan.noRoom;
  return plan.noRoom ? 0 : plan.dosError;
}

void NoteCommit(std::string_view hostPath) {
  if (commitObserver) commitObserver(hostPath);
}

}  // namespace platform
