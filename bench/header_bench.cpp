// Load, Save and Clean Header on a file already in the page cache. The ROM
// size is the argument: the cost must not grow with it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/rom_bytes.h"
#include "panel/field_panel.h"
#include "rom/clean_header.h"
#include "rom/load_header.h"
#include "rom/write_header.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace {

// 16 KiB against 4 MiB, a factor of 256, so any work done per byte of the file shows as a gap
// between a benchmark's two results.
constexpr long smallRom = 16 << 10;
constexpr long largeRom = 4 << 20;

// Runs before the timed loop, so writing the file is not measured. The size is the benchmark's
// Arg, and `dir` must outlive the use of the returned path.
std::string CachedRom(const ombrix::testing::TempDir& dir, const benchmark::State& state) {
    std::string path = dir.File("game.nes");
    ombrix::testing::WriteFileBytes(
        path, ombrix::bench::RomBytes(static_cast<std::size_t>(state.range(0))));
    return path;
}

void BM_LoadHeader(benchmark::State& state) {
    ombrix::testing::TempDir dir;
    std::string path = CachedRom(dir, state);
    ombrix::FieldPanel panel;
    for (auto _ : state) {
        ombrix::LoadHeader(panel, path);
    }
}
BENCHMARK(BM_LoadHeader)->Arg(smallRom)->Arg(largeRom);

void BM_WriteHeader(benchmark::State& state) {
    ombrix::testing::TempDir dir;
    std::string path = CachedRom(dir, state);
    ombrix::FieldPanel panel;
    ombrix::testing::ScriptedPrompts prompts;
    for (auto _ : state) {
        // The fields are set anew with the clock stopped, so each pass starts from the same four
        // values.
        state.PauseTiming();
        panel.SetPrg("2");
        panel.SetChrs("1");
        panel.SetMapper("4");
        panel.SetVm(true);
        state.ResumeTiming();
        // PlanSave is called after the clock resumes, so its cost counts as part of the save.
        ombrix::WriteHeader(panel, PlanSave(panel), prompts, path, ombrix::Interaction::quiet);
    }
}
BENCHMARK(BM_WriteHeader)->Arg(smallRom)->Arg(largeRom);

void BM_CleanHeader(benchmark::State& state) {
    ombrix::testing::TempDir dir;
    std::string path = CachedRom(dir, state);
    for (auto _ : state) {
        // The file is written once, before the loop, so later passes clean what the first one
        // left.
        ombrix::CleanHeader(path);
    }
}
BENCHMARK(BM_CleanHeader)->Arg(smallRom)->Arg(largeRom);

}  // namespace
