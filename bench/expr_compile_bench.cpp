// Compiling expressions: the many small compiles of netlist generation and
// a long behavioural expression with repeated terms.
#include <benchmark/benchmark.h>

#include <string>

#include "expr/compiler/cexpr.h"

namespace {

double g_values[4];

void Compile(const std::string& text, orvx::CRPNHeader& header, orvx::ExprNameTable& names) {
  orvx::CExpr e(nullptr);
  e.Init(0, nullptr, text, &header, 0x1, 0x800);
  e.quiet = true;
  e.SetNameTable(&names);
  benchmark::DoNotOptimize(e.setuprpn());
}

orvx::ExprNameTable Names() {
  orvx::ExprNameTable names;
  names.names = {"A", "B", "C", "X"};
  names.classMasks.assign(4, 0xffffffffu);
  for (double& v : g_values) names.addresses.push_back(&v);
  return names;
}

void BM_CompileShort(benchmark::State& state) {
  orvx::ExprNameTable names = Names();
  orvx::CRPNHeader header;
  for (auto _ : state) Compile("A*1K+SIN(2*PI*X)", header, names);
}
BENCHMARK(BM_CompileShort);

void BM_CompileLongAndShare(benchmark::State& state) {
  orvx::ExprNameTable names = Names();
  std::string text = "EXP(A*2)";
  for (int i = 0; i < 40; ++i) text += "+EXP(A*2)*B+C";
  orvx::CRPNHeader header;
  for (auto _ : state) {
    Compile(text, header, names);
    benchmark::DoNotOptimize(header.ShareCommonSubexpressions(0));
  }
}
BENCHMARK(BM_CompileLongAndShare);

}  // namespace
