#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/sparse/sparse_matrix.h"
#include "core/sparse/test_matrices.h"

using namespace orvx;
namespace shapes = orvx::test_matrices;

namespace {

// A matrix loaded from a problem's stamps through the handles an engine
// keeps (ground's stamps go to a sink of the caller's own).
struct Loaded {
  explicit Loaded(const shapes::Problem& p) : problem(p) {
    MatrixCreate(&context, &m);
    for (const shapes::Stamp& s : p.stamps) {
      SparseElement* e = m->GetElement(s.row, s.col);
      handles.push_back(s.row == 0 || s.col == 0 ? sink : &e->re);
    }
    m->Preorder();
  }
  ~Loaded() { MatrixDestroy(m); }
  // One load: every stamp's value scaled by a factor of its own for the round.
  void Load(int round) {
    m->Clear();
    for (std::size_t i = 0; i < handles.size(); ++i)
      *handles[i] += problem.stamps[i].re * (1 + 0.125 * static_cast<double>((i * 7 + round) % 5));
  }
  // Factors (the first time orders) and solves; the solution's bits.
  std::vector<double> FactorAndSolve(int round) {
    Load(round);
    EXPECT_EQ(MatrixFactor(&context, m, 0), 0);
    std::vector<double> rhs(static_cast<std::size_t>(problem.n) + 1, 0.0), x(rhs.size(), 0.0);
    for (std::size_t i = 1; i < rhs.size(); ++i) rhs[i] = 1.0 / static_cast<double>(i + round);
    MatrixSolve(m, rhs.data(), x.data());
    return x;
  }
  shapes::Problem problem;
  MatrixContext context;
  SparseMatrix* m = nullptr;
  double sink[2] = {};
  std::vector<double*> handles;
};

// An unsymmetric system: a dominant diagonal and scattered entries on both
// sides, so that the ordering exchanges rows and fills in.
shapes::Problem Scattered(int n) {
  shapes::Problem p;
  p.n = n;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> index(1, n);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int i = 1; i <= n; ++i) p.stamps.push_back({i, i, 4 + value(random), 0});
  for (int k = 0; k < 4 * n; ++k) p.stamps.push_back({index(random), index(random), value(random), 0});
  for (int i = 1; i <= n; i += 5) p.stamps.push_back({i, 0, 1, 0});
  return p;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

// A matrix packed after its ordering and made again refactors and solves
// bit for bit as the same matrix kept whole, round after round, with the
// same structure and fill-ins; the caller's handles follow the records.
TEST(SparsePack, UnpackedMatrixRefactorsAndSolvesAsTheKeptOne) {
  for (const shapes::Problem& p : {shapes::Mesh(14, false), shapes::Ladder(300), Scattered(120)}) {
    SCOPED_TRACE(p.name.empty() ? "scattered" : p.name);
    Loaded kept(p), packed(p);
    ASSERT_TRUE(SameBits(kept.FactorAndSolve(0), packed.FactorAndSolve(0)));
    ASSERT_GT(packed.m->fillinCount, 0);
    const std::int64_t records = packed.m->RecordCount();
    SparsePacked* record = SparseMatrix::Pack(packed.m, packed.handles.data(), packed.handles.size());
    ASSERT_NE(record, nullptr);
    MatrixDestroy(packed.m);
    int code = -1;
    packed.m = SparseMatrix::Unpack(record, packed.handles.data(), packed.handles.size(), &code);
    SparseMatrix::FreePacked(record);
    ASSERT_NE(packed.m, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(packed.m->RecordCount(), records);
    EXPECT_EQ(packed.m->fillinCount, kept.m->fillinCount);
    for (std::size_t i = 0; i < p.stamps.size(); ++i)
      if (p.stamps[i].row == 0 || p.stamps[i].col == 0) {
        EXPECT_EQ(packed.handles[i], packed.sink);
      }
    for (int round = 1; round <= 4; ++round) {
      SCOPED_TRACE(round);
      EXPECT_TRUE(SameBits(kept.FactorAndSolve(round), packed.FactorAndSolve(round)));
      const std::int32_t n = kept.m->size;
      ASSERT_EQ(packed.m->size, n);
      const std::int32_t entries = kept.m->colStart[n + 1];
      ASSERT_EQ(packed.m->colStart[n + 1], entries);
      EXPECT_EQ(std::memcmp(kept.m->colRows, packed.m->colRows, entries * sizeof(std::int32_t)), 0);
      EXPECT_EQ(std::memcmp(kept.m->colDiag + 1, packed.m->colDiag + 1, n * sizeof(std::int32_t)), 0);
      EXPECT_EQ(std::memcmp(kept.m->valueSlot, packed.m->valueSlot, entries * sizeof(std::int32_t)), 0);
      EXPECT_EQ(std::memcmp(kept.m->colValues, packed.m->colValues, entries * sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(kept.m->doRealDirect, packed.m->doRealDirect, n + 1), 0);
    }
    // A set-up pass asks for its handles again and finds the same records.
    for (std::size_t i = 0; i < p.stamps.size(); ++i)
      if (p.stamps[i].row != 0 && p.stamps[i].col != 0) {
        EXPECT_EQ(&packed.m->GetElement(p.stamps[i].row, p.stamps[i].col)->re, packed.handles[i]);
      }
    // The diagonal Gmin step reads the records and adds to the diagonal.
    kept.Load(5);
    packed.Load(5);
    kept.context.diagonalGmin = packed.context.diagonalGmin = 1;
    ASSERT_EQ(MatrixFactor(&kept.context, kept.m, 1e-3), 0);
    ASSERT_EQ(MatrixFactor(&packed.context, packed.m, 1e-3), 0);
    const std::int32_t entries = kept.m->colStart[kept.m->size + 1];
    EXPECT_EQ(std::memcmp(kept.m->colValues, packed.m->colValues, entries * sizeof(double)), 0);
  }
}

// Only an ordered matrix packs; one that is not stays as it was.
TEST(SparsePack, MatrixNotOrderedIsNotPacked) {
  Loaded fresh(shapes::Ladder(20));
  EXPECT_EQ(SparseMatrix::Pack(fresh.m, fresh.handles.data(), fresh.handles.size()), nullptr);
  EXPECT_EQ(SparseMatrix::Pack(nullptr, nullptr, 0), nullptr);
  Loaded reference(shapes::Ladder(20));
  EXPECT_TRUE(SameBits(fresh.FactorAndSolve(0), reference.FactorAndSolve(0)));
  // The record knows its handles: another list is refused.
  SparsePacked* record = SparseMatrix::Pack(fresh.m, fresh.handles.data(), fresh.handles.size());
  ASSERT_NE(record, nullptr);
  int code = 0;
  EXPECT_EQ(SparseMatrix::Unpack(record, fresh.handles.data(), fresh.handles.size() - 1, &code), nullptr);
  EXPECT_EQ(code, kSparseBadSize);
  SparseMatrix::FreePacked(record);
}
