// The quick diagonal search keeps the stops of one step for the next (what it
// read of each candidate, and where every product was above its bound), and
// scans only where products changed since; where its stops lie side by side
// it scans, and keeps the run of ties it ended in, reading again only the
// ties that changed. On matrices large enough for that, the pivots, the
// fill-ins and every factor must be those of a search that scans at every
// step: fingerprints taken from such a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/sparse/sparse_matrix.h"
#include "core/sparse/test_matrices.h"

using namespace orvx;
using namespace orvx::test_matrices;

namespace {

// Platform-independent uniform numbers in [0, 1).
struct Random {
  explicit Random(std::uint64_t seed) : engine(seed) {}
  double Next() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
  int Index(int n) { return static_cast<int>(engine() % static_cast<std::uint64_t>(n)); }
  std::mt19937_64 engine;
};

// Gates of two transistor pairs tied to one supply rail, in cells that take
// their inputs from the gates before: the rail's row and column hold an entry
// for every node, so the candidates with the least product lie scattered
// over the whole matrix, and every elimination changes a few of them.
Problem RailCircuit(int unknowns, std::uint64_t seed) {
  Problem p;
  p.name = "rail circuit " + std::to_string(unknowns);
  p.n = unknowns;
  Random rng(seed);
  const int rail = 1;
  const int cell = 16;
  auto input = [&](int out) {
    const int first = 2 + (out - 2) / cell * cell;
    if (out > first && rng.Next() < 0.75) return std::max(first, out - 1 - rng.Index(2));
    const int from = first - rng.Index(2) * cell - 1;
    return from >= 2 ? from : rail;
  };
  auto transistor = [&](int drain, int gate, int source) {
    const double gm = 1e-5 + rng.Next() * 1e-3;
    Conductance(p, drain, source, 1e-5 + rng.Next() * 1e-3);
    p.stamps.push_back({drain, gate, gm, 0});
    p.stamps.push_back({drain, source, -gm, 0});
    p.stamps.push_back({source, gate, -gm, 0});
    p.stamps.push_back({source, source, gm, 0});
    Conductance(p, gate, source, 1e-6);
    Conductance(p, gate, drain, 1e-7);
  };
  for (int out = 2; out <= unknowns; ++out) {
    const int a = input(out);
    const int b = input(out);
    transistor(out, a, rail);
    transistor(out, b, rail);
    transistor(out, a, 0);
    transistor(out, b, 0);
  }
  for (int i = 2; i <= unknowns; ++i) Conductance(p, i, 0, 1e-12);
  Conductance(p, rail, 0, 1e3);
  return p;
}

// Unsymmetric rows of a few entries with values over six decades and some
// diagonals missing: heavy fill, so that many products change at a step.
Problem Unsymmetric(int n, std::uint64_t seed) {
  Problem p;
  p.name = "unsymmetric " + std::to_string(n);
  p.n = n;
  Random rng(seed);
  auto value = [&rng] {
    const double magnitude = std::pow(10.0, 6 * rng.Next() - 3);
    return rng.Next() < 0.5 ? -magnitude : magnitude;
  };
  std::vector<int> perm(n);
  for (int i = 0; i < n; ++i) perm[i] = i + 1;
  for (int i = n - 1; i > 0; --i) std::swap(perm[i], perm[rng.Index(i + 1)]);
  for (int i = 1; i <= n; ++i) {
    p.stamps.push_back({i, perm[i - 1], value(), 0});
    if (rng.Next() < 0.9) p.stamps.push_back({i, i, value(), 0});
    const int others = 1 + rng.Index(3);
    for (int j = 0; j < others; ++j) p.stamps.push_back({i, 1 + rng.Index(n), value(), 0});
  }
  return p;
}

// A ladder driven at its start, with values over three decades and, here and
// there, a source of its own at a node (a branch without a diagonal, or with
// an empty one) or a resistor to a node further along. Ordered with its
// twins left as they are, each search meets the step's own candidate and
// then a run of ties side by side, which changes by a position or two at a
// step, and now and then the shape of that run breaks.
Problem RoughLadder(int unknowns, std::uint64_t seed, bool complex) {
  Problem p;
  p.name = std::string(complex ? "rough ac ladder " : "rough ladder ") + std::to_string(unknowns);
  p.n = unknowns;
  p.complex = complex;
  Random rng(seed);
  auto value = [&rng] { return std::pow(10.0, 3 * rng.Next() - 4); };
  const int sources = 1 + unknowns / 300;
  const int nodes = unknowns - sources;
  for (int i = 1; i < nodes; ++i) {
    Conductance(p, i, i + 1, value(), complex ? value() : 0);
    if (i + 2 < nodes && rng.Next() < 0.004)
      Conductance(p, i, i + 2 + rng.Index(std::min(40, nodes - i - 2)), value());
  }
  for (int i = 1; i <= nodes; ++i) Conductance(p, i, 0, value(), complex ? value() : 0);
  for (int k = 0; k < sources; ++k) {
    const int branch = nodes + 1 + k;
    VoltageSource(p, k == 0 ? 1 : 1 + rng.Index(nodes), branch);
    if (rng.Next() < 0.4) p.stamps.push_back({branch, branch, 0, 0});
  }
  return p;
}

struct Outcome {
  int code = 0;
  int fillins = 0;
  std::uint64_t order = 0;    // both permutations
  std::uint64_t factors = 0;  // every stored value, by column
  // Invalid, division and overflow flags the ordering raised: the engine
  // takes any of them for a math error of the run and gives up the method.
  int flags = 0;
};

// twinsFirst: the twin pairs are found (and swapped) with the values loaded;
// else, as the engine does it, before any value is.
Outcome Order(const Problem& p, bool twinsFirst = true) {
  Outcome out;
  MatrixContext context;
  context.equationCount = p.n;
  SparseMatrix* m = SparseMatrix::Create(&context, 0, p.complex, &out.code);
  std::vector<SparseElement*> handles;
  for (const Stamp& s : p.stamps) handles.push_back(m->GetElement(s.row, s.col));
  if (!twinsFirst) m->Preorder();
  for (std::size_t i = 0; i < p.stamps.size(); ++i) {
    handles[i]->re += p.stamps[i].re;
    handles[i]->im += p.stamps[i].im;
  }
  if (twinsFirst) m->Preorder();
  std::feclearexcept(FE_ALL_EXCEPT);
  out.code = m->Factor();
  out.flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  out.fillins = m->fillinCount;
  Fingerprint order;
  for (int i = 1; i <= m->size; ++i) {
    order.Add(std::int64_t{m->intToExtRow[i]});
    order.Add(std::int64_t{m->intToExtCol[i]});
  }
  out.order = order.hash;
  Fingerprint factors;
  for (int c = 1; c <= m->size; ++c)
    for (const SparseElement* e = m->firstInCol[c]; e; e = e->nextInCol) {
      factors.Add(std::int64_t{e->row});
      factors.Add(e->re);
      factors.Add(e->im);
    }
  out.factors = factors.hash;
  SparseMatrix::Destroy(m);
  return out;
}

}  // namespace

// The rail circuits search with the memo at most steps and the meshes at many
// (their stops spread and gather as the front grows); the ladder's stops lie
// side by side, and it scans without the memo after its first step (with its
// twins found before its values are loaded, as the engine does it, each
// search ends in a run of ties that the next one takes again; the rough
// ladders' runs change more, and break now and then; a matrix of fewer than
// 1,024 unknowns keeps the tie run alone); the unsymmetric matrix
// fills heavily, so that many products change at a step, and some of its
// quick searches find no candidate that passes the thresholds.
TEST(SparsePivotSearch, RecalledStopsChooseThePivotsOfAFullScan) {
  struct Case {
    Problem problem;
    Outcome expected;
    bool twinsFirst = true;
  };
  const std::vector<Case> cases = {
      {RailCircuit(3000, 11), {0, 4946, 0x31c1fe10e3f8c003ull, 0x2b76f8c9dba32da2ull}},
      {RailCircuit(1100, 12), {0, 1950, 0x4eb6619003a6144bull, 0x9097104c00ff8bd8ull}},
      {Mesh(40, false), {0, 35602, 0x881197fd61e011afull, 0xe789397a1ec30caeull}},
      {Mesh(34, true), {0, 21272, 0x0f24d5a6cc9b9233ull, 0x8eb0348592eeee25ull}},
      {Ladder(3000), {0, 0, 0xf1ee16fe0b84f843ull, 0x07bb4357e9776f10ull}},
      {Unsymmetric(1100, 13), {0, 161249, 0xde6575e5352617cbull, 0x2287321e012b52b8ull}},
      {Ladder(3000), {0, 5917, 0x67b3196cc4552873ull, 0x2b9c5a0bc27cb602ull}, false},
      {RoughLadder(3000, 21, false), {0, 5895, 0x06583d7b15fde153ull, 0xd5a84a9e665cbbacull}, false},
      {RoughLadder(2000, 22, true), {0, 3906, 0x421b49e2717f71f3ull, 0x66da50b2edd81c79ull}, false},
      {Ladder(1000), {0, 1917, 0x99a386120fbc6983ull, 0xecef6a0389b4d98aull}, false},
      {RoughLadder(900, 23, false), {0, 1735, 0x2a3fce0b1e95df1bull, 0xf9956cf11ca813f8ull}, false},
      {RoughLadder(700, 24, true), {0, 1367, 0x8e9e3aac7e029713ull, 0x442b56bf5949f339ull}, false},
  };
  for (const Case& c : cases) {
    const Outcome got = Order(c.problem, c.twinsFirst);
    EXPECT_EQ(got.code, c.expected.code) << c.problem.name;
    EXPECT_EQ(got.flags, 0) << c.problem.name;
    EXPECT_EQ(got.fillins, c.expected.fillins) << c.problem.name;
    EXPECT_EQ(got.order, c.expected.order) << c.problem.name;
    EXPECT_EQ(got.factors, c.expected.factors) << c.problem.name;
  }
}
