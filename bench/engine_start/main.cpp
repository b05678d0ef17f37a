// bench_engine_start [--repeat R] [FRAMES...]: the engine start and end as
// the program makes them (IsamInit with the program's page stack, then
// IsamExit) for page stacks of FRAMES frames (8 and 65535 by default), each
// run R times (9 by default) in a fresh process. It prints the minimum and
// median of the time of IsamInit, of IsamExit and of both, and the child's
// peak resident memory as the kernel reports it to the parent through wait4
// (from outside the child, so nothing of the parent's own peak is counted),
// beside that of a child that starts no engine.
// bench_engine_start --child FRAMES is one such run (internal); FRAMES 0
// starts no engine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/page_stack_size.h"
#include "isam/engine.h"
#include "support/child_run.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

int RunChild(uint16_t frames) {
  double init = 0, exit = 0;
  unsigned built = 0;
  if (frames != 0) {
    Clock::time_point start = Clock::now();
    app::StartEngine(frames);
    init = MicrosecondsSince(start);
    built = isam::frameCount;
    if (!isam::IsamStatus.ok) return 1;
    start = Clock::now();
    isam::IsamExit();
    exit = MicrosecondsSince(start);
    if (!isam::IsamStatus.ok) return 1;
  }
  std::printf("RESULT %u %.3f %.3f\n", built, init, exit);
  return 0;
}

struct Run {
  unsigned frames = 0;
  double init = 0, exit = 0;
  long peakKilobytes = 0;
};

// One run in a child process: this program again with --child.
bool RunOnce(uint16_t frames, Run& run) {
  const bench::ChildRun child =
      bench::RunInChild("/proc/self/exe", {"bench_engine_start", "--child", std::to_string(frames)});
  run.peakKilobytes = child.peakKilobytes;
  int fields = std::sscanf(child.output.c_str(), "RESULT %u %lf %lf", &run.frames, &run.init, &run.exit);
  return fields == 3 && child.ok;
}

template <typename Field>
std::pair<double, double> MinAndMedian(std::vector<Run> runs, Field field) {
  std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return field(a) < field(b); });
  size_t n = runs.size();
  double median = n % 2 == 1 ? field(runs[n / 2]) : (field(runs[n / 2 - 1]) + field(runs[n / 2])) / 2;
  return {field(runs.front()), median};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
    return RunChild(static_cast<uint16_t>(std::atoi(argv[2])));
  int repeat = 9;
  std::vector<uint16_t> sizes;
  for (int i = 1; i < argc; ++i) {
    const bool repeatOption = std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc;
    const long value = std::strtol(argv[repeatOption ? ++i : i], nullptr, 10);
    if (repeatOption ? value < 1 : value < 8 || value > 65535) {
      std::fprintf(stderr, "usage: bench_engine_start [--repeat R] [FRAMES...]   (8 <= FRAMES <= 65535)\n");
      return 2;
    }
    if (repeatOption)
      repeat = static_cast<int>(value);
    else
      sizes.push_back(static_cast<uint16_t>(value));
  }
  if (sizes.empty()) sizes = {8, 65535};
  sizes.insert(sizes.begin(), 0);
  std::printf("engine start and end, %d runs each (min / median)\n", repeat);
  std::printf("%8s %8s %21s %21s %21s %17s\n", "asked", "built", "IsamInit us", "IsamExit us", "both us",
              "peak RSS KiB");
  for (uint16_t frames : sizes) {
    std::vector<Run> runs(static_cast<size_t>(repeat));
    for (Run& run : runs)
      if (!RunOnce(frames, run)) {
        std::fprintf(stderr, "bench_engine_start: the run with %u frames failed\n", frames);
        return 1;
      }
    auto init = MinAndMedian(runs, [](const Run& r) { return r.init; });
    auto exit = MinAndMedian(runs, [](const Run& r) { return r.exit; });
    auto both = MinAndMedian(runs, [](const Run& r) { return r.init + r.exit; });
    auto peak = MinAndMedian(runs, [](const Run& r) { return static_cast<double>(r.peakKilobytes); });
    std::printf("%8s %8u %10.1f /%9.1f %10.1f /%9.1f %10.1f /%9.1f %8.0f /%7.0f\n",
                frames == 0 ? "none" : std::to_string(frames).c_str(), runs.front().frames, init.first, init.second,
                exit.first, exit.second, both.first, both.second, peak.first, peak.second);
  }
  return 0;
}
