// The pivot order, the fill-ins and every bit of the factors and solutions of
// a set of generated matrices, locked as fingerprints. Work on the speed of
// the ordering must leave all of them exactly as they are: the pivot rules
// decide which order a circuit gets, and a changed order changes results.
#include <gtest/gtest.h>

#include <algorithm>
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

// Unsymmetric matrices with values over six decades and some diagonals
// missing, so that every search (and off-diagonal pivots) takes part.
// With a full transversal they are structurally regular.
Problem Unsymmetric(int n, std::uint64_t seed, bool complex, bool transversal = true) {
  Problem p;
  p.name = "unsymmetric " + std::to_string(n) + "/" + std::to_string(seed);
  p.n = n;
  p.complex = complex;
  Random rng(seed);
  auto value = [&rng] {
    const double magnitude = std::pow(10.0, 6 * rng.Next() - 3);
    return rng.Next() < 0.5 ? -magnitude : magnitude;
  };
  std::vector<int> perm(n);
  for (int i = 0; i < n; ++i) perm[i] = i + 1;
  for (int i = n - 1; i > 0; --i) std::swap(perm[i], perm[rng.Index(i + 1)]);
  for (int i = 1; i <= n; ++i) {
    if (transversal) p.stamps.push_back({i, perm[i - 1], value(), complex ? value() : 0});
    if (rng.Next() < 0.8) p.stamps.push_back({i, i, value(), complex ? value() : 0});
    const int others = 1 + rng.Index(4);
    for (int j = 0; j < others; ++j) {
      const int col = 1 + rng.Index(n);
      p.stamps.push_back({i, col, value(), complex ? value() : 0});
    }
  }
  return p;
}

// A nodal circuit with sources (unit twins for the preorder) and
// transconductances, as a transistor-level netlist gives.
Problem Circuit(int nodes, std::uint64_t seed) {
  Problem p;
  p.name = "circuit " + std::to_string(nodes) + "/" + std::to_string(seed);
  Random rng(seed);
  const int sources = 1 + nodes / 20;
  p.n = nodes + sources;
  for (int i = 1; i <= nodes; ++i) {
    Conductance(p, i, 1 + rng.Index(nodes), 1e-4 + rng.Next() * 1e-3);
    Conductance(p, i, 0, 1e-12);
    if (rng.Next() < 0.5) {
      const int g = 1 + rng.Index(nodes);
      const int s = rng.Index(nodes + 1);
      const double gm = 1e-3 * (1 + rng.Next());
      p.stamps.push_back({i, g, gm, 0});
      p.stamps.push_back({i, s, -gm, 0});
      p.stamps.push_back({s, g, -gm, 0});
      p.stamps.push_back({s, s, gm, 0});
    }
  }
  for (int k = 1; k <= sources; ++k)
    VoltageSource(p, 1 + (k - 1) * (nodes / sources) + rng.Index(nodes / sources), nodes + k);
  return p;
}

struct Fingerprint {
  std::uint64_t hash = 1469598103934665603ull;
  void Add(const void* data, std::size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  }
  void Add(std::int64_t v) { Add(&v, sizeof v); }
  void Add(double v) { Add(&v, sizeof v); }
};

struct Outcome {
  int code = 0;
  int fillins = 0;
  std::uint64_t order = 0;     // pivot order (both permutations)
  std::uint64_t factors = 0;   // every stored value, by column
  std::uint64_t solution = 0;  // solutions after the ordering and after a refactorisation
};

// largeLines: above it the ordering takes the matrix as large (0: the
// ordering's own bound).
Outcome Fingerprints(const Problem& p, int largeLines = 0) {
  Outcome out;
  MatrixContext context;
  context.equationCount = p.n;
  SparseMatrix* m = SparseMatrix::Create(&context, 0, p.complex, &out.code);
  m->largeLines = largeLines;
  std::vector<SparseElement*> handles;
  for (const Stamp& s : p.stamps) {
    SparseElement* e = m->GetElement(s.row, s.col);
    handles.push_back(e);
    e->re += s.re;
    e->im += s.im;
  }
  m->Preorder();
  EXPECT_EQ(m->size, p.n) << p.name;
  const int width = p.complex ? 2 * (p.n + 1) : p.n + 1;
  std::vector<double> rhs(width), x(width);
  for (int i = 0; i < width; ++i) rhs[i] = (i % 5) - 2.0 + 0.001 * i;
  rhs[0] = 0;
  if (p.complex) rhs[1] = 0;

  Fingerprint solution;
  out.code = m->Factor();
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
  if (out.code == 0) {
    m->Solve(rhs.data(), x.data());
    for (double v : x) solution.Add(v);
    // New values in the stored order.
    m->Clear();
    for (std::size_t i = 0; i < handles.size(); ++i) {
      const double scale = 1 + static_cast<double>(i % 7) * 0.125;
      handles[i]->re += p.stamps[i].re * scale;
      handles[i]->im += p.stamps[i].im * scale;
    }
    solution.Add(std::int64_t{m->Factor()});
    m->Solve(rhs.data(), x.data());
    for (double v : x) solution.Add(v);
  }
  out.solution = solution.hash;
  SparseMatrix::Destroy(m);
  return out;
}

struct Locked {
  Problem problem;
  Outcome expected;
};

std::vector<Locked> LockedCases() {
  return {
      {Mesh(12, false), {0, 1216, 0x02f2333f669ef023ull, 0xb8c3b47585654c88ull, 0x1c2f706d3aa5e741ull}},
      {Mesh(30, false), {0, 16446, 0xb2dc0b5eae8b0f3bull, 0xaa1e21cd992b1bd3ull, 0xb1da1f8109bee8b6ull}},
      {Mesh(16, true), {0, 2738, 0xc85c0ed51a11616full, 0x36400ea520e12d70ull, 0x93a34070d5997379ull}},
      {Ladder(400), {0, 0, 0xdc6427912697df83ull, 0x774101d042278168ull, 0x5ccc0bd4cb8b694full}},
      {Unsymmetric(60, 1, false, false),
       {0, 459, 0xe22ad055ba84c1c3ull, 0xc3fdff43863450e1ull, 0x119c0a270e422c52ull}},
      {Unsymmetric(40, 7, false, false),
       {0, 127, 0x7b0c77fe7fb4f143ull, 0xa2f1fa3effbac917ull, 0xdf50c370016781e8ull}},
      {Unsymmetric(40, 8, false, false),
       {0, 124, 0x0bce23c3d37b24c3ull, 0x69195e19481c1af8ull, 0x7da54bf4e9311a58ull}},
      {Unsymmetric(40, 9, true, false),
       {0, 156, 0xa1aafa62cc0520c3ull, 0xfd7e2afd0df79cdfull, 0x061fd920df0c0c95ull}},
      {Unsymmetric(60, 1, false),
       {0, 777, 0x9cebc65bf6165403ull, 0x9d47e41676d8e130ull, 0xe57f908410073f63ull}},
      {Unsymmetric(300, 2, false),
       {0, 16583, 0x774cffd9d69528d3ull, 0xc87a5de6d152ff79ull, 0xa6145c7365476b8dull}},
      {Unsymmetric(300, 3, false),
       {0, 18589, 0x424ec4ff38f82043ull, 0xda576543c6857b81ull, 0x719390bfeaa9f6d8ull}},
      {Unsymmetric(120, 4, true),
       {0, 2415, 0x7e7663e45973f0c3ull, 0x0f7d709075159908ull, 0xfc10d3dfafec3477ull}},
      {Circuit(200, 5), {0, 1942, 0x3a51cdb516685683ull, 0x24eaa50b1b2ad2d9ull, 0xd60540f467a88c58ull}},
      {Circuit(600, 6), {0, 12686, 0x2d1eb24549a31483ull, 0xa8caa3a8a3ddff78ull, 0x6b9470adea3d732full}},
  };
}

}  // namespace

TEST(SparseOrderingLock, OrderFillinsAndNumbersStayExactlyTheSame) {
  const std::vector<Locked> cases = LockedCases();
  for (const Locked& c : cases) {
    const Outcome got = Fingerprints(c.problem);
    EXPECT_EQ(got.code, c.expected.code) << c.problem.name;
    EXPECT_EQ(got.fillins, c.expected.fillins) << c.problem.name;
    EXPECT_EQ(got.order, c.expected.order) << c.problem.name;
    EXPECT_EQ(got.factors, c.expected.factors) << c.problem.name;
    EXPECT_EQ(got.solution, c.expected.solution) << c.problem.name;
  }
}

// A matrix of more lines than its bound for a large one is ordered keeping
// less: a few slots of what is known of its candidates, shared by their
// positions, and lines that start with less room for fill-ins. Every one
// of the locked matrices, taken so, keeps its order, fill-ins and numbers;
// so does a circuit with a supply rail whose column takes a key index.
TEST(SparseOrderingLock, AMatrixOrderedAsALargeOneGetsTheSameNumbers) {
  for (const Locked& c : LockedCases()) {
    for (const int largeLines : {1, 8}) {
      const Outcome got = Fingerprints(c.problem, largeLines);
      EXPECT_EQ(got.code, c.expected.code) << c.problem.name << " " << largeLines;
      EXPECT_EQ(got.fillins, c.expected.fillins) << c.problem.name << " " << largeLines;
      EXPECT_EQ(got.order, c.expected.order) << c.problem.name << " " << largeLines;
      EXPECT_EQ(got.factors, c.expected.factors) << c.problem.name << " " << largeLines;
      EXPECT_EQ(got.solution, c.expected.solution) << c.problem.name << " " << largeLines;
    }
  }
  Problem railed = Circuit(3000, 11);
  railed.name += " with a rail";
  const int rail = 1500;
  for (int i = 1; i <= 3000; i += 2)
    if (i != rail) Conductance(railed, i, rail, 1e-2);
  const Outcome kept = Fingerprints(railed);
  ASSERT_EQ(kept.code, 0);
  const Outcome large = Fingerprints(railed, 8);
  EXPECT_EQ(large.fillins, kept.fillins);
  EXPECT_EQ(large.order, kept.order);
  EXPECT_EQ(large.factors, kept.factors);
  EXPECT_EQ(large.solution, kept.solution);
}
