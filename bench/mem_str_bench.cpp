// Speed of the heap layer's success path and of the string holders.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/mem/mem.h"
#include "core/str/str.h"

namespace {

void BM_MyMallocFree(benchmark::State& state) {
  for (auto _ : state) {
    void* block = orvx::MyMalloc(64);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MyMallocFree);

void BM_MallocFree(benchmark::State& state) {
  for (auto _ : state) {
    void* block = std::malloc(64);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MallocFree);

// Appending reallocates to the exact length every time.
void BM_StrCatGrow(benchmark::State& state) {
  for (auto _ : state) {
    char* s = nullptr;
    for (int i = 0; i < state.range(0); ++i) orvx::str_cat(&s, "word ");
    benchmark::DoNotOptimize(s);
    orvx::str_free(&s);
  }
}
BENCHMARK(BM_StrCatGrow)->Arg(16)->Arg(256);

void BM_CompareNatural(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(orvx::CompareNatural("Xsub.R1234.node5", "Xsub.R1234.node12"));
}
BENCHMARK(BM_CompareNatural);

}  // namespace
