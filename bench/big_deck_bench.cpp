// A whole batch run of a deck of many resistors (a ladder of one-ohm parts
// driven by a source): reading, generation and the solution. The second
// argument picks the analysis: 0 .OP and a short transient (/T: the
// operating point's listing lists every node and part), 1 one operating
// point as a one-point DC sweep (/D). Run over 10,000, 100,000 and
// 1,000,000 parts the times show how setting up grows with the deck, and
// the peak resident memory of the run per part what each part costs. The
// deck is written to a private temporary folder and the program run on it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell; the peak resident memory of the
// program (KB) in *peakKb. False when it could not run or failed.
bool RunMeasured(const std::string& command, long* peakKb) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return false;
  *peakKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
  // exec: the shell becomes the program, so its peak is the program's.
  const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                              "' exec '" ORVX_PROGRAM "' @big.txt /QUIET >/dev/null 2>&1";
  long peakKb = 0;
  for (auto _ : state)
    if (!RunMeasured(command, &peakKb)) state.SkipWithError("the batch failed");
  state.SetItemsProcessed(state.iterations() * parts);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["bytes_per_part"] = static_cast<double>(peakKb) * 1024.0 / static_cast<double>(parts);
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
