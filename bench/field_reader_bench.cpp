// ReadField over a large text file, as mappers.dat and scripts are read.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/rom_bytes.h"
#include "core/field_reader.h"
#include "tests/support/temp_dir.h"

namespace {

void BM_ReadFieldOverALargeFile(benchmark::State& state) {
    ombrix::testing::TempDir dir;
    std::string text;
    // The shift binds tighter than the comparison, so the text grows to at least 4 MiB and
    // overshoots by less than one chunk.
    while (text.size() < 4u << 20) {
        text += "SET HM TRUE,SET T TRUE\r\n\"OPEN C:\\ROMS\\A,B.NES\"\r\n  SAVE game.nes\r\n";
    }
    std::string path = dir.File("fields.txt");
    ombrix::testing::WriteFileBytes(path, text);
    for (auto _ : state) {
        // Opening and closing are timed too: each iteration needs a fresh reader, since the last
        // one was read to its end.
        ombrix::FieldReader reader = ombrix::FieldReader::OpenFile(path);
        std::size_t fields = 0;
        while (!reader.AtEnd()) {
            benchmark::DoNotOptimize(reader.ReadField());
            ++fields;
        }
        reader.Close();
        benchmark::DoNotOptimize(fields);
    }
    // Each iteration reads the whole file, which makes the reported rate a throughput in bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_ReadFieldOverALargeFile)->Unit(benchmark::kMillisecond);

}  // namespace
