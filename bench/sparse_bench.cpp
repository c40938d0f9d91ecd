// Speed of the sparse solver on matrices of the shape circuits produce, one
// phase at a time: the structure pass (an element handle for every stamp,
// and the preorder), the first ordering with its factorisation, the
// refactorisation in the stored order and the solve. Assembling the input
// (ours or KLU's) is never inside another phase's timer. When KLU is
// available the same matrices are timed with it side by side, in its own
// order and in ours, and the times, their ratios and the memory held per
// factor entry are printed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/sparse/sparse_matrix.h"
#include "core/sparse/test_matrices.h"

#ifdef ORVX_HAVE_KLU
#include <klu.h>
#endif

using namespace orvx;
using namespace orvx::test_matrices;

namespace {

void FillRhs(Problem& p, std::mt19937& rng) {
  std::uniform_real_distribution<double> v(-1e-3, 1e-3);
  p.rhs.assign(p.complex ? 2 * (p.n + 1) : p.n + 1, 0.0);
  for (size_t i = p.complex ? 2 : 1; i < p.rhs.size(); ++i) p.rhs[i] = v(rng);
}

// A generated matrix with its right-hand side.
Problem WithRhs(Problem p, unsigned seed) {
  std::mt19937 rng(seed);
  FillRhs(p, rng);
  return p;
}

// Transistor-level amplifier: stages of transistors (output conductance,
// unsymmetric transconductance, gate capacitances), bias networks and
// supply, input and bias sources with their branch rows.
Problem Amplifier(int transistors) {
  Problem p;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> g(1e-5, 1e-3);
  const int nodes = transistors + transistors / 4 + 3;
  const int vdd = 1, input = 2, bias = 3;
  p.n = nodes + 3;
  p.name = "amplifier/" + std::to_string(p.n);
  std::uniform_int_distribution<int> anyNode(1, nodes);
  int previousDrain = input;
  for (int t = 0; t < transistors; ++t) {
    const int drain = 4 + t % (nodes - 3);
    const int gate = (t % 5 == 4) ? bias : previousDrain;
    const int source = (t % 3 == 0) ? 0 : anyNode(rng);
    if (drain == source) continue;
    const double gm = 10 * g(rng);
    Conductance(p, drain, source, g(rng));  // output conductance
    // gm (vg - vs) from drain to source
    p.stamps.push_back({drain, gate, gm, 0});
    p.stamps.push_back({drain, source, -gm, 0});
    p.stamps.push_back({source, gate, -gm, 0});
    p.stamps.push_back({source, source, gm, 0});
    Conductance(p, gate, source, 1e-6);  // gate capacitances (companion)
    Conductance(p, gate, drain, 1e-7);
    Conductance(p, drain, vdd, 1e-4);  // load
    previousDrain = drain;
  }
  for (int i = 1; i <= nodes; ++i) Conductance(p, i, 0, 1e-12);  // Gmin
  VoltageSource(p, vdd, nodes + 1);
  VoltageSource(p, input, nodes + 2);
  VoltageSource(p, bias, nodes + 3);
  FillRhs(p, rng);
  return p;
}

// Digital-style netlist: gates of two transistor pairs, each pull-up tied to
// the supply rail and each pull-down to ground. Gates form cells of 16, as a
// standard-cell design places them: most inputs come from one of the two
// gates before in the same cell, the rest from the output of one of the two
// cells before. The rail's row and column hold an entry for every node, as
// large gate-level circuits do, while the rest stays local enough to order
// with little fill. (Transconductances much above the output conductances
// make the generated values drift along long chains until the pivot
// threshold takes the rail early and the rest fills in.)
Problem CircuitLike(int unknowns) {
  Problem p;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> g(1e-5, 1e-3);
  std::uniform_real_distribution<double> coin(0, 1);
  const int vdd = 1;
  const int cell = 16;
  p.n = unknowns;
  p.name = "circuit/" + std::to_string(p.n);
  auto input = [&](int out) {
    const int first = 2 + (out - 2) / cell * cell;  // first gate of out's cell
    if (out > first && coin(rng) < 0.75) return std::max(first, out - 1 - static_cast<int>(coin(rng) * 2));
    const int back = coin(rng) < 0.5 ? 1 : 2;        // the cell one or two before
    const int from = first - (back - 1) * cell - 1;  // its last gate
    return from >= 2 ? from : vdd;                   // the first cells' inputs are tied high
  };
  auto transistor = [&](int drain, int gate, int source) {
    const double gm = g(rng);
    Conductance(p, drain, source, g(rng));
    p.stamps.push_back({drain, gate, gm, 0});
    p.stamps.push_back({drain, source, -gm, 0});
    p.stamps.push_back({source, gate, -gm, 0});
    p.stamps.push_back({source, source, gm, 0});
    Conductance(p, gate, source, 1e-6);  // gate capacitances (companion)
    Conductance(p, gate, drain, 1e-7);
  };
  for (int out = 2; out <= unknowns; ++out) {
    const int a = input(out);
    const int b = input(out);
    transistor(out, a, vdd);
    transistor(out, b, vdd);
    transistor(out, a, 0);
    transistor(out, b, 0);
  }
  for (int i = 2; i <= unknowns; ++i) Conductance(p, i, 0, 1e-12);  // Gmin
  Conductance(p, vdd, 0, 1e3);                                      // the supply's output conductance
  FillRhs(p, rng);
  return p;
}

// ---- our solver

struct Ours {
  SparseMatrix* m = nullptr;
  std::vector<SparseElement*> handles;
  std::vector<double> x;

  void Build(const Problem& p) {
    MatrixContext context;
    context.equationCount = p.n;
    MatrixCreate(&context, &m);
    handles.clear();
    handles.reserve(p.stamps.size());
    for (const Stamp& s : p.stamps) handles.push_back(MatrixGetElement(m, s.row, s.col));
    MatrixPreorder(m);
    x.assign(p.rhs.size(), 0.0);
  }
  // Real values only for a real matrix, as the engine loads them (and as
  // KLU's input is loaded below).
  void Load(const Problem& p) {
    if (!p.complex) {
      for (size_t i = 0; i < handles.size(); ++i) handles[i]->re += p.stamps[i].re;
      return;
    }
    for (size_t i = 0; i < handles.size(); ++i) {
      handles[i]->re += p.stamps[i].re;
      handles[i]->im += p.stamps[i].im;
    }
  }
  void Reload(const Problem& p) {
    MatrixClear(m);
    Load(p);
  }
  int Factor(const Problem& p) {
    MatrixContext context;
    return p.complex ? MatrixFactorComplex(m) : MatrixFactor(&context, m, 0);
  }
  void Solve(const Problem& p) { MatrixSolve(m, p.rhs.data(), x.data()); }
  // Built, loaded and factored once: the start of the per-iteration phases.
  bool Ready(const Problem& p) {
    Build(p);
    Load(p);
    return Factor(p) == 0;
  }
  void Destroy() {
    MatrixDestroy(m);
    m = nullptr;
  }
};

// Bytes the heap has handed out and not had back.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// Our pivot order (0-based external row and column of every step) and the
// memory our solver holds, worked out once per matrix for KLU in our order
// and for the memory table.
struct OurOrder {
  bool done = false;
  bool ok = false;
  std::vector<int> rows, cols;
  double entries = 0;            // stored entries of the factors (the diagonal once)
  double heldAfterOrder = 0;     // bytes, after the ordering and first factorisation
  double heldAfterRefactor = 0;  // bytes, after a refactorisation
};

const OurOrder& OrderOf(const Problem& p) {
  static std::map<std::string, OurOrder> cache;
  OurOrder& o = cache[p.name];
  if (o.done) return o;
  o.done = true;
  Ours ours;
  ours.handles.reserve(p.stamps.size());
  ours.x.reserve(p.rhs.size());
  const double before = HeapInUse();
  o.ok = ours.Ready(p);
  o.heldAfterOrder = HeapInUse() - before;
  if (o.ok) {
    ours.Reload(p);
    o.ok = ours.Factor(p) == 0;
    o.heldAfterRefactor = HeapInUse() - before;
  }
  if (o.ok) {
    const SparseMatrix* m = ours.m;
    for (int k = 1; k <= m->size; ++k) {
      o.rows.push_back(m->intToExtRow[k] - 1);
      o.cols.push_back(m->intToExtCol[k] - 1);
    }
    o.entries = m->colStart[m->size + 1];
  }
  ours.Destroy();
  return o;
}

// Structure pass: a handle for every stamp, then the preorder.
void OursBuild(benchmark::State& state, const Problem& p) {
  for (auto _ : state) {
    Ours o;
    o.Build(p);
    benchmark::DoNotOptimize(o.handles.data());
    state.PauseTiming();
    o.Destroy();
    state.ResumeTiming();
  }
}

// Ordering and first factorisation of a built and loaded matrix.
void OursOrder(benchmark::State& state, const Problem& p) {
  for (auto _ : state) {
    state.PauseTiming();
    Ours o;
    o.Build(p);
    o.Load(p);
    state.ResumeTiming();
    if (o.Factor(p) != 0) state.SkipWithError("factorisation failed");
    state.PauseTiming();
    state.counters["fillins"] = o.m->fillinCount;
    o.Destroy();
    state.ResumeTiming();
  }
}

// Clear, reload and refactor in the stored order.
void OursRefactor(benchmark::State& state, const Problem& p) {
  Ours o;
  if (!o.Ready(p)) state.SkipWithError("factorisation failed");
  for (auto _ : state) {
    o.Reload(p);
    if (o.Factor(p) != 0) state.SkipWithError("refactorisation failed");
  }
  o.Destroy();
}

// A complex refactorisation and solve in one call, as the AC sweep makes
// them at every frequency point.
void OursFactorSolve(benchmark::State& state, const Problem& p) {
  Ours o;
  if (!o.Ready(p)) state.SkipWithError("factorisation failed");
  for (auto _ : state) {
    o.Reload(p);
    if (MatrixFactorSolveComplex(o.m, p.rhs.data(), o.x.data()) != 0)
      state.SkipWithError("refactorisation failed");
    benchmark::DoNotOptimize(o.x.data());
  }
  o.Destroy();
}

void OursSolve(benchmark::State& state, const Problem& p) {
  Ours o;
  if (!o.Ready(p)) state.SkipWithError("factorisation failed");
  for (auto _ : state) {
    o.Solve(p);
    benchmark::DoNotOptimize(o.x.data());
  }
  o.Destroy();
}

#ifdef ORVX_HAVE_KLU
// ---- KLU on the same stamps: compressed columns without ground, with a map
// from every stamp to its value slot (the engine's handles).

struct Klu {
  int n = 0;
  std::vector<int> ap, ai, slot;
  std::vector<double> ax, b;
  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  const OurOrder* given = nullptr;  // our pivot order instead of KLU's own

  void Build(const Problem& p) {
    n = p.n;
    std::vector<std::pair<std::pair<int, int>, int>> keys;  // ((col, row), stamp)
    for (size_t i = 0; i < p.stamps.size(); ++i) {
      const Stamp& s = p.stamps[i];
      if (s.row && s.col) keys.push_back({{s.col - 1, s.row - 1}, static_cast<int>(i)});
    }
    std::sort(keys.begin(), keys.end());
    ap.assign(n + 1, 0);
    ai.clear();
    slot.assign(p.stamps.size(), -1);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i == 0 || keys[i].first != keys[i - 1].first) {
        ai.push_back(keys[i].first.second);
        ++ap[keys[i].first.first + 1];
      }
      slot[keys[i].second] = static_cast<int>(ai.size()) - 1;
    }
    for (int c = 0; c < n; ++c) ap[c + 1] += ap[c];
    ax.assign((p.complex ? 2 : 1) * ai.size(), 0.0);
    klu_defaults(&common);
    if (given) common.btf = 0;  // one block, in exactly the order given
  }
  bool Analyze() {
    if (given) {
      std::vector<int> rows = given->rows, cols = given->cols;
      symbolic = klu_analyze_given(n, ap.data(), ai.data(), rows.data(), cols.data(), &common);
    } else {
      symbolic = klu_analyze(n, ap.data(), ai.data(), &common);
    }
    return symbolic != nullptr;
  }
  void Load(const Problem& p) {
    std::fill(ax.begin(), ax.end(), 0.0);
    for (size_t i = 0; i < p.stamps.size(); ++i) {
      if (slot[i] < 0) continue;
      if (p.complex) {
        ax[2 * slot[i]] += p.stamps[i].re;
        ax[2 * slot[i] + 1] += p.stamps[i].im;
      } else {
        ax[slot[i]] += p.stamps[i].re;
      }
    }
  }
  bool Ready(const Problem& p) {
    Build(p);
    Load(p);
    return Analyze() && Factor(p);
  }
  bool Factor(const Problem& p) {
    numeric = p.complex ? klu_z_factor(ap.data(), ai.data(), ax.data(), symbolic, &common)
                        : klu_factor(ap.data(), ai.data(), ax.data(), symbolic, &common);
    return numeric != nullptr;
  }
  bool Refactor(const Problem& p) {
    return p.complex ? klu_z_refactor(ap.data(), ai.data(), ax.data(), symbolic, numeric, &common)
                     : klu_refactor(ap.data(), ai.data(), ax.data(), symbolic, numeric, &common);
  }
  void Solve(const Problem& p) {
    // KLU solves in place on entries 0..n-1.
    if (p.complex) {
      b.assign(p.rhs.begin() + 2, p.rhs.end());
      klu_z_solve(symbolic, numeric, n, 1, b.data(), &common);
    } else {
      b.assign(p.rhs.begin() + 1, p.rhs.end());
      klu_solve(symbolic, numeric, n, 1, b.data(), &common);
    }
  }
  void Free(const Problem& p) {
    if (numeric) {
      if (p.complex)
        klu_z_free_numeric(&numeric, &common);
      else
        klu_free_numeric(&numeric, &common);
    }
    klu_free_symbolic(&symbolic, &common);
  }
};

// KLU in its own order, or in ours (worked out before any timer starts);
// false when ours could not be had.
bool UseOrder(benchmark::State& state, const Problem& p, bool ourOrder, Klu& k) {
  if (!ourOrder) return true;
  k.given = &OrderOf(p);
  if (k.given->ok) return true;
  state.SkipWithError("our ordering failed");
  return false;
}

// Input assembly: the compressed columns and the map from stamps to slots.
void KluBuild(benchmark::State& state, const Problem& p) {
  for (auto _ : state) {
    Klu k;
    k.Build(p);
    benchmark::DoNotOptimize(k.ai.data());
  }
}

// Analysis and first factorisation of assembled, loaded input.
void KluOrderIn(benchmark::State& state, const Problem& p, bool ourOrder) {
  Klu prototype;
  if (!UseOrder(state, p, ourOrder, prototype)) return;
  for (auto _ : state) {
    state.PauseTiming();
    Klu k = prototype;
    k.Build(p);
    k.Load(p);
    state.ResumeTiming();
    if (!k.Analyze() || !k.Factor(p)) state.SkipWithError("KLU factorisation failed");
    state.PauseTiming();
    k.Free(p);
    state.ResumeTiming();
  }
}

void KluRefactorIn(benchmark::State& state, const Problem& p, bool ourOrder) {
  Klu k;
  if (!UseOrder(state, p, ourOrder, k)) return;
  if (!k.Ready(p)) state.SkipWithError("KLU factorisation failed");
  for (auto _ : state) {
    k.Load(p);
    if (!k.Refactor(p)) state.SkipWithError("KLU refactorisation failed");
  }
  k.Free(p);
}

void KluSolveIn(benchmark::State& state, const Problem& p, bool ourOrder) {
  Klu k;
  if (!UseOrder(state, p, ourOrder, k)) return;
  if (!k.Ready(p)) state.SkipWithError("KLU factorisation failed");
  for (auto _ : state) {
    k.Solve(p);
    benchmark::DoNotOptimize(k.b.data());
  }
  k.Free(p);
}

void KluOrder(benchmark::State& state, const Problem& p) { KluOrderIn(state, p, false); }
void KluRefactor(benchmark::State& state, const Problem& p) { KluRefactorIn(state, p, false); }
void KluSolve(benchmark::State& state, const Problem& p) { KluSolveIn(state, p, false); }
void KluGivenOrder(benchmark::State& state, const Problem& p) { KluOrderIn(state, p, true); }
void KluGivenRefactor(benchmark::State& state, const Problem& p) { KluRefactorIn(state, p, true); }
void KluGivenSolve(benchmark::State& state, const Problem& p) { KluSolveIn(state, p, true); }

// KLU's factor entries (the diagonal once) and the bytes it holds once
// factored.
struct KluMemory {
  double entries = 0;
  double held = 0;
};

KluMemory KluMemoryOf(const Problem& p, bool ourOrder) {
  KluMemory out;
  Klu k;
  if (ourOrder) {
    k.given = &OrderOf(p);
    if (!k.given->ok) return out;
  }
  if (k.Ready(p)) {
    out.entries = static_cast<double>(k.numeric->lnz) + k.numeric->unz - p.n;
    out.held = static_cast<double>(k.common.memusage);
  }
  k.Free(p);
  return out;
}
#endif

// Collects the mean real time of every run for the closing ratio table;
// with repetitions (--benchmark_repetitions), the least of them, so that
// the interruptions of a shared machine drop out.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double time = run.GetAdjustedRealTime();
      const auto [at, added] = times.emplace(run.run_name.function_name, time);
      if (!added) at->second = std::min(at->second, time);
    }
  }
  std::map<std::string, double> times;
};

std::vector<Problem>& Problems() {
  static std::vector<Problem> problems = [] {
    std::vector<Problem> list;
    for (int n : {100, 1000, 10000, 100000}) list.push_back(WithRhs(Ladder(n), 1));
    for (int k : {10, 32, 100, 316}) list.push_back(WithRhs(Mesh(k, false), 2));
    list.push_back(Amplifier(120));
    for (int k : {10, 32, 100}) list.push_back(WithRhs(Mesh(k, true), 2));
    for (int n : {4001, 40001}) list.push_back(WithRhs(LadderAc(n), 3));
    for (int n : {10000, 40000, 80000}) list.push_back(CircuitLike(n));
    return list;
  }();
  return problems;
}

// A digest of everything the solver hands back or keeps for the next
// solve: the pivot order, the factors (by column, and the copy by rows)
// and the solution, after the ordering and after a refactorisation. Changes
// meant to keep every result bit for bit print the same digests before and
// after.
void PrintDigests() {
  for (const Problem& p : Problems()) {
    Ours o;
    Fingerprint d;
    if (!o.Ready(p)) {
      std::printf("%-22s ordering failed\n", p.name.c_str());
      o.Destroy();
      continue;
    }
    // A complex matrix also refactors and solves in one call, as the AC
    // sweep does.
    for (int pass = 0; pass < (p.complex ? 3 : 2); ++pass) {
      if (pass == 2) {
        o.Reload(p);
        std::fill(o.x.begin(), o.x.end(), 0.0);
        if (MatrixFactorSolveComplex(o.m, p.rhs.data(), o.x.data()) != 0)
          std::printf("%-22s factor-and-solve failed\n", p.name.c_str());
        d.Add(o.x.data(), o.x.size() * sizeof(double));
        continue;
      }
      if (pass == 1) {
        o.Reload(p);
        if (o.Factor(p) != 0) std::printf("%-22s refactorisation failed\n", p.name.c_str());
      }
      const SparseMatrix* m = o.m;
      const int n = m->size;
      const std::size_t width = p.complex ? 2 : 1;
      d.Add(m->intToExtRow + 1, n * sizeof(std::int32_t));
      d.Add(m->intToExtCol + 1, n * sizeof(std::int32_t));
      d.Add(m->colValues, width * m->colStart[n + 1] * sizeof(double));
      d.Add(m->rowValues, width * m->rowStart[n + 1] * sizeof(double));
      o.Solve(p);
      d.Add(o.x.data(), o.x.size() * sizeof(double));
    }
    std::printf("%-22s %016llx\n", p.name.c_str(), static_cast<unsigned long long>(d.hash));
    o.Destroy();
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--digest") {
      PrintDigests();
      return 0;
    }
  std::vector<std::string> names;
  for (const Problem& p : Problems()) {
    const bool large = p.n > 20000;
    // Every benchmark refers to the one copy of its matrix (a copy each
    // would hold the stamps of the large circuits a dozen times over).
    auto reg = [&](const std::string& name, void (*fn)(benchmark::State&, const Problem&)) {
      const Problem* problem = &p;
      auto* b = benchmark::RegisterBenchmark(name.c_str(),
                                             [fn, problem](benchmark::State& state) { fn(state, *problem); });
      b->Unit(benchmark::kMicrosecond);
      if (large) b->Iterations(name.find("/order") != std::string::npos ? 1 : 5);
    };
    names.push_back(p.name);
    reg("ours/" + p.name + "/build", OursBuild);
#ifdef ORVX_HAVE_KLU
    reg("klu/" + p.name + "/build", KluBuild);
#endif
    reg("ours/" + p.name + "/order", OursOrder);
    reg("ours/" + p.name + "/refactor", OursRefactor);
    reg("ours/" + p.name + "/solve", OursSolve);
    if (p.complex) reg("ours/" + p.name + "/factor-solve", OursFactorSolve);
#ifdef ORVX_HAVE_KLU
    reg("klu/" + p.name + "/order", KluOrder);
    reg("klu/" + p.name + "/refactor", KluRefactor);
    reg("klu/" + p.name + "/solve", KluSolve);
    reg("klu-our-order/" + p.name + "/order", KluGivenOrder);
    reg("klu-our-order/" + p.name + "/refactor", KluGivenRefactor);
    reg("klu-our-order/" + p.name + "/solve", KluGivenSolve);
#endif
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef ORVX_HAVE_KLU
  // Times in microseconds: ours, KLU in its own order, KLU in ours, and our
  // time over each of KLU's.
  auto time = [&reporter](const std::string& solver, const std::string& name, const char* kind) {
    const auto found = reporter.times.find(solver + "/" + name + "/" + kind);
    return found == reporter.times.end() ? -1.0 : found->second;
  };
  std::printf("\n%-22s %-9s %12s %12s %12s %8s %8s\n", "matrix", "phase", "ours", "klu", "klu-our-ord",
              "/klu", "/klu-our");
  for (const std::string& name : names)
    for (const char* kind : {"build", "order", "refactor", "solve"}) {
      const double ours = time("ours", name, kind);
      const double klu = time("klu", name, kind);
      const double given = time("klu-our-order", name, kind);
      if (ours < 0 && klu < 0) continue;
      std::printf("%-22s %-9s %12.1f %12.1f %12.1f", name.c_str(), kind, ours, klu, given);
      for (double theirs : {klu, given})
        if (ours > 0 && theirs > 0)
          std::printf(" %8.2f", ours / theirs);
        else
          std::printf(" %8s", "-");
      std::printf("\n");
    }
  // Memory of the matrices whose orderings ran: factor entries and bytes
  // held per entry (ours after the ordering and after a refactorisation).
  std::printf("\n%-22s %11s %9s %9s %11s %9s %11s %9s\n", "matrix", "entries", "B/e ord", "B/e ref",
              "klu entries", "klu B/e", "klu-our ent", "B/e");
  for (const Problem& p : Problems()) {
    if (time("ours", p.name, "order") < 0) continue;
    const OurOrder& o = OrderOf(p);
    if (!o.ok) continue;
    const KluMemory own = KluMemoryOf(p, false);
    const KluMemory given = KluMemoryOf(p, true);
    auto perEntry = [](double bytes, double entries) { return entries > 0 ? bytes / entries : 0.0; };
    std::printf("%-22s %11.0f %9.1f %9.1f %11.0f %9.1f %11.0f %9.1f\n", p.name.c_str(), o.entries,
                perEntry(o.heldAfterOrder, o.entries), perEntry(o.heldAfterRefactor, o.entries), own.entries,
                perEntry(own.held, own.entries), given.entries, perEntry(given.held, given.entries));
  }
#endif
  benchmark::Shutdown();
  return 0;
}
