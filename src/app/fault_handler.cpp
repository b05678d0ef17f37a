#include <algorithm>
#include <string>

#include "app/console.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "isam/engine.h"

namespace app {

void FaultAddress(std::string_view where, unsigned& segment, unsigned& offset) {
  // 32-bit FNV-1a, split into two 16-bit halves: equal text gives an equal address in every run,
  // and empty text gives 33052:40389.
  uint32_t hash = 2166136261u;
  for (char character : where) {
    hash ^= static_cast<uint8_t>(character);
    hash *= 16777619u;
  }
  segment = hash >> 16;
  offset = hash & 0xFFFF;
}

int FaultHandler(const platform::RunTimeFault& fault) {
  int exitCode = std::clamp(fault.number, 1, 255);
  unsigned segment, offset;
  FaultAddress(fault.where, segment, offset);
  std::string address = std::to_string(segment) + ":" + std::to_string(offset);
  const std::string blank(37, ' ');

  ConsoleYellowOnBlack(true);
  ConsoleLine("");
  ConsoleLine(blank);
  ConsoleLine("  Please write this down and report  ");
  ConsoleLine("  the info to VANTROSEK BBS as soon  ");
  ConsoleLine("  as you have the chance!            ");
  ConsoleLine(blank);
  ConsoleLine("  Address = " + address + std::string(9, ' '));
  ConsoleLine("     Code = " + std::to_string(fault.number) + std::string(14, ' '));
  ConsoleLine(blank);
  ConsoleLine(" Press any key when finished.....    ");
  // The box's own lines stay as they are; what went wrong follows them.
  const std::string reason = "Reason: " + platform::FaultReason(fault);
  ConsoleLine(reason);
  ConsoleYellowOnBlack(false);
  ConsoleWaitKey();

  // The engine's exit procedure: open databases are closed at every end.
  isam::IsamExit();
  ConsoleLine("Dovetal ended by fault " + std::to_string(fault.number) + " at " + address + ".");
  ConsoleLine(reason);
  if (!shellState.unloggedReport.empty()) {
    ConsoleLine("This error could not be written to DOVETAL.ERR:");
    for (const std::string& line : shellState.unloggedReport) ConsoleLine("  " + line);
    shellState.unloggedReport.clear();
  }
  return exitCode;
}

}  // namespace app
