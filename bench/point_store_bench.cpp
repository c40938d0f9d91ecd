// The point store on long runs: write and read back a million points or
// more while the machine "runs short" of memory after the first 16 blocks.
// The counters show what the store keeps in memory (it stays at the blocks
// made before memory ran short plus the two working buffers, whatever the
// run's length), what went to the spill file, and the resident set of the
// process at the end of the run. The "plenty" runs keep every block in
// memory for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "core/folders/folders.h"
#include "core/utilities/memory_status.h"
#include "engine/context/point_store.h"

namespace orvx {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
std::atomic<std::uint64_t> g_available{0};

int FakeMemory(MemoryStatus* record) {
  *record = MemoryStatus{};
  record->length = sizeof(MemoryStatus);
  record->availVirtual = record->availPageFile = g_available.load();
  return 1;
}

double ResidentMiB() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kMiB;
}

// Arguments: points, columns, 1 when memory runs short after 16 blocks.
void BM_PointStoreRun(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(state.range(1));
  const bool shortOfMemory = state.range(2) != 0;
  SetMemoryStatusProvider(&FakeMemory);
  double storeMiB = 0, spillMiB = 0, residentMiB = 0;
  for (auto _ : state) {
    CPointStore store(kSpillName2D);
    store.columnCount = columns;
    if (store.Setup(0, 0, 0) != 0) state.SkipWithError("set-up failed");
    g_available = 8192 * kMiB;
    store.Restart();
    double sum = 0;
    for (int i = 0; i < points; ++i) {
      if (shortOfMemory && i == 16 * kPointsPerBlock) g_available = 10 * kMiB;
      for (int c = 0; c < columns; ++c) {
        const double v = i + c * 0.5;
        store.WritePoint(c, i, &v);
      }
    }
    store.FlushWriter();
    for (int i = 0; i < points; ++i) sum += *store.ReadPoint(columns - 1, i);
    benchmark::DoNotOptimize(sum);
    storeMiB = static_cast<double>(store.MemoryBytes()) / kMiB;
    spillMiB = static_cast<double>(store.highestSlotWritten + 1) * columns * kSpillColumnBytes / kMiB;
    residentMiB = ResidentMiB();
    store.CloseSpillFile();
  }
  SetMemoryStatusProvider(nullptr);
  state.SetItemsProcessed(state.iterations() * points * (columns + 1));
  state.counters["store_MiB"] = storeMiB;
  state.counters["spill_MiB"] = spillMiB;
  state.counters["resident_MiB"] = residentMiB;
}
BENCHMARK(BM_PointStoreRun)
    ->ArgNames({"points", "columns", "short"})
    ->Args({100000, 4, 1})
    ->Args({1000000, 4, 1})
    ->Args({4000000, 4, 1})
    ->Args({1000000, 4, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvx
