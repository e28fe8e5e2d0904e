// The text and number conversions every field edit, load and save goes through.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/numeric_value.h"
#include "core/rounding.h"

namespace {

void BM_NumericValue(benchmark::State& state, std::string text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ombrix::NumericValue(text));
    }
}
BENCHMARK_CAPTURE(BM_NumericValue, decimal, std::string("241"));
// Mixes a leading space, a fraction, an exponent and trailing letters in one input.
BENCHMARK_CAPTURE(BM_NumericValue, fraction, std::string(" 12.5e1abc"));
BENCHMARK_CAPTURE(BM_NumericValue, hex, std::string("&hF1"));
BENCHMARK_CAPTURE(BM_NumericValue, letters, std::string("abc"));

void BM_SignedNumberText(benchmark::State& state, double number) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ombrix::SignedNumberText(number));
    }
}
BENCHMARK_CAPTURE(BM_SignedNumberText, whole, 255.0);
BENCHMARK_CAPTURE(BM_SignedNumberText, fraction, 819.2);

void BM_HexText(benchmark::State& state) {
    // The result goes through DoNotOptimize, as in the other loops, so the compiler cannot drop a
    // conversion whose value nobody uses.
    double value = 241;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ombrix::HexText(value));
    }
}
BENCHMARK(BM_HexText);

void BM_RoundToByte(benchmark::State& state) {
    // The first four values lie exactly halfway between two integers, where the tie rule decides;
    // 17.25 is the ordinary case.
    std::vector<double> values{0.5, 1.5, 2.5, 254.5, 17.25};
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(ombrix::RoundToByte(value));
        }
    }
    // One iteration converts all five values, so counting iterations times five makes the reported
    // rate one per conversion, not per pass.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_RoundToByte);

}  // namespace
