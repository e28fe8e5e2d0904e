// RunScriptLines over a 1000-entry script: OPEN, SET, SAVE and IS for each of
// 250 ROM files, as a batch fix of a collection would run. With the argument 0
// the infosheets are named in lower case, which no file on disk matches (they
// are created upper case), so each IS looks through the folder; with 1 they
// are named as they exist.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/rom_bytes.h"
#include "mappers/mapper_names.h"
#include "panel/field_panel.h"
#include "script/run_script.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int romCount = 250;

void BM_RunScriptLines(benchmark::State& state) {
    ombrix::testing::TempDir dir;
    std::vector<std::string> entries;
    for (int i = 0; i < romCount; ++i) {
        std::string rom = "rom" + std::to_string(i) + ".nes";
        ombrix::testing::WriteFileBytes(dir.File(rom), ombrix::bench::RomBytes(16 << 10));
        entries.push_back("OPEN " + rom);
        entries.push_back("SET MAP " + std::to_string(i % 256));
        entries.push_back("SAVE " + rom);
        std::string sheet = (state.range(0) == 0 ? "rom" : "ROM") + std::to_string(i) +
                            (state.range(0) == 0 ? ".txt" : ".TXT");
        entries.push_back("IS GAME" + std::to_string(i) + " " + sheet);
    }
    ombrix::testing::ScriptedPrompts prompts;
    ombrix::MapperNames names;
    for (std::size_t k = 1; k < names.size(); ++k) {
        names[k] = "Mapper " + std::to_string(k - 1);
    }
    ombrix::FieldPanel panel;
    ombrix::ConnectMapperNames(panel, names);
    for (auto _ : state) {
        if (ombrix::RunScriptLines(panel, prompts, entries, dir.path()) !=
            ombrix::ScriptOutcome::ranThrough) {
            state.SkipWithError("the script stopped");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(entries.size()));
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<long>(entries.size())),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunScriptLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
