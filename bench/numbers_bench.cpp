// Speed of the engineering-number formatter and parser, which every value
// shown or read in the program passes through.
#include <benchmark/benchmark.h>

#include "core/numbers/engineering_numbers.h"

namespace {

void BM_FormatNumberEngineering(benchmark::State& state) {
  double values[] = {4700, 1.5e6, 2.2e-12, 0.05, 999.9996, 1e-25};
  char buffer[64];
  for (auto _ : state)
    for (double& v : values) benchmark::DoNotOptimize(orvx::FormatNumber(buffer, sizeof buffer, &v, 3, 0, 0));
}
BENCHMARK(BM_FormatNumberEngineering);

void BM_ParseNumber(benchmark::State& state) {
  const char* texts[] = {"4K7", "10uF", "1.5MEG", "2.2p", "27C", "1e-3"};
  for (auto _ : state)
    for (const char* t : texts) benchmark::DoNotOptimize(orvx::ParseNumber(t));
}
BENCHMARK(BM_ParseNumber);

}  // namespace
