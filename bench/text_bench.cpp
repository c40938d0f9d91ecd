// Speed of the field splitter over netlist lines and of source-name
// registration, the two scanners every netlist line goes through.
#include <benchmark/benchmark.h>

#include <string>

#include "core/source_names/source_names.h"
#include "core/text/char_class.h"
#include "core/text/scan.h"

namespace {

void BM_FieldSplitterSpiceLine(benchmark::State& state) {
  const std::string line = "M1 out in vdd vdd PMOS L={lmin*2} W=10u AD=(2*w*ld) AS={w*ld} NRD=0.5";
  for (auto _ : state) {
    std::string text = line;
    orvx::FieldSplitter splitter(text.data());
    int fields = 0;
    while (splitter.Next(orvx::kSpiceLineMask, 1)) ++fields;
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_FieldSplitterSpiceLine);

// The same file registered once per line: the last-lookup cache.
void BM_SourceNameRepeated(benchmark::State& state) {
  orvx::SourceNameTable table;
  for (int i = 0; i < 300; ++i) table.FindOrAdd(("lib/file" + std::to_string(i) + ".lib").c_str());
  for (auto _ : state) benchmark::DoNotOptimize(table.FindOrAdd("LIB/FILE7.LIB"));
}
BENCHMARK(BM_SourceNameRepeated);

// Alternating names miss the cache and search the table.
void BM_SourceNameAlternating(benchmark::State& state) {
  orvx::SourceNameTable table;
  for (int i = 0; i < 300; ++i) table.FindOrAdd(("lib/file" + std::to_string(i) + ".lib").c_str());
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(table.FindOrAdd(flip ? "lib/file7.lib" : "lib/file250.lib"));
  }
}
BENCHMARK(BM_SourceNameAlternating);

}  // namespace
