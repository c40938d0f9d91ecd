// Compiling expressions: the many small compiles of netlist generation, a
// long behavioural expression with repeated terms, and generated texts of
// growing size (the reported complexity should come out as O(N)).
#include <benchmark/benchmark.h>

#include <string>

#include "expr/compiler/cexpr.h"
#include "expr/compiler/generated_texts.h"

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

// Sharing in a long sum of distinct costly terms (and a few repeats): each
// costly node looks for its repeats among all the nodes before it.
void BM_ShareDistinctTerms(benchmark::State& state) {
  orvx::ExprNameTable names = Names();
  std::string text = "EXP(A*2)";
  for (int i = 1; i < state.range(0); ++i) text += "+EXP(A*" + std::to_string(i % 997 + 3) + ")*B";
  orvx::CRPNHeader header;
  for (auto _ : state) {
    state.PauseTiming();
    Compile(text, header, names);
    state.ResumeTiming();
    benchmark::DoNotOptimize(header.ShareCommonSubexpressions(0));
  }
  state.counters["nodes"] = static_cast<double>(header.nodeCount);
}
BENCHMARK(BM_ShareDistinctTerms)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

// N is the number of generated terms; the text grows in proportion.
template <std::string (*Make)(int)>
void BM_CompileGenerated(benchmark::State& state) {
  orvx::ExprNameTable names = Names();
  orvx::CRPNHeader header;
  const std::string text = Make(static_cast<int>(state.range(0)));
  for (auto _ : state) Compile(text, header, names);
  state.SetComplexityN(state.range(0));
  state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CompileGenerated<orvx::generated::ConditionalSum>)
    ->RangeMultiplier(4)
    ->Range(64, 16384)
    ->Complexity();
BENCHMARK(BM_CompileGenerated<orvx::generated::MissingElseParts>)
    ->RangeMultiplier(4)
    ->Range(64, 16384)
    ->Complexity();
BENCHMARK(BM_CompileGenerated<orvx::generated::LongSum>)->RangeMultiplier(4)->Range(64, 16384)->Complexity();
BENCHMARK(BM_CompileGenerated<orvx::generated::SignRun>)->RangeMultiplier(4)->Range(64, 65536)->Complexity();
BENCHMARK(BM_CompileGenerated<orvx::generated::RunawayElseParts>)
    ->RangeMultiplier(4)
    ->Range(16, 16384)
    ->Complexity();

}  // namespace
