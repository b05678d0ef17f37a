// bench_startup [--repeat R] [--program PATH]: the program (this build's, or
// PATH) started in a pseudo-terminal
// (80 x 25, TERM=xterm) on the demo host and on a host of 65,535 areas, with
// the default page stack and with 8 frames; the time from exec to the first
// paint and to the first full screen, and the resident memory at the full
// screen and at its peak. Each case is started once unmeasured (the page
// cache), then R times (10 by default); the table shows the fastest and the
// median start, and the median memory figures.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/startup_hosts.h"
#include "startup/startup_run.h"

namespace {

constexpr long kLargeHostAreas = 65535;
constexpr double kDemoGoalMs = 10;
constexpr double kLargeGoalMs = 50;
constexpr long kResidentGoalKb = 10 * 1024;

struct Case {
  const bench::StartupHost* host;
  const char* hostName;
  const char* pageStack;  // DOVETAL_PAGE_FRAMES, or nullptr for the default
};

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  double paintMin = 0, paintMedian = 0, screenMin = 0, screenMedian = 0;
  long residentKb = 0, peakKb = 0;
};

bool Measure(const std::string& program, const Case& measured, int repeat, Figures& figures) {
  std::vector<std::pair<std::string, std::string>> environment;
  if (measured.pageStack) environment.emplace_back("DOVETAL_PAGE_FRAMES", measured.pageStack);
  std::vector<double> paint, screen;
  std::vector<long> resident, peak;
  for (int run = 0; run <= repeat; ++run) {
    bench::StartupRun started =
        bench::RunToFullScreen(program, {measured.host->home}, environment, measured.host->listText);
    if (!started.problem.empty()) {
      std::fprintf(stderr, "bench_startup: %s host, page stack %s: %s\n", measured.hostName,
                   measured.pageStack ? measured.pageStack : "default", started.problem.c_str());
      return false;
    }
    if (run == 0) continue;  // the page cache is warm from here on
    paint.push_back(started.firstPaintMs);
    screen.push_back(started.fullScreenMs);
    resident.push_back(started.residentKb);
    peak.push_back(started.peakResidentKb);
  }
  figures = {*std::min_element(paint.begin(), paint.end()), Median(paint),
             *std::min_element(screen.begin(), screen.end()), Median(screen), Median(resident), Median(peak)};
  return true;
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  int repeat = 10;
  std::string program = DOVETAL_BINARY;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
      program = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_startup [--repeat R] [--program PATH]\n");
      return 2;
    }
  }
  std::string work = std::filesystem::temp_directory_path().string() + "/dovetal-bench-startup.XXXXXX";
  if (!mkdtemp(work.data())) {
    std::perror("bench_startup: mkdtemp");
    return 1;
  }
  bench::StartupHost demo, large;
  std::string problem;
  std::fprintf(stderr, "writing the demo host and a host of %ld areas in %s...\n", kLargeHostAreas, work.c_str());
  bool made = bench::MakeDemoHost(DOVETAL_DEMO_HOST_BINARY, work + "/demo/", demo, problem) &&
              bench::MakeLargeHost(DOVETAL_DEMO_HOST_BINARY, work + "/large/", kLargeHostAreas, large, problem);
  int exitCode = 0;
  if (!made) {
    std::fprintf(stderr, "bench_startup: %s\n", problem.c_str());
    exitCode = 1;
  } else {
    const Case cases[] = {{&demo, "demo", nullptr}, {&demo, "demo", "8"}, {&large, "large", nullptr}, {&large, "large", "8"}};
    std::printf("%s\nstarted in a pseudo-terminal of 80 x 25, %d times each (after one unmeasured start)\n",
                program.c_str(), repeat);
    std::printf("a child's resident maximum carried over from its fork: at most %ld kB\n\n",
                bench::CarriedOverKilobytes());
    std::printf("%-6s %6s %-10s %21s %21s %14s %13s\n", "host", "areas", "page stack", "first paint ms",
                "full screen ms", "resident kB", "peak kB");
    std::printf("%-6s %6s %-10s %10s %10s %10s %10s %14s %13s\n", "", "", "frames", "min", "median", "min", "median",
                "at the screen", "(wait4)");
    Figures results[4];
    for (int i = 0; i < 4 && exitCode == 0; ++i) {
      std::fprintf(stderr, "the %s host, page stack %s...\n", cases[i].hostName,
                   cases[i].pageStack ? cases[i].pageStack : "default");
      if (!Measure(program, cases[i], repeat, results[i])) {
        exitCode = 1;
        break;
      }
      const Figures& f = results[i];
      std::printf("%-6s %6ld %-10s %10.2f %10.2f %10.2f %10.2f %14ld %13ld\n", cases[i].hostName, cases[i].host->areas,
                  cases[i].pageStack ? cases[i].pageStack : "default", f.paintMin, f.paintMedian, f.screenMin,
                  f.screenMedian, f.residentKb, f.peakKb);
    }
    if (exitCode == 0) {
      std::printf("\ngoals with the default page stack (median full screen):\n");
      std::printf("  demo host at most %.0f ms: %s\n", kDemoGoalMs, Verdict(results[0].screenMedian <= kDemoGoalMs));
      std::printf("  %ld areas at most %.0f ms: %s\n", kLargeHostAreas, kLargeGoalMs,
                  Verdict(results[2].screenMedian <= kLargeGoalMs));
      std::printf("  resident at the full screen at most %ld kB: %s\n", kResidentGoalKb,
                  Verdict(std::max(results[0].residentKb, results[2].residentKb) <= kResidentGoalKb));
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  return exitCode;
}
