// Evaluating compiled expressions: the per-point cost of a device value and
// of a plotted curve, with and without the floating-point guard.
#include <benchmark/benchmark.h>

#include <string>

#include "core/errors/math_error.h"
#include "expr/compiler/cexpr.h"
#include "expr/eval/evaluate.h"

namespace {

double g_values[4] = {1, 2, 3, 0.25};

void Compile(const std::string& text, orvx::CRPNHeader& header) {
  static orvx::ExprNameTable names = [] {
    orvx::ExprNameTable n;
    n.names = {"A", "B", "C", "X"};
    n.classMasks.assign(4, 0xffffffffu);
    for (double& v : g_values) n.addresses.push_back(&v);
    return n;
  }();
  orvx::CExpr e(nullptr);
  e.Init(0, nullptr, text, &header, 0x1, 0x800);
  e.quiet = true;
  e.SetNameTable(&names);
  e.setuprpn();
  e.Reset();
}

void BM_EvaluateShort(benchmark::State& state) {
  orvx::CRPNHeader header;
  Compile("A*1K+SIN(2*PI*X)", header);
  orvx::ComplexValue r;
  for (auto _ : state) {
    g_values[3] += 1e-9;
    benchmark::DoNotOptimize(orvx::RPNGetTotal(header, nullptr, &r, nullptr));
  }
}
BENCHMARK(BM_EvaluateShort);

void BM_EvaluateGuarded(benchmark::State& state) {
  orvx::CRPNHeader header;
  Compile("IF(X>0.5,A*EXP(-B*X),LIMIT(C*X,0,1))+TABLE(X,0,0,1,2,2,3)", header);
  orvx::ThreadRecord guard;
  orvx::ComplexValue r;
  for (auto _ : state) benchmark::DoNotOptimize(orvx::RPNGetTotal(header, &guard, &r, nullptr));
}
BENCHMARK(BM_EvaluateGuarded);

void BM_EvaluateSingleOperand(benchmark::State& state) {
  orvx::CRPNHeader header;
  Compile("A", header);
  orvx::ComplexValue r;
  for (auto _ : state) benchmark::DoNotOptimize(orvx::RPNGetTotal(header, nullptr, &r, nullptr));
}
BENCHMARK(BM_EvaluateSingleOperand);

}  // namespace
