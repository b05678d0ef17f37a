// How long a sysop waits: reading FILEAREA.DAT of 10,000 areas into the area
// table, and one key in the editor (the command and the page drawn after it)
// at 100 and 10,000 areas, on the screen model. The keys work at the end of
// the middle of the list, the farthest from both ends of the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/area_table.h"
#include "host/host_records.h"
#include "host/program_values.h"
#include "host/read_area_table.h"
#include "editor/editor.h"
#include "ui/key_source.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace {

std::string AreaName(int number) { return "File area number " + std::to_string(number); }

struct BenchHome {
  std::string dir;
  explicit BenchHome(int areas) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dovetal-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern + "/";
    std::ofstream out(dir + "FILEAREA.DAT", std::ios::binary);
    for (int number = 1; number <= areas; ++number) {
      std::string record(host::kFileAreaRecordSize, static_cast<char>(0xA5));
      std::string name = AreaName(number);
      record[0] = static_cast<char>(name.size());
      record.replace(1, name.size(), name);
      out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
  }
  ~BenchHome() { std::filesystem::remove_all(dir); }
};

void ReadAreaTableOf10000(benchmark::State& state) {
  BenchHome home(10000);
  host::programValues.homeDir = home.dir;
  ui::InitScreen();
  for (auto _ : state) {
    host::ReadAreaTable();
    benchmark::DoNotOptimize(host::areaTable.tail);
  }
  state.counters["areas"] = host::areaTable.count;
}
BENCHMARK(ReadAreaTableOf10000)->Unit(benchmark::kMillisecond);

// One run of the editor: page down to the middle of the list, then rounds of
// tag, move back, untag, delete, move back, undelete, move back; ESC and Y
// to leave.
std::vector<ui::Key> EditorScript(int areas, int rounds) {
  std::vector<ui::Key> keys(std::max(1, areas / 84), ui::kKeyPgDn);
  for (int round = 0; round < rounds; ++round)
    keys.insert(keys.end(), {ui::kKeySpace, ui::kKeyLeft, ui::kKeySpace, ui::kKeyAltD, ui::kKeyLeft, ui::kKeyAltD,
                             ui::kKeyLeft});
  keys.insert(keys.end(), {ui::kKeyEscape, 'Y'});
  return keys;
}

void EditorKey(benchmark::State& state) {
  int areas = static_cast<int>(state.range(0));
  host::ClearAreaTable(host::areaTable);
  for (int number = 1; number <= areas; ++number) host::AppendArea(host::areaTable, AreaName(number));
  host::programValues.areaCount = areas;
  ui::InitScreen();
  ui::ResetPickKeys();
  editor::RegisterEditorKeys();
  editor::DrawMainScreen();
  ui::ScriptedKeys keys;
  ui::InstallKeySource(&keys);
  const std::vector<ui::Key> script = EditorScript(areas, 50);
  for (auto _ : state) {
    keys.keys.assign(script.begin(), script.end());
    benchmark::DoNotOptimize(editor::RunEditor());
  }
  ui::InstallKeySource(nullptr);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(script.size()));
  state.counters["us_per_key"] = benchmark::Counter(static_cast<double>(state.iterations() * script.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::kIs1000);
}
BENCHMARK(EditorKey)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
