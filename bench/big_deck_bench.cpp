// A whole batch run of a deck of many resistors (a ladder of one-ohm parts
// driven by a source): reading, generation and the solution. The second
// argument picks the analysis: 0 .OP and a short transient (/T: the
// operating point's listing lists every node and part), 1 one operating
// point as a one-point DC sweep (/D). Run over 10,000, 100,000 and
// 1,000,000 parts the times show how setting up grows with the deck. The
// deck is written to a private temporary folder and the program run on it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void BigDeckBatch(benchmark::State& state) {
  const long parts = state.range(0);
  const bool sweep = state.range(1) != 0;
  char pattern[] = "/tmp/orvx_big_deck_XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (!folder) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = folder;
  {
    std::ofstream deck(dir / "big.cir", std::ios::binary);
    deck << "resistor ladder\nV1 1 0 DC 1\n";
    for (long i = 1; i < parts; ++i) deck << 'R' << i << ' ' << i << ' ' << i + 1 << " 1\n";
    deck << "R0 " << parts << " 0 1\n" << (sweep ? ".DC V1 1 1 1\n" : ".OP\n.TRAN 1u 2u\n") << ".END\n";
    std::ofstream(dir / "big.txt") << (sweep ? "big.cir /D\n" : "big.cir /T\n");
  }
  const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' '" ORVX_PROGRAM
                              "' @big.txt /QUIET >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the batch failed");
  state.SetItemsProcessed(state.iterations() * parts);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BigDeckBatch)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"parts", "dc"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
