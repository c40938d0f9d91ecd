// Cost of the guarded scalar functions that sit in device evaluation loops.
#include <benchmark/benchmark.h>

#include "core/math/complex_value.h"
#include "core/math/guarded_math.h"

namespace {

void BM_LimitedExp(benchmark::State& state) {
  double x = -40;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvx::limited_exp(x));
    x = x > 400 ? -400 : x + 0.37;
  }
}
BENCHMARK(BM_LimitedExp);

void BM_GuardedPow(benchmark::State& state) {
  double base = 0.001, exponent = 2.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvx::guarded_pow(base, exponent));
    base = base > 1e3 ? 0.001 : base * 1.7;
  }
}
BENCHMARK(BM_GuardedPow);

void BM_ComplexDivide(benchmark::State& state) {
  orvx::ComplexValue a{1, 2}, b{3, -4};
  for (auto _ : state) {
    orvx::ComplexValue r;
    orvx::complex_quotient(r, a, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ComplexDivide);

}  // namespace
