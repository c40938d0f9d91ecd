#include "core/sparse/sparse_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <complex>
#include <map>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "core/dense/dense_matrix.h"
#include "core/errors/fp_guard.h"
#include "core/mem/mem.h"
#include "core/sparse/sparse_lines.h"

using namespace orvx;

namespace {

struct Stamp {
  int row;
  int col;
  double re;
  double im = 0;
};

// Owns a matrix for one test.
struct Matrix {
  explicit Matrix(MatrixContext context = {}, int size = 0, bool complex = false) : context(context) {
    m = SparseMatrix::Create(&this->context, size, complex, &code);
  }
  ~Matrix() { SparseMatrix::Destroy(m); }
  SparseMatrix* operator->() const { return m; }

  // Structure pass: asks for every position and adds the values; keeps the
  // handles in stamp order, as the engine does.
  void Load(const std::vector<Stamp>& stamps) {
    handles.clear();
    for (const Stamp& s : stamps) {
      SparseElement* e = m->GetElement(s.row, s.col);
      ASSERT_NE(e, nullptr);
      handles.push_back(e);
      e->re += s.re;
      e->im += s.im;
    }
  }
  // Every later load: clear, then add through the same handles.
  void Reload(const std::vector<Stamp>& stamps) {
    m->Clear();
    for (size_t i = 0; i < stamps.size(); ++i) {
      handles[i]->re += stamps[i].re;
      handles[i]->im += stamps[i].im;
    }
  }
  std::vector<double> Solve(const std::vector<double>& rhs) {
    std::vector<double> x(rhs.size(), 0.0);
    m->Solve(rhs.data(), x.data());
    return x;
  }

  MatrixContext context;
  int code = -1;
  SparseMatrix* m = nullptr;
  std::vector<SparseElement*> handles;
};

// A kRandomSide x kRandomSide structure: the diagonal, about 6 % of the
// other positions, and those `also` names.
constexpr int kRandomSide = 40;
template <class Also>
std::vector<std::pair<int, int>> RandomPositions(std::mt19937& rng, Also also) {
  std::vector<std::pair<int, int>> positions;
  for (int i = 1; i <= kRandomSide; ++i)
    for (int j = 1; j <= kRandomSide; ++j)
      if (i == j || rng() % 100 < 6 || also(i, j)) positions.push_back({i, j});
  return positions;
}

// A complex ladder of n nodes, its susceptances times `scale` (as the
// frequency of a sweep grows them).
std::vector<Stamp> ComplexLadder(int n, double scale) {
  std::vector<Stamp> stamps;
  for (int i = 1; i <= n; ++i) {
    const double g = 0.1 * (1 + i % 7), b = 1e-3 * (1 + i % 5) * scale;
    stamps.push_back({i, i, i < n ? 2 * g : g, b});
    if (i < n) {
      stamps.push_back({i, i + 1, -g, 0});
      stamps.push_back({i + 1, i, -g, 0});
    }
  }
  return stamps;
}

// Voltage source of 10 V on node 1, 1 kOhm from 1 to 2 and from 2 to ground;
// unknowns v1, v2 and the source current (external index 3).
std::vector<Stamp> DividerStamps() {
  const double g = 1e-3;
  return {{1, 1, g},  {1, 2, -g}, {2, 1, -g}, {2, 2, g}, {2, 2, g},
          {2, 0, -g}, {0, 2, -g}, {0, 0, g},  {1, 3, 1}, {3, 1, 1}};
}

int CountElements(const SparseMatrix* m) {
  int count = 0;
  for (int c = 1; c <= m->size; ++c)
    for (const SparseElement* e = m->firstInCol[c]; e; e = e->nextInCol) ++count;
  return count;
}

// Dense reference solve with partial pivoting (the dense toolkit).
std::vector<double> DenseSolve(const std::vector<std::vector<double>>& a, const std::vector<double>& b) {
  const int n = static_cast<int>(b.size());
  DenseMatrix lu = dmatrix_create(n, n, 0);
  DenseMatrix p = dmatrix_create(n, 1, 0);
  DenseMatrix rhs = dmatrix_create(n, 1, 0);
  DenseMatrix x = dmatrix_create(n, 1, 0);
  for (int i = 0; i < n; ++i) {
    rhs[i][0] = b[i];
    for (int j = 0; j < n; ++j) lu[i][j] = a[i][j];
  }
  std::vector<double> result;
  if (dmatrix_lu_decompose(lu, p) >= 0) {
    dmatrix_lu_solve(lu, rhs, x, p, 0);
    for (int i = 0; i < n; ++i) result.push_back(x[i][0]);
  }
  dmatrix_free(&lu);
  dmatrix_free(&p);
  dmatrix_free(&rhs);
  dmatrix_free(&x);
  return result;
}

double RelativeDifference(const std::vector<double>& x, const std::vector<double>& reference) {
  double diff = 0;
  double scale = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    diff = std::max(diff, std::fabs(x[i] - reference[i]));
    scale = std::max(scale, std::fabs(reference[i]));
  }
  return diff / scale;
}

}  // namespace

TEST(SparseMatrix, DividerSolvesAndRefactorsInStoredOrder) {
  // As the engine does it: a complex-capable matrix, factored in real mode.
  Matrix a;
  SparseMatrix::Destroy(a.m);
  ASSERT_EQ(MatrixCreate(&a.context, &a.m), 0);
  EXPECT_EQ(a->complex, 1);
  a.Load(DividerStamps());
  ASSERT_EQ(MatrixPreorder(a.m), 0);
  // The branch column 3 has no diagonal; its unit twin in column 1 fills it.
  EXPECT_EQ(a->intToExtCol[1], 3);
  EXPECT_EQ(a->intToExtCol[3], 1);
  EXPECT_EQ(a->extToIntCol[3], 1);
  ASSERT_NE(a->diag[1], nullptr);
  ASSERT_NE(a->diag[3], nullptr);

  MatrixContext context;
  ASSERT_EQ(MatrixFactor(&context, a.m, 0), 0);
  std::vector<double> x = a.Solve({0, 0, 0, 10});
  EXPECT_NEAR(x[1], 10, 1e-12);
  EXPECT_NEAR(x[2], 5, 1e-12);
  EXPECT_NEAR(x[3], -0.005, 1e-15);
  EXPECT_EQ(x[0], 0);  // entry 0 is never written

  const int fillins = a->fillinCount;
  a.Reload(DividerStamps());
  ASSERT_EQ(MatrixFactor(&context, a.m, 0), 0);
  EXPECT_EQ(a->needsOrdering, 0);
  EXPECT_EQ(a->fillinCount, fillins);
  x = a.Solve({0, 0, 0, 20});
  EXPECT_NEAR(x[1], 20, 1e-12);
  EXPECT_NEAR(x[2], 10, 1e-12);
  EXPECT_NEAR(x[3], -0.01, 1e-15);
}

// Random sparse diagonally dominant systems, real and complex, named by
// shuffled external indices with ground stamps mixed in; each is ordered,
// then loaded again with new values and refactored in the stored order.
TEST(SparseMatrix, RandomSystemsMatchDenseLu) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int complexMode = 0; complexMode <= 1; ++complexMode) {
    for (int trial = 0; trial < 200; ++trial) {
      const int n = 1 + static_cast<int>(rng() % 60);
      std::vector<int> names(n);
      std::iota(names.begin(), names.end(), 1);
      std::shuffle(names.begin(), names.end(), rng);
      const double density = 0.02 + 0.2 * (rng() % 100) / 100.0;
      std::vector<std::pair<int, int>> positions;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (i == j || (rng() % 1000) < density * 1000) positions.push_back({i, j});
      std::shuffle(positions.begin(), positions.end(), rng);

      Matrix a({}, 0, complexMode);
      for (int load = 0; load < 2; ++load) {
        std::vector<std::vector<std::complex<double>>> dense(n, std::vector<std::complex<double>>(n));
        std::vector<Stamp> stamps;
        for (auto [i, j] : positions) {
          if (i == j) continue;
          const std::complex<double> v(value(rng), complexMode ? value(rng) : 0.0);
          dense[i][j] = v;
          stamps.push_back({names[i], names[j], v.real(), v.imag()});
        }
        for (int i = 0; i < n; ++i) {
          double sum = 1;
          for (int j = 0; j < n; ++j) sum += std::abs(dense[i][j]);
          const std::complex<double> d =
              (rng() % 2 ? sum : -sum) * std::polar(1.0, complexMode ? value(rng) : 0.0);
          dense[i][i] = d;
          stamps.push_back({names[i], names[i], d.real(), d.imag()});
          stamps.push_back({names[i], 0, 7.0, 1.0});  // ground stamps land in the trash
        }
        if (load == 0)
          a.Load(stamps);
        else
          a.Reload(stamps);

        std::vector<double> b(n);
        std::vector<double> bi(n);
        for (int i = 0; i < n; ++i) b[i] = value(rng), bi[i] = complexMode ? value(rng) : 0.0;
        // Reference: the real system, or the complex one as its real form
        // [[Ar, -Ai], [Ai, Ar]].
        const int m = complexMode ? 2 * n : n;
        std::vector<std::vector<double>> ref(m, std::vector<double>(m));
        std::vector<double> refRhs(m);
        for (int i = 0; i < n; ++i) {
          refRhs[i] = b[i];
          if (complexMode) refRhs[n + i] = bi[i];
          for (int j = 0; j < n; ++j) {
            ref[i][j] = dense[i][j].real();
            if (complexMode) {
              ref[i][n + j] = -dense[i][j].imag();
              ref[n + i][j] = dense[i][j].imag();
              ref[n + i][n + j] = dense[i][j].real();
            }
          }
        }
        const std::vector<double> expected = DenseSolve(ref, refRhs);
        ASSERT_EQ(static_cast<int>(expected.size()), m);

        const int code = complexMode ? MatrixFactorComplex(a.m) : a->Factor();
        ASSERT_EQ(code, 0) << "trial " << trial << " load " << load;
        if (load == 1) {
          EXPECT_EQ(a->needsOrdering, 0);
        }
        std::vector<double> got(m);
        if (complexMode) {
          std::vector<double> rhs(2 * (n + 1)), x(2 * (n + 1));
          for (int i = 0; i < n; ++i) rhs[2 * names[i]] = b[i], rhs[2 * names[i] + 1] = bi[i];
          a->Solve(rhs.data(), x.data());
          for (int i = 0; i < n; ++i) got[i] = x[2 * names[i]], got[n + i] = x[2 * names[i] + 1];
        } else {
          std::vector<double> rhs(n + 1), x(n + 1);
          for (int i = 0; i < n; ++i) rhs[names[i]] = b[i];
          a->Solve(rhs.data(), x.data());
          for (int i = 0; i < n; ++i) got[i] = x[names[i]];
        }
        ASSERT_LE(RelativeDifference(got, expected), 1e-12) << "trial " << trial << " n " << n;
      }
    }
  }
}

// General sparse systems without dominance, with missing diagonals and unit
// branch pairs: the ordering must pivot off the diagonal and still solve.
TEST(SparseMatrix, UnsymmetricSystemsWithoutDominanceSolve) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  int solved = 0;
  for (int trial = 0; trial < 150; ++trial) {
    const int n = 2 + static_cast<int>(rng() % 40);
    std::vector<std::vector<double>> dense(n, std::vector<double>(n, 0.0));
    std::vector<Stamp> stamps;
    auto stamp = [&](int i, int j, double v) {
      dense[i][j] += v;
      stamps.push_back({i + 1, j + 1, v});
    };
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if ((rng() % 100) < 12 || (i == j && rng() % 3)) stamp(i, j, value(rng));
    const int branches = static_cast<int>(rng() % (n / 2 + 1));
    for (int k = 0; k < branches; ++k) {  // branch k couples node k to row/column n-1-k
      const int node = k;
      const int branch = n - 1 - k;
      if (node >= branch) break;
      stamp(node, branch, 1);
      stamp(branch, node, 1);
    }
    std::vector<double> b(n);
    for (double& v : b) v = value(rng);
    const std::vector<double> expected = DenseSolve(dense, b);
    if (expected.empty()) continue;
    double cond = 0;  // skip nearly singular draws, where no solver agrees
    for (double v : expected) cond = std::max(cond, std::fabs(v));
    if (cond > 1e6) continue;

    Matrix a;
    a.Load(stamps);
    ASSERT_EQ(MatrixPreorder(a.m), 0);
    const int code = a->Factor();
    if (code == kErrSingularMatrix) continue;
    ASSERT_EQ(code, 0);
    std::vector<double> rhs(n + 1);
    for (int i = 0; i < n; ++i) rhs[i + 1] = b[i];
    std::vector<double> x = a.Solve(rhs);
    double residual = 0;
    double norm = 0;
    double xnorm = 0;
    for (int i = 0; i < n; ++i) {
      double r = -b[i];
      double rowNorm = 0;
      for (int j = 0; j < n; ++j) r += dense[i][j] * x[j + 1], rowNorm += std::fabs(dense[i][j]);
      residual = std::max(residual, std::fabs(r));
      norm = std::max(norm, rowNorm);
      xnorm = std::max(xnorm, std::fabs(x[i + 1]));
    }
    EXPECT_LE(residual, 1e-10 * norm * xnorm) << "trial " << trial;
    ++solved;
  }
  EXPECT_GT(solved, 50);
}

TEST(SparseMatrix, SingularMatricesReportTheExternalIndex) {
  {  // 1 x 1 zero
    Matrix a;
    a.Load({{5, 5, 0}});
    EXPECT_EQ(a->Factor(), kErrSingularMatrix);
    EXPECT_EQ(a->singularRow, 5);
    EXPECT_EQ(a->singularCol, 5);
    EXPECT_EQ(a->needsOrdering, 1);
  }
  {  // all values zero: fails at step 1
    Matrix a;
    a.Load({{4, 4, 0}, {4, 9, 0}, {9, 4, 0}, {9, 9, 0}, {2, 2, 0}});
    EXPECT_EQ(a->Factor(), kErrSingularMatrix);
    EXPECT_EQ(a->singularRow, a->intToExtRow[1]);
    EXPECT_EQ(a->singularCol, a->intToExtCol[1]);
    EXPECT_EQ(a->singularRow, 4);
  }
  // An ordering that stops part way leaves in every record what the steps
  // before made of it, the entries still active included: (3, 3) is taken
  // first, then (2, 2), which leaves 2 - 1 * 4 / 2 = 0 at (1, 1). The
  // complex case is the same matrix times 1 + i.
  for (const bool complex : {false, true}) {
    Matrix a(MatrixContext{}, 0, complex);
    const double im = complex ? 1 : 0;
    a.Load({{1, 1, 2, 2 * im}, {1, 2, 1, im}, {2, 1, 4, 4 * im}, {2, 2, 2, 2 * im}, {3, 3, 1, 0}});
    EXPECT_EQ(a->Factor(), kErrSingularMatrix) << complex;
    EXPECT_EQ(a->singularRow, 1) << complex;
    EXPECT_EQ(a->singularCol, 1) << complex;
    const double reciprocal = complex ? 0.25 : 0.5;  // of 2 + 2i: 0.25 - 0.25i
    const std::vector<std::array<double, 2>> expected = {
        {0, 0}, {1, im}, {2, 0}, {reciprocal, -0.25 * im}, {1, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(a.handles[i]->re, expected[i][0]) << complex << " " << i;
      EXPECT_EQ(a.handles[i]->im, expected[i][1]) << complex << " " << i;
    }
  }
  {  // a pivot made exactly 0 on refactoring: the order stays
    Matrix a;
    const std::vector<Stamp> good = {{1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 2, 2}};
    a.Load(good);
    ASSERT_EQ(a->Factor(), 0);
    const int second = a->intToExtRow[2];
    a.Reload({{1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 2, 0.5}});  // 0.5 - 1 * 1 / 2 = 0
    EXPECT_EQ(a->Factor(), kErrSingularMatrix);
    EXPECT_EQ(a->needsOrdering, 0);
    EXPECT_EQ(a->singularRow, second);
    EXPECT_EQ(a->singularCol, a->intToExtCol[2]);
    a.Reload(good);
    EXPECT_EQ(a->Factor(), 0);
    EXPECT_EQ(a->singularRow, 0);
  }
}

TEST(SparseMatrix, TrashStandsForGround) {
  Matrix a;
  SparseElement* t = a->GetElement(0, 4);
  EXPECT_EQ(t, &a->trash);
  EXPECT_EQ(a->GetElement(3, 0), t);
  EXPECT_EQ(a->GetElement(0, 0), t);
  t->re = 5;
  t->im = 6;
  a->Clear();
  EXPECT_EQ(t->re, 0);
  EXPECT_EQ(t->im, 0);
  EXPECT_EQ(a->nextIndex, 0);  // ground names no index
}

TEST(SparseMatrix, IndicesAreHandedOutInOrderAndHandlesStayValid) {
  Matrix a;
  SparseElement* e73 = a->GetElement(7, 3);
  EXPECT_EQ(a->extToIntRow[7], 1);
  EXPECT_EQ(a->extToIntCol[7], 1);
  EXPECT_EQ(a->extToIntRow[3], 2);
  EXPECT_EQ(a->intToExtRow[2], 3);
  EXPECT_EQ(a->GetElement(7, 3), e73);
  EXPECT_EQ(e73->row, 1);
  EXPECT_EQ(e73->col, 2);

  // After an ordering that exchanges rows and columns, every position still
  // maps to its own record.
  Matrix b;
  const std::vector<Stamp> stamps = DividerStamps();
  b.Load(stamps);
  MatrixPreorder(b.m);
  ASSERT_EQ(b->Factor(), 0);
  for (size_t i = 0; i < stamps.size(); ++i) {
    EXPECT_EQ(b->GetElement(stamps[i].row, stamps[i].col), b.handles[i]);
    if (stamps[i].row && stamps[i].col) {
      EXPECT_EQ(b.handles[i]->row, b->extToIntRow[stamps[i].row]);
      EXPECT_EQ(b.handles[i]->col, b->extToIntCol[stamps[i].col]);
    }
  }
  EXPECT_EQ(b->needsOrdering, 0);  // no new element was made
}

TEST(SparseMatrix, CreationSizesArraysFromTheEquationCountAndReservesNoPool) {
  MatrixContext small;
  small.equationCount = 3;
  Matrix a(small);
  EXPECT_EQ(a->allocatedSize, 6);
  EXPECT_EQ(a->allocatedExtSize, 6);
  EXPECT_EQ(a->size, 0);
  EXPECT_EQ(a->needsOrdering, 1);

  MatrixContext hundred;
  hundred.equationCount = 100;
  Matrix b(hundred);
  EXPECT_EQ(b->allocatedSize, 100);
  // Nothing is reserved in the pools before the first element: the list
  // holds the record alone.
  EXPECT_EQ(b->elementsLeft, 0);
  EXPECT_EQ(b->fillinsLeft, 0);
  EXPECT_EQ(b->firstFillinBlock, nullptr);
  EXPECT_EQ(b->allocFree, kSparseAllocListEntries - 1 - 1);
  SparseElement* first = b->GetElement(1, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(b->elementsLeft, 31);
  // Blocks grow with the pool up to the full size; a known position keeps
  // its record.
  for (int i = 0; i < 5000; ++i) ASSERT_NE(b->GetElement(1 + i % 100, 1 + i / 100), nullptr);
  EXPECT_EQ(b->handleCount, 5000);
  EXPECT_EQ(b->GetElement(1, 1), first);
  EXPECT_EQ(b->GetElement(50, 7), b->GetElement(50, 7));
  EXPECT_EQ(b->handleCount, 5000);
  EXPECT_EQ(kSparseBlockRecords, 2040);
  EXPECT_EQ(kSparseAllocListEntries, 2041);

  int code = 0;
  EXPECT_EQ(SparseMatrix::Create(&small, -1, false, &code), nullptr);
  EXPECT_EQ(code, kSparseBadSize);
}

TEST(SparseMatrix, GrowthTakesHalfAgainOrTheIndex) {
  MatrixContext ten;
  ten.equationCount = 10;
  Matrix a(ten);
  for (int i = 1; i <= 10; ++i) a->GetElement(i, i);
  EXPECT_EQ(a->allocatedSize, 10);
  a->GetElement(11, 11);
  EXPECT_EQ(a->allocatedSize, 15);
  EXPECT_EQ(a->size, 11);
  EXPECT_EQ(a->allocatedExtSize, 15);

  Matrix b(ten);
  b->Grow(40);
  EXPECT_EQ(b->allocatedSize, 40);
  EXPECT_EQ(b->intToExtRow[40], 40);
}

TEST(SparseMatrix, PreorderTakesOnlyUnitTwinsAndOnlyBeforeOrdering) {
  Matrix half;
  half.Load({{1, 1, 1e-3}, {1, 3, 0.5}, {3, 1, 0.5}, {2, 2, 1}});
  MatrixPreorder(half.m);
  EXPECT_EQ(half->intToExtCol[1], 1);
  EXPECT_EQ(half->diag[half->extToIntCol[3]], nullptr);

  Matrix a;
  a.Load({{1, 1, 1}, {2, 2, 1}});
  ASSERT_EQ(a->Factor(), 0);
  a->GetElement(1, 3)->re = 1;  // a new branch after the first factorisation
  a->GetElement(3, 1)->re = 1;
  a->Preorder();
  EXPECT_EQ(a->intToExtCol[1], 1);
  EXPECT_EQ(a->needsOrdering, 1);
}

// Positions asked for in any order end up in sorted columns, and a position
// asked for again, also after the preorder has exchanged columns or an
// ordering has run, gets the record it got first.
TEST(SparseMatrix, HandlesAreFoundAgainAcrossPreorderAndOrdering) {
  Matrix a;
  const std::vector<Stamp> stamps = {{4, 4, 1}, {3, 4, 1}, {1, 4, 1},  {2, 2, 3},  {1, 1, 2},
                                     {1, 3, 1}, {3, 1, 1}, {2, 4, -1}, {4, 2, -1}, {4, 1, 0.5}};
  a.Load(stamps);
  const std::vector<SparseElement*> first = a.handles;
  a->Preorder();  // the columns of 1 and 3 exchange: unit twins on the diagonal
  EXPECT_EQ(a->intToExtCol[a->extToIntRow[3]], 1);
  for (int c = 1; c <= a->size; ++c)
    for (const SparseElement* e = a->firstInCol[c]; e && e->nextInCol; e = e->nextInCol)
      EXPECT_LT(e->row, e->nextInCol->row);
  ASSERT_EQ(a->Factor(), 0);
  for (size_t i = 0; i < stamps.size(); ++i)
    EXPECT_EQ(a->GetElement(stamps[i].row, stamps[i].col), first[i]) << i;
  EXPECT_EQ(a->needsOrdering, 0);
}

// Two rails' columns are longer than a short scan, so their handles come from
// the table, which an ordering drops and the next request builds again.
// Every stored position is found as the record it is; the rails' fill-in
// (each node between them makes one) counts as handed out when asked for;
// a new position in a rail's column gets a handle that stays valid through
// the next ordering.
TEST(SparseMatrix, LongColumnHandlesAreFoundAgainAfterAnOrdering) {
  std::vector<Stamp> stamps;
  auto conductance = [&stamps](int a, int b) {
    for (Stamp s : {Stamp{a, a, 1e-3}, Stamp{b, b, 1e-3}, Stamp{a, b, -1e-3}, Stamp{b, a, -1e-3}})
      if (s.row && s.col) stamps.push_back(s);
  };
  for (int i = 2; i <= 11; ++i) {
    conductance(1, i);
    conductance(12, i);
  }
  for (int i = 1; i <= 13; ++i) conductance(i, 0);
  Matrix a;
  a.Load(stamps);
  ASSERT_EQ(a->Factor(), 0);
  for (size_t i = 0; i < stamps.size(); ++i)
    EXPECT_EQ(a->GetElement(stamps[i].row, stamps[i].col), a.handles[i]) << i;
  EXPECT_EQ(a->needsOrdering, 0);
  EXPECT_EQ(a->fillinHandedOut, 0);
  ASSERT_NE(a->GetElement(12, 1), nullptr);
  EXPECT_EQ(a->fillinHandedOut, 1);
  for (int c = 1; c <= a->size; ++c)
    for (SparseElement* e = a->firstInCol[c]; e; e = e->nextInCol)
      EXPECT_EQ(a->GetElement(a->intToExtRow[e->row], a->intToExtCol[c]), e) << e->row << " " << c;

  SparseElement* added = a->GetElement(13, 1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(a->needsOrdering, 1);
  EXPECT_EQ(a->GetElement(13, 1), added);
  a.Reload(stamps);
  ASSERT_EQ(a->Factor(), 0);
  EXPECT_EQ(a->GetElement(13, 1), added);
  for (size_t i = 0; i < stamps.size(); ++i)
    EXPECT_EQ(a->GetElement(stamps[i].row, stamps[i].col), a.handles[i]) << i;
}

TEST(SparseMatrix, StripFillinsForcesANewOrderingAndReusesTheBlocks) {
  Matrix none;
  none.Load({{1, 1, 1}, {2, 2, 1}});
  ASSERT_EQ(none->Factor(), 0);
  EXPECT_EQ(none->fillinCount, 0);
  none->StripFillins();
  EXPECT_EQ(none->needsOrdering, 0);

  // An arrow matrix with its dense row and column first fills in; the
  // ordering avoids that by taking the sparse end first, so force it by a
  // pattern that must fill: a cycle.
  Matrix a;
  const std::vector<Stamp> cycle = {{1, 1, 4}, {1, 2, 1}, {2, 2, 4}, {2, 3, 1}, {3, 3, 4}, {3, 1, 1}};
  a.Load(cycle);
  ASSERT_EQ(a->Factor(), 0);
  const int fillins = a->fillinCount;
  ASSERT_GT(fillins, 0);
  const int elements = CountElements(a.m);
  a->StripFillins();
  EXPECT_EQ(a->needsOrdering, 1);
  EXPECT_EQ(a->fillinCount, 0);
  EXPECT_EQ(CountElements(a.m), elements - fillins);
  EXPECT_EQ(a->nextFillin, a->firstFillinBlock->first);
  a.Reload(cycle);
  ASSERT_EQ(a->Factor(), 0);
  EXPECT_EQ(a->fillinCount, fillins);
  EXPECT_EQ(a->firstFillinBlock->next, nullptr);
  std::vector<double> x = a.Solve({0, 5, 5, 5});
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x[i], 1.0, 1e-15);
}

TEST(SparseMatrix, TinyRightHandSideIsNotDividedByThePivot) {
  Matrix a;
  a.Load({{1, 1, 4}, {2, 2, 8}});
  ASSERT_EQ(a->Factor(), 0);
  std::vector<double> x = a.Solve({0, 0, 1e-120});
  EXPECT_EQ(x[1], 0);
  EXPECT_EQ(x[2], 1e-120);
  x = a.Solve({0, 0, 1e-99});
  EXPECT_EQ(x[2], 1e-99 * 0.125);
}

// A factor at or below 1e-100 takes no part in the solve, even against a
// large entry, while one just above does; in a column or row of the lower
// or upper factor, after the ordering and after a refactorisation alike.
TEST(SparseMatrix, TinyFactorsAreSkippedBySolvesAfterEveryFactorisation) {
  struct Case {
    bool lower;  // the factor lies below the diagonal (else right of it)
    double factor;
    double expected;  // the other unknown
  } cases[] = {
      {true, 1e-101, 1.0},
      {true, 1e-99, 1.0 - 1e-99 * 1e90},
      {false, 1e-101, 1.0},
      {false, 1e-99, 1.0 - 1e-99 * 1e90},
  };
  for (const Case& c : cases) {
    // [[1 0] [f 1]] x = [1e90 1] or [[1 f] [0 1]] x = [1 1e90]: no
    // exchanges, unit pivots.
    const std::vector<Stamp> stamps = {
        {1, 1, 1}, {2, 2, 1}, c.lower ? Stamp{2, 1, c.factor} : Stamp{1, 2, c.factor}};
    Matrix a;
    a.Load(stamps);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass) a.Reload(stamps);
      ASSERT_EQ(a->Factor(), 0);
      const std::vector<double> x = c.lower ? a.Solve({0, 1e90, 1}) : a.Solve({0, 1, 1e90});
      EXPECT_EQ(x[c.lower ? 2 : 1], c.expected) << c.lower << " " << c.factor << " pass " << pass;
    }
  }
}

TEST(SparseMatrix, FirstRealClearAfterComplexUseZeroesImaginaryParts) {
  Matrix a({}, 0, true);
  SparseElement* e = a->GetElement(1, 1);
  e->im = 3;
  a->UseReal();
  a->Clear();  // was complex at the previous clear
  EXPECT_EQ(e->im, 0);
  e->im = 3;
  a->Clear();  // real now and before: imaginary parts are left alone
  EXPECT_EQ(e->im, 3);
}

TEST(SparseMatrix, ThresholdRules) {
  MatrixContext context;
  context.PIVREL = 0.25;
  context.PIVTOL = 1e-9;
  Matrix a(context);
  EXPECT_EQ(a->relThreshold, 0.25);
  EXPECT_EQ(a->absThreshold, 1e-9);
  a.Load({{1, 1, 4}});
  ASSERT_EQ(a->Factor(), 0);
  EXPECT_EQ(a->relThreshold, 0.25);
  EXPECT_EQ(a->absThreshold, 0);
  EXPECT_EQ(a->diag[1]->re, 0.25);  // the reciprocal of the pivot 4
  EXPECT_EQ(a->factored, 1);

  a.Reload({{1, 1, 4}});
  ASSERT_EQ(a->OrderAndFactor(2.0, -1), 0);
  EXPECT_EQ(a->relThreshold, 0.25);
  EXPECT_EQ(a->absThreshold, 0);
  a.Reload({{1, 1, 4}});
  ASSERT_EQ(a->OrderAndFactor(0.5, 0), 0);
  EXPECT_EQ(a->relThreshold, 0.5);
  EXPECT_EQ(a->absThreshold, 0);
}

TEST(SparseMatrix, DiagonalMatrixNeedsNoExchangesNorFillins) {
  Matrix a;
  std::vector<Stamp> stamps;
  for (int i = 1; i <= 8; ++i) stamps.push_back({i, i, static_cast<double>(i)});
  a.Load(stamps);
  ASSERT_EQ(a->Factor(), 0);
  EXPECT_EQ(a->fillinCount, 0);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(a->intToExtRow[i], i);
    EXPECT_EQ(a->intToExtCol[i], i);
  }
}

// The line arrays are what an ordering holds beside the records, at the
// run's peak. A ladder of resistors has three entries in each of its lines
// and takes no fill-in: its arrays (the columns' slots with their values,
// the rows' slots with room for fill-ins) take no more than 40 bytes an
// element. Rows that kept the column of each slot beside its element took 53.
// A large matrix's lines start with less room, 24 bytes an element, and its
// positions share a few slots of what is known of their candidates (a slot
// each took 32 bytes a line).
TEST(SparseMatrix, LineArraysOfAResistorLadderTakeFewBytesAnElement) {
  constexpr int kNodes = 2000;
  for (const auto& [largeLines, bytesAnElement, candidateSlots] :
       {std::tuple{0, 40.0, 2048}, {1000, 24.0, 1024}, {64, 24.0, 64}}) {
    Matrix a;
    a->largeLines = largeLines;
    std::vector<Stamp> stamps;
    auto resistor = [&stamps](int p, int q) {
      for (auto [r, c, v] : {std::tuple{p, p, 1.0}, {q, q, 1.0}, {p, q, -1.0}, {q, p, -1.0}})
        if (r != 0 && c != 0) stamps.push_back({r, c, v});
    };
    stamps.push_back({1, kNodes + 1, 1});
    stamps.push_back({kNodes + 1, 1, 1});
    for (int i = 1; i < kNodes; ++i) resistor(i, i + 1);
    resistor(kNodes, 0);
    a.Load(stamps);
    a->FixStructure();
    a->MakeWorkVectors();
    SparseLineIndex* lines = BuildLineIndex(a.m);
    ASSERT_NE(lines, nullptr);
    const double perElement = static_cast<double>(lines->blockBytes) / static_cast<double>(a->elementCount);
    const int slots = lines->candidateMask + 1;
    FreeLineIndex(lines);
    EXPECT_LE(perElement, bytesAnElement) << largeLines;
    EXPECT_EQ(slots, candidateSlots) << largeLines;
    // The ordering reads each row slot's column from its element's record:
    // the result is that of a matrix solved directly.
    ASSERT_EQ(a->Factor(), 0);
    std::vector<double> rhs(kNodes + 2, 0.0);
    std::vector<double> x(kNodes + 2, 0.0);
    rhs[kNodes + 1] = 1;  // 1 V at node 1 over kNodes ohms in series
    a->Solve(rhs.data(), x.data());
    EXPECT_NEAR(x[kNodes], 1.0 / kNodes, 1e-12) << largeLines;
    EXPECT_NEAR(x[kNodes + 1], -1.0 / kNodes, 1e-12) << largeLines;
  }
}

// Relative threshold 0.5: a diagonal of 1 beside a 2 in its column sits
// exactly on the threshold and is refused; 1.25 passes.
TEST(SparseMatrix, CandidateExactlyAtTheRelativeThresholdIsRefused) {
  MatrixContext context;
  context.PIVREL = 0.5;
  for (auto [value, firstPivot] : {std::pair{1.0, 2}, std::pair{1.25, 1}}) {
    Matrix a(context);
    a.Load({{1, 1, value}, {2, 1, 2}, {2, 2, 4}});
    ASSERT_EQ(a->Factor(), 0);
    EXPECT_EQ(a->intToExtRow[1], firstPivot) << value;
    std::vector<double> x = a.Solve({0, value, 6});
    EXPECT_NEAR(x[1], 1, 1e-15);
    EXPECT_NEAR(x[2], 1, 1e-15);
  }
}

// Index 1 of [[0 1] [1 1]] is a singleton without a diagonal element: the
// singleton search refuses it and the pivot comes from the diagonal search.
TEST(SparseMatrix, SingletonWithoutDiagonalIsNeverTheSingletonPivot) {
  Matrix a;
  a.Load({{1, 2, 1}, {2, 1, 1}, {2, 2, 1}});
  a->FixStructure();
  a->MakeWorkVectors();
  a->CountRowsAndColumns(1);
  a->ComputeProducts(1);
  ASSERT_EQ(a->singletons, 1);
  EXPECT_EQ(a->SingletonSearch(1), nullptr);
  EXPECT_EQ(a->singletons, 1);
  EXPECT_EQ(a->QuickDiagonalSearch(1), a->GetElement(2, 2));
  ASSERT_EQ(a->Factor(), 0);
  std::vector<double> x = a.Solve({0, 2, 5});  // x2 = 2, x1 = 3
  EXPECT_NEAR(x[1], 3, 1e-15);
  EXPECT_NEAR(x[2], 2, 1e-15);
}

TEST(SparseMatrix, LargestElementIsTakenWhenNothingPassesTheThresholds) {
  Matrix a;
  a.Load({{1, 1, 1}, {1, 2, 2}, {2, 1, 3}, {2, 2, 4}});
  ASSERT_EQ(a->OrderAndFactor(0.5, 10.0), 0);  // every magnitude is below 10
  EXPECT_EQ(a->absThreshold, 10.0);
  EXPECT_EQ(a->intToExtRow[1], 2);  // the 4 at (2, 2)
  EXPECT_EQ(a->intToExtCol[1], 2);
  std::vector<double> x = a.Solve({0, 5, 11});  // [1 2; 3 4] x = [5; 11] -> x = [1; 2]
  EXPECT_NEAR(x[1], 1, 1e-14);
  EXPECT_NEAR(x[2], 2, 1e-14);
}

// In the stored order: column 3 of [[2 0 4] [0* 3 0*] [0 0 5]] (0* stored
// zeros) is indirect; the zero at (2, 1) updates (2, 3) as if it were 1e-50.
TEST(SparseMatrix, IndirectColumnCountsAZeroLowerValueAsTiny) {
  Matrix a;
  a.Load({{1, 1, 2}, {2, 1, 0}, {2, 2, 3}, {1, 3, 4}, {2, 3, 0}, {3, 3, 5}});
  a->FixStructure();
  a->MakeWorkVectors();
  a->needsOrdering = 0;
  a->columnModesChosen = 1;  // all columns indirect
  ASSERT_EQ(a->Factor(), 0);
  const double m = 4 * 0.5;
  const double expected = (0.0 - 1e-50 * m) * (1.0 / 3.0);
  EXPECT_EQ(a->GetElement(2, 3)->re, expected);
  EXPECT_EQ(a->GetElement(1, 3)->re, m);
  EXPECT_EQ(a->diag[3]->re, 1.0 / 5.0);
}

TEST(SparseMatrix, RefactorFlagAndDiagonalGmin) {
  Matrix a;
  a.Load({{1, 1, 2}, {2, 2, 4}, {1, 2, 1}});
  MatrixContext context;
  context.refactor = 0;
  EXPECT_EQ(MatrixFactor(&context, a.m, 1.0), 0);
  EXPECT_EQ(a->factored, 0);
  EXPECT_EQ(a->needsOrdering, 1);
  EXPECT_EQ(a->GetElement(1, 1)->re, 2);

  // Gmin goes onto existing diagonal elements only (row 3 has none).
  Matrix b;
  b.Load({{1, 1, 2}, {2, 2, 4}, {3, 1, 1}, {1, 3, 1}});
  const int before = CountElements(b.m);
  b->AddToDiagonal(1e-12);
  EXPECT_EQ(b->GetElement(1, 1)->re, 2 + 1e-12);
  EXPECT_EQ(b->GetElement(2, 2)->re, 4 + 1e-12);
  EXPECT_EQ(CountElements(b.m), before);
  EXPECT_EQ(b->diag[3], nullptr);

  context.refactor = 1;
  context.diagonalGmin = 1;
  a.Reload({{1, 1, 2}, {2, 2, 4}, {1, 2, 1}});
  ASSERT_EQ(MatrixFactor(&context, a.m, 1.0), 0);
  std::vector<double> x = a.Solve({0, 4, 5});  // [[3 1] [0 5]] x = [4 5]
  EXPECT_NEAR(x[2], 1, 1e-15);
  EXPECT_NEAR(x[1], 1, 1e-15);
}

TEST(SparseMatrix, ComplexReciprocalUsesTheSaferBranch) {
  struct Case {
    double p, q, re, im;
  } cases[] = {
      {3, 4, 0.12, -0.16},
      {4, 3, 0.16, -0.12},
      {0, 2, 0, -0.5},
      {-2, 0, -0.5, 0},
      {1, -1, 0.5, 0.5},
      {-1, 1, -0.5, -0.5},
      {1e200, 1e200, 0.5e-200, -0.5e-200},
  };
  for (const Case& c : cases) {
    double re = 0, im = 0;
    ComplexReciprocal(c.p, c.q, &re, &im);
    EXPECT_NEAR(re, c.re, 1e-15 * std::fabs(c.re) + 1e-300) << c.p << "," << c.q;
    EXPECT_NEAR(im, c.im, 1e-15 * std::fabs(c.im) + 1e-300) << c.p << "," << c.q;
  }
}

TEST(SparseMatrix, ColumnModeRule) {
  struct Case {
    int nc, nm, no;
    bool real, complex;
  } cases[] = {
      {3, 1, 6, false, false},  // 7 > 3*3 - 2 = 7 fails
      {3, 1, 7, true, false},   // 8 > 7; complex needs > 21 - 4 = 17
      {3, 1, 16, true, false}, {3, 1, 17, true, true},
      {1, 0, 0, false, false}, {5, 4, 0, false, false},  // 4 > 15 - 8 = 7 fails
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UseDirectAddressing(c.nc, c.nm, c.no, false), c.real) << c.nc << " " << c.nm << " " << c.no;
    EXPECT_EQ(UseDirectAddressing(c.nc, c.nm, c.no, true), c.complex) << c.nc << " " << c.nm << " " << c.no;
  }
}

// A dense block refactors with direct addressing; the solution must agree
// with the indirect path and the dense reference.
TEST(SparseMatrix, DirectAndIndirectColumnsAgree) {
  const int n = 12;
  std::vector<std::vector<double>> dense(n, std::vector<double>(n));
  std::vector<Stamp> stamps;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double v = i == j ? 20.0 + i : 1.0 / (1 + i + 2 * j);
      dense[i][j] = v;
      stamps.push_back({i + 1, j + 1, v});
    }
  std::vector<double> b(n, 1.0);
  const std::vector<double> expected = DenseSolve(dense, b);
  Matrix a;
  a.Load(stamps);
  ASSERT_EQ(a->Factor(), 0);
  a.Reload(stamps);
  ASSERT_EQ(a->Factor(), 0);
  int direct = 0;
  for (int k = 1; k <= n; ++k) direct += a->doRealDirect[k];
  EXPECT_GT(direct, 0);
  std::vector<double> rhs(n + 1, 1.0);
  std::vector<double> x = a.Solve(rhs);
  EXPECT_LE(RelativeDifference(std::vector<double>(x.begin() + 1, x.end()), expected), 1e-14);
}

namespace {

std::vector<std::uint64_t> Bits(const double* from, std::size_t count) {
  const auto* bits = reinterpret_cast<const std::uint64_t*>(from);
  return std::vector<std::uint64_t>(bits, bits + count);
}

// Refactors the loaded stamps by the stored addresses and again by the tables
// (forced by refusing the addresses), in the columns' own modes, all direct
// and all indirect: factors, row copies, plain marks and solution must be bit
// for bit the same. Returns how many rows the addresses' runs marked not
// plain, that is how often a zero or tiny multiplier was met.
int ExpectScheduledMatchesTables(Matrix& a, const std::vector<Stamp>& stamps,
                                 const std::vector<double>& rhs) {
  const int n = a->size;
  const std::vector<std::uint8_t> modes(a->doRealDirect, a->doRealDirect + n + 1);
  int notPlain = 0;
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode == 0 ? "own modes" : mode == 1 ? "all direct" : "all indirect");
    for (int k = 1; k <= n; ++k) a->doRealDirect[k] = mode == 0 ? modes[k] : mode == 1;
    a.Reload(stamps);
    EXPECT_EQ(a->Factor(), 0);
    EXPECT_EQ(a->scheduleState, 1);
    const std::size_t entries = static_cast<std::size_t>(a->colStart[n + 1]);
    const std::size_t upper = static_cast<std::size_t>(a->rowStart[n + 1]);
    const auto factors = Bits(a->colValues, entries);
    const auto rows = Bits(a->rowValues, upper);
    const std::vector<std::uint8_t> lower(a->lowerPlain, a->lowerPlain + n + 2);
    const std::vector<std::uint8_t> upperMarks(a->upperPlain, a->upperPlain + n + 2);
    const std::vector<double> x = a.Solve(rhs);
    notPlain += static_cast<int>(std::count(upperMarks.begin() + 1, upperMarks.end() - 1, 0));

    a.Reload(stamps);
    a->scheduleState = -1;  // the tables' way
    EXPECT_EQ(a->Factor(), 0);
    a->scheduleState = 1;  // the addresses are kept meanwhile
    EXPECT_EQ(Bits(a->colValues, entries), factors);
    EXPECT_EQ(Bits(a->rowValues, upper), rows);
    EXPECT_EQ(std::vector<std::uint8_t>(a->lowerPlain, a->lowerPlain + n + 2), lower);
    EXPECT_EQ(std::vector<std::uint8_t>(a->upperPlain, a->upperPlain + n + 2), upperMarks);
    const std::vector<double> y = a.Solve(rhs);
    EXPECT_EQ(Bits(y.data(), y.size()), Bits(x.data(), x.size()));
  }
  std::copy(modes.begin(), modes.end(), a->doRealDirect);
  std::feclearexcept(FE_ALL_EXCEPT);  // edge values underflow and overflow on the way
  return notPlain;
}

}  // namespace

// A random structure with fill-in, loaded with tiny and zero values and signed
// zeros on the magnitude tests' edges. After an ordering of its own (fill-ins
// stripped, a different pivot order), the addresses are made again for the
// new structure.
TEST(SparseMatrix, ScheduledRefactorisationMatchesTheTablesBitForBit) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const double edges[] = {0.0, -0.0, 1e-100, -1e-100, 1e-120, 1e-60, -1e-40, 1e60};
  const int n = 30;
  std::vector<std::pair<int, int>> positions;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (i == j || rng() % 100 < 5 || (i + j == n + 1 && i % 3 == 0) || (j == 2 && i % 2 == 0) ||
          (i == 2 && j % 2 == 0))
        positions.push_back({i, j});
  auto stampsFor = [&](bool withEdges, double dominance) {
    std::vector<Stamp> stamps;
    for (auto [i, j] : positions) {
      double v = i == j ? dominance * (i % 2 ? 1 : -1) * (5 + i) : value(rng);
      if (withEdges && i != j && rng() % 4 == 0) v = edges[rng() % std::size(edges)];
      stamps.push_back({i, j, v});
    }
    return stamps;
  };
  std::vector<double> rhs(n + 1);
  for (int i = 1; i <= n; ++i) rhs[i] = value(rng);

  Matrix a;
  a.Load(stampsFor(false, 1));
  ASSERT_EQ(a->Factor(), 0);
  int notPlain = 0;
  for (int ordering = 0; ordering < 2; ++ordering) {
    SCOPED_TRACE(ordering);
    if (ordering == 1) {
      // Small diagonals make the new ordering pivot elsewhere.
      const std::vector<int> before(a->intToExtCol + 1, a->intToExtCol + n + 1);
      a->StripFillins();
      a.Reload(stampsFor(false, 1e-3));
      ASSERT_EQ(a->Factor(), 0);
      ASSERT_EQ(a->needsOrdering, 0);
      ASSERT_NE(std::vector<int>(a->intToExtCol + 1, a->intToExtCol + n + 1), before);
    }
    EXPECT_GT(a->fillinCount, 0);
    for (int load = 0; load < 6; ++load) {
      SCOPED_TRACE(load);
      notPlain += ExpectScheduledMatchesTables(a, stampsFor(load > 0, ordering ? 1e-3 : 1), rhs);
    }
  }
  EXPECT_GT(notPlain, 0);
}

// Rings have fill-in whatever the order. The values of the entries from
// each node to the next one, of which some land above the diagonal, put
// zero and tiny multipliers before updates that go by them; a huge pivot
// makes a tiny reciprocal, which the indirect update counts as a zero
// multiplier.
TEST(SparseMatrix, ScheduledRefactorisationMatchesTheTablesOnEdgeMultipliers) {
  struct Case {
    const char* name;
    double toNext;
    double firstPivot;
    bool zeroOrTiny;  // some multiplier is met as zero or tiny
  };
  const Case cases[] = {
      {"plain", -0.7, 4, false},
      {"zero", 0.0, 4, true},
      {"negative zero", -0.0, 4, true},
      {"at the limit", 1e-100, 4, true},
      {"below the limit", -1e-120, 4, true},
      {"huge pivot", -0.7, 1e120, true},
  };
  const int n = 9;
  std::vector<double> rhs(n + 1);
  for (int i = 1; i <= n; ++i) rhs[i] = 1.0 / i;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Stamp> stamps;
    for (int i = 1; i <= n; ++i) {
      const int next = i % n + 1;
      stamps.push_back({i, i, i == 1 ? c.firstPivot : 4.0 + 0.1 * i});
      stamps.push_back({i, next, c.toNext});
      stamps.push_back({next, i, -1.0 - 0.01 * i});
    }
    Matrix a;
    a.Load(stamps);
    ASSERT_EQ(a->Factor(), 0);
    EXPECT_GT(a->fillinCount, 0);
    const int notPlain = ExpectScheduledMatchesTables(a, stamps, rhs);
    EXPECT_EQ(notPlain > 0, c.zeroOrTiny) << notPlain;
  }
}

// The complex refactorisation by the same addresses, which goes with the
// forward substitution in one factor-and-solve call: a random structure with
// fill-in (also after an ordering of its own, fill-ins stripped, in another
// pivot order), and a complex ladder, in the columns' own modes, all direct
// and all indirect, must give the factors, row copies and solution of the
// tables and a separate solve bit for bit, and a pivot that cancels to zero
// must stop every way at the same step.
TEST(SparseMatrix, ScheduledComplexRefactorisationMatchesTheTablesBitForBit) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const std::vector<std::pair<int, int>> positions =
      RandomPositions(rng, [](int i, int j) { return j == 3 && i % 2 == 0; });
  auto random = [&](double dominance) {
    std::vector<Stamp> stamps;
    for (auto [i, j] : positions)
      stamps.push_back({i, j, i == j ? dominance * (5 + i) : value(rng), value(rng)});
    return stamps;
  };
  auto ladder = [](int n) { return ComplexLadder(n, 1); };
  struct Run {
    std::vector<std::uint64_t> factors, rows, x;
  };
  // Factor and solve apart, or in one call (which goes along with the
  // refactorisation where it goes by the addresses).
  auto run = [&](Matrix& a, const std::vector<Stamp>& stamps, const std::vector<double>& rhs, int state,
                 bool together) {
    a.Reload(stamps);
    a->scheduleState = state;
    Run r;
    std::vector<double> x(rhs.size(), 0.0);
    if (together) {
      EXPECT_EQ(MatrixFactorSolveComplex(a.m, rhs.data(), x.data()), 0);
    } else {
      EXPECT_EQ(MatrixFactorComplex(a.m), 0);
      a->Solve(rhs.data(), x.data());
    }
    const int n = a->size;
    r.factors = Bits(a->colValues, 2 * static_cast<std::size_t>(a->colStart[n + 1]));
    r.rows = Bits(a->rowValues, 2 * static_cast<std::size_t>(a->rowStart[n + 1]));
    r.x = Bits(x.data(), x.size());
    return r;
  };
  for (int shape = 0; shape < 3; ++shape) {
    SCOPED_TRACE(shape == 0 ? "random" : shape == 1 ? "random, ordered again" : "ladder");
    const int n = shape == 2 ? 200 : kRandomSide;
    Matrix a({}, 0, true);
    std::vector<Stamp> stamps = shape == 2 ? ladder(n) : random(1);
    a.Load(stamps);
    ASSERT_EQ(MatrixFactorComplex(a.m), 0);
    if (shape == 1) {
      // Small diagonals make the new ordering pivot elsewhere.
      const std::vector<int> before(a->intToExtCol + 1, a->intToExtCol + n + 1);
      a->StripFillins();
      stamps = random(1e-3);
      a.Reload(stamps);
      ASSERT_EQ(MatrixFactorComplex(a.m), 0);
      ASSERT_EQ(a->needsOrdering, 0);
      ASSERT_NE(std::vector<int>(a->intToExtCol + 1, a->intToExtCol + n + 1), before);
    }
    if (shape < 2) {
      EXPECT_GT(a->fillinCount, 0);
    }
    std::vector<double> rhs(2 * (n + 1), 0.0);
    for (int i = 2; i < 2 * (n + 1); ++i) rhs[i] = value(rng);
    const std::vector<std::uint8_t> modes(a->doComplexDirect, a->doComplexDirect + n + 1);
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(mode == 0 ? "own modes" : mode == 1 ? "all direct" : "all indirect");
      for (int k = 1; k <= n; ++k) a->doComplexDirect[k] = mode == 0 ? modes[k] : mode == 1;
      const Run tables = run(a, stamps, rhs, -1, false);
      const Run scheduled = run(a, stamps, rhs, 0, true);
      EXPECT_EQ(a->scheduleState, 1);
      EXPECT_NE(a->updateSteps, nullptr);
      EXPECT_EQ(scheduled.factors, tables.factors);
      EXPECT_EQ(scheduled.rows, tables.rows);
      EXPECT_EQ(scheduled.x, tables.x);
    }
    std::copy(modes.begin(), modes.end(), a->doComplexDirect);
  }
  // A singular load: the second pivot is 2 - (1 + j)(1 - j) = 0 or
  // 1 - (1 - j)(1 + j) / 2 = 0 exactly, whichever column comes first.
  const std::vector<Stamp> regular = {{1, 1, 2, 0}, {1, 2, 1, 1}, {2, 1, 1, -1}, {2, 2, 5, 0}};
  std::vector<Stamp> singular = regular;
  singular[3].re = 1;
  Matrix a({}, 0, true);
  a.Load(regular);
  ASSERT_EQ(MatrixFactorComplex(a.m), 0);
  int stoppedAt[3] = {};
  for (int way = 0; way < 3; ++way) {
    a.Reload(singular);
    a->scheduleState = way == 0 ? -1 : 0;
    if (way < 2) {
      EXPECT_EQ(MatrixFactorComplex(a.m), kErrSingularMatrix) << way;
    } else {
      // In one call, the solution is left as it was.
      const std::vector<double> rhs = {0, 0, 1, 2, 3, 4};
      std::vector<double> x(6, 7.0);
      EXPECT_EQ(MatrixFactorSolveComplex(a.m, rhs.data(), x.data()), kErrSingularMatrix);
      EXPECT_EQ(x, std::vector<double>(6, 7.0));
    }
    stoppedAt[way] = a->singularCol;
  }
  EXPECT_EQ(stoppedAt[1], stoppedAt[0]);
  EXPECT_EQ(stoppedAt[2], stoppedAt[0]);
  EXPECT_NE(stoppedAt[0], 0);
}

// Loadings solved side by side in lanes give each the solution, to the
// bit, that FactorAndSolveComplex gives it alone, and lane 0's factors stay
// in the matrix as that call leaves them; a pivot failing in one lane fails
// them all with nothing written.
TEST(SparseMatrix, ComplexLanesSolveEveryLoadingAsItIsSolvedAlone) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const std::vector<std::pair<int, int>> positions = RandomPositions(rng, [](int, int) { return false; });
  // Lane w's loading: the same structure, its own values (a ladder's
  // susceptances grow with the lane, as with the frequency of a sweep).
  auto loading = [&](int shape, int w) {
    std::vector<Stamp> stamps;
    if (shape == 0) {
      for (auto [i, j] : positions) stamps.push_back({i, j, i == j ? 5.0 + i : value(rng), value(rng)});
      return stamps;
    }
    return ComplexLadder(300, 1 + w);
  };
  const int lanes = SparseMatrix::kComplexLanes;
  for (int shape = 0; shape < 2; ++shape) {
    SCOPED_TRACE(shape == 0 ? "random, with fill-ins" : "ladder");
    std::vector<std::vector<Stamp>> stamps;
    for (int w = 0; w < lanes; ++w) stamps.push_back(loading(shape, w));
    Matrix a({}, 0, true);
    a.Load(stamps[0]);
    ASSERT_EQ(MatrixFactorComplex(a.m), 0);
    const int n = a->size;
    std::vector<std::vector<double>> rhs(lanes, std::vector<double>(2 * (n + 1), 0.0));
    for (auto& b : rhs)
      for (int i = 2; i < 2 * (n + 1); ++i) b[i] = value(rng);
    // Alone: the solutions, and the factors each call leaves.
    std::vector<std::vector<std::uint64_t>> alone(lanes), factors(lanes);
    for (int w = 0; w < lanes; ++w) {
      a.Reload(stamps[w]);
      std::vector<double> x(rhs[w].size(), 0.0);
      ASSERT_EQ(MatrixFactorSolveComplex(a.m, rhs[w].data(), x.data()), 0);
      alone[w] = Bits(x.data(), x.size());
      factors[w] = Bits(a->colValues, 2 * static_cast<std::size_t>(a->colStart[n + 1]));
    }
    if (shape == 0) {
      EXPECT_GT(a->fillinCount, 0);
    }
    ASSERT_TRUE(a->LanesReady());
    for (int count = 1; count <= lanes; ++count) {
      SCOPED_TRACE(count);
      std::vector<std::vector<double>> x(count, std::vector<double>(2 * (n + 1), 0.0));
      std::vector<double*> solutions;
      for (int w = 0; w < count; ++w) {
        a.Reload(stamps[w]);
        ASSERT_TRUE(a->TakeComplexLane(w, rhs[w].data()));
        solutions.push_back(x[w].data());
      }
      ASSERT_EQ(a->SolveComplexLanes(count, solutions.data()), 0);
      for (int w = 0; w < count; ++w) EXPECT_EQ(Bits(x[w].data(), x[w].size()), alone[w]) << w;
      EXPECT_EQ(Bits(a->colValues, 2 * static_cast<std::size_t>(a->colStart[n + 1])), factors[0]);
      EXPECT_EQ(a->factorsInValuesOnly, 1);
    }
    // The records hold factors after a solve, not a loading: no lane is taken.
    EXPECT_FALSE(a->TakeComplexLane(0, rhs[0].data()));
  }
  // The second pivot of the third lane is 1 - (1 - j)(1 + j) / 2 = 0 exactly.
  const std::vector<Stamp> regular = {{1, 1, 2, 0}, {1, 2, 1, 1}, {2, 1, 1, -1}, {2, 2, 5, 0}};
  std::vector<Stamp> singular = regular;
  singular[3].re = 1;
  Matrix a({}, 0, true);
  a.Load(regular);
  const std::vector<double> rhs = {0, 0, 1, 2, 3, 4};
  std::vector<double> x0(6, 0.0);
  ASSERT_EQ(MatrixFactorSolveComplex(a.m, rhs.data(), x0.data()), 0);  // ordered
  a.Reload(regular);
  ASSERT_EQ(MatrixFactorSolveComplex(a.m, rhs.data(), x0.data()), 0);  // and scheduled
  std::vector<std::vector<double>> x(3, std::vector<double>(6, 7.0));
  double* solutions[3] = {x[0].data(), x[1].data(), x[2].data()};
  for (int w = 0; w < 3; ++w) {
    a.Reload(w == 2 ? singular : regular);
    ASSERT_TRUE(a->TakeComplexLane(w, rhs.data()));
  }
  EXPECT_EQ(a->SolveComplexLanes(3, solutions), kErrSingularMatrix);
  for (const auto& v : x) EXPECT_EQ(v, std::vector<double>(6, 7.0));
  // The matrix solves alone as before.
  a.Reload(regular);
  std::vector<double> again(6, 0.0);
  ASSERT_EQ(MatrixFactorSolveComplex(a.m, rhs.data(), again.data()), 0);
  EXPECT_EQ(again, x0);
}

// A factor-and-solve call whose factorisation fails leaves the
// floating-point flags as the factorisation alone leaves them: the forward
// step of the first column (1e-300 times its reciprocal 2^-33) underflows,
// but no solve happens, and the second pivot 1 - 2^33 2^-33 is 0 exactly.
TEST(SparseMatrix, FailedFactorAndSolveRaisesOnlyTheFactorisationsFlags) {
  const double big = std::ldexp(1.0, 33);
  const std::vector<Stamp> regular = {{1, 1, big, 0}, {1, 2, big, 0}, {2, 1, 1, 0}, {2, 2, 5, 0}};
  std::vector<Stamp> singular = regular;
  singular[3].re = 1;
  Matrix a({}, 0, true);
  a.Load(regular);
  ASSERT_EQ(MatrixFactorComplex(a.m), 0);
  ASSERT_EQ(a->intToExtCol[1], 1);  // the first column is eliminated first
  const std::vector<double> rhs = {0, 0, 1e-300, 0, 0, 0};
  std::vector<double> x(6, 7.0);
  a.Reload(singular);
  std::feclearexcept(FE_ALL_EXCEPT);
  ASSERT_EQ(MatrixFactorComplex(a.m), kErrSingularMatrix);
  const int alone = std::fetestexcept(FE_ALL_EXCEPT);
  for (const int state : {0, -1}) {
    SCOPED_TRACE(state == 0 ? "by addresses" : "by the tables");
    a.Reload(singular);
    a->scheduleState = state;
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(MatrixFactorSolveComplex(a.m, rhs.data(), x.data()), kErrSingularMatrix);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), alone);
    EXPECT_EQ(a->singularCol, 2);
    EXPECT_EQ(x, std::vector<double>(6, 7.0));
  }
  // Solved, the same step underflows.
  a.Reload(regular);
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(MatrixFactorSolveComplex(a.m, rhs.data(), x.data()), 0);
  EXPECT_TRUE(std::fetestexcept(FE_UNDERFLOW));
  std::feclearexcept(FE_ALL_EXCEPT);
}

// A full matrix of order n has sum (n - r)^2 updates beside n^2 entries: at
// order 7, 91 against 49, the addresses are made; at order 8, 140 against
// 64 is past twice the entries, and every refactorisation keeps the tables
// with no addresses held.
TEST(SparseMatrix, RefactorisationKeepsTheTablesPastTheUpdatesLimit) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (const int n : {7, 8}) {
    SCOPED_TRACE(n);
    const bool scheduled = n == 7;
    std::vector<double> rhs(n + 1);
    for (int i = 1; i <= n; ++i) rhs[i] = value(rng);
    Matrix a;
    for (int load = 0; load < 3; ++load) {
      std::vector<Stamp> stamps;
      std::vector<std::vector<double>> dense(n, std::vector<double>(n));
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          const double v = i == j ? 2.0 * n : value(rng);
          stamps.push_back({i, j, v});
          dense[i - 1][j - 1] = v;
        }
      if (load == 0)
        a.Load(stamps);
      else
        a.Reload(stamps);
      ASSERT_EQ(a->Factor(), 0);
      EXPECT_EQ(a->fillinCount, 0);
      if (load > 0) {  // the first factorisation orders, and makes no addresses
        EXPECT_EQ(a->scheduleState, scheduled ? 1 : -1);
        EXPECT_EQ(a->updateSteps != nullptr, scheduled);
      }
      const std::vector<double> x = a.Solve(rhs);
      const std::vector<double> reference =
          DenseSolve(dense, std::vector<double>(rhs.begin() + 1, rhs.end()));
      EXPECT_LE(RelativeDifference(std::vector<double>(x.begin() + 1, x.end()), reference), 1e-13);
      if (scheduled) ExpectScheduledMatchesTables(a, stamps, rhs);
    }
  }
}

TEST(SparseMatrix, OutOfMemoryIsReportedAndSticksUntilClear) {
  for (int failAfter = 0; failAfter < 12; ++failAfter) {
    MatrixContext context;
    int code = 0;
    FailNextHeapCalls(1 << 20, failAfter);
    SparseMatrix* m = SparseMatrix::Create(&context, 0, false, &code);
    FailNextHeapCalls(0);
    if (m) {
      EXPECT_EQ(code, 0);
      SparseMatrix::Destroy(m);
    } else {
      EXPECT_EQ(code, kErrOutOfMemory) << failAfter;
    }
  }

  Matrix a;
  for (int i = 1; i <= 6; ++i) a->GetElement(i, i);
  FailNextHeapCalls(1 << 20, 0);
  EXPECT_EQ(a->GetElement(7, 7), nullptr);  // growth fails
  FailNextHeapCalls(0);
  EXPECT_EQ(SparseMatrix::Error(a.m), kErrOutOfMemory);
  EXPECT_EQ(a->GetElement(1, 1), nullptr);  // sticks
  a->Clear();
  EXPECT_NE(a->GetElement(1, 1), nullptr);
  EXPECT_NE(a->GetElement(7, 7), nullptr);
  EXPECT_EQ(SparseMatrix::Error(nullptr), kErrOutOfMemory);

  // Fill-ins that cannot be had stop the ordering with 15002.
  Matrix b;
  b.Load({{1, 1, 4}, {1, 2, 1}, {2, 2, 4}, {2, 3, 1}, {3, 3, 4}, {3, 1, 1}});
  // No fill-in block is reserved before the ordering asks for one.
  b->FixStructure();
  b->MakeWorkVectors();
  FailNextHeapCalls(1 << 20, 0);
  EXPECT_EQ(b->Factor(), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_EQ(b->needsOrdering, 1);
}

namespace {

// A k x k grid of nodes: plenty of fill-ins.
std::vector<Stamp> GridStamps(int k) {
  std::vector<Stamp> stamps;
  auto node = [k](int r, int c) { return r * k + c + 1; };
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const int a = node(r, c);
      stamps.push_back({a, a, 0.5 + 0.01 * a});
      for (int b : {c + 1 < k ? node(r, c + 1) : 0, r + 1 < k ? node(r + 1, c) : 0}) {
        if (!b) continue;
        stamps.push_back({a, a, 1});
        stamps.push_back({b, b, 1});
        stamps.push_back({a, b, -1});
        stamps.push_back({b, a, -1.25});
      }
    }
  return stamps;
}

// Loads and orders the stamps with every heap request after the first skip failing.
int FactorFailingAfter(Matrix& a, const std::vector<Stamp>& stamps, int skip) {
  a.Load(stamps);
  // Fill-in blocks are taken as the ordering needs them, some steps in.
  a->FixStructure();
  a->MakeWorkVectors();
  FailNextHeapCalls(1 << 20, skip);
  const int code = a->Factor();
  FailNextHeapCalls(0);
  return code;
}

// An ordering of the k x k grid that runs out of memory part way leaves
// whole, sorted lists behind: after a reload the next ordering completes and
// solves. Every heap request from firstSkip on fails in turn, until one
// succeeds.
void CheckOrderingsStoppedForMemory(int k, int firstSkip) {
  const std::vector<Stamp> stamps = GridStamps(k);
  const int n = k * k;
  std::vector<double> rhs(n + 1);
  for (int i = 1; i <= n; ++i) rhs[i] = i % 3 - 1.0;

  Matrix reference;
  reference.Load(stamps);
  ASSERT_EQ(reference->Factor(), 0);
  const std::vector<double> expected = reference.Solve(rhs);

  bool completed = false;
  for (int skip = firstSkip; skip < firstSkip + 200 && !completed; ++skip) {
    Matrix a;
    const int code = FactorFailingAfter(a, stamps, skip);
    if (code == 0) {
      completed = true;
      continue;
    }
    ASSERT_EQ(code, kErrOutOfMemory) << skip;
    EXPECT_EQ(a->needsOrdering, 1);
    // Every column list sorted, holding every record once.
    int inColumns = 0;
    for (int i = 1; i <= a->size; ++i) {
      for (const SparseElement* e = a->firstInCol[i]; e; e = e->nextInCol, ++inColumns) {
        EXPECT_EQ(e->col, i);
        if (e->nextInCol) {
          EXPECT_LT(e->row, e->nextInCol->row);
        }
      }
      if (a->diag[i]) {
        EXPECT_TRUE(a->diag[i]->row == i && a->diag[i]->col == i);
      }
    }
    EXPECT_EQ(inColumns, n + 4 * k * (k - 1) + a->fillinCount) << skip;  // diagonal, two per edge, fill-ins

    a.Reload(stamps);
    ASSERT_EQ(a->Factor(), 0) << skip;
    const std::vector<double> x = a.Solve(rhs);
    EXPECT_LE(RelativeDifference(std::vector<double>(x.begin() + 1, x.end()),
                                 std::vector<double>(expected.begin() + 1, expected.end())),
              1e-12)
        << skip;
  }
  EXPECT_TRUE(completed);
}

}  // namespace

TEST(SparseMatrix, OrderingStoppedForMemoryLeavesAConsistentStructure) {
  CheckOrderingsStoppedForMemory(6, 0);
  // A 32 x 32 grid's ordering grows its lines often enough to take their
  // blocks from an area of its own, mapped apart from the heap, some 30
  // requests before its last: the last 40 fail in turn (their count found by
  // halving), the area's mapping and the finish's among them.
  const std::vector<Stamp> grid = GridStamps(32);
  int lo = 0;
  int hi = 1 << 12;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    Matrix a;
    if (FactorFailingAfter(a, grid, mid) == 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  ASSERT_LT(lo, 1 << 12);
  CheckOrderingsStoppedForMemory(32, std::max(0, lo - 40));
}

TEST(SparseMatrix, NegativeIndicesAreRefused) {
  Matrix a;
  EXPECT_EQ(a->GetElement(-1, 2), nullptr);
  EXPECT_EQ(a->GetElement(2, -5), nullptr);
  EXPECT_EQ(a->nextIndex, 0);
  EXPECT_NE(SparseMatrix::Error(a.m), 0);
}

// A term dropped because a factor is 1e100 or more would leave the solution
// wrong: the solve raises the overflow status for the engine's check.
TEST(SparseMatrix, HugeValuesThatCannotPropagateRaiseOverflow) {
  ASSERT_TRUE(InitError(2));
  Matrix a;
  a.Load({{1, 1, 1}, {2, 1, 1}, {2, 2, 1}});
  ASSERT_EQ(a->Factor(), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::vector<double> x = a.Solve({0, 1, 2});
  EXPECT_EQ(x[2], 1);
  EXPECT_EQ(GetMathError(), 0);
  x = a.Solve({0, 1e150, 0});
  EXPECT_EQ(GetMathError(), kErrFpOverflow);
  FreeErrorRecords();
}

TEST(SparseMatrix, ComplexAcMatrixFactorsAndRefactors) {
  // RC low-pass at w = 1/(RC): node 1 driven by a 1 V source (branch 3),
  // R = 1 between 1 and 2, C = 1 from 2 to ground: v2 = 1 / (1 + j).
  Matrix a({}, 0, true);
  const double w = 1.0;
  const std::vector<Stamp> stamps = {{1, 1, 1},    {1, 2, -1}, {2, 1, -1}, {2, 2, 1},
                                     {2, 2, 0, w}, {1, 3, 1},  {3, 1, 1}};
  a.Load(stamps);
  ASSERT_EQ(MatrixPreorder(a.m), 0);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass) a.Reload(stamps);
    ASSERT_EQ(MatrixFactorComplex(a.m), 0);
    std::vector<double> rhs(8, 0.0), x(8, 0.0);
    rhs[6] = 1;  // entry 3, real part
    a->Solve(rhs.data(), x.data());
    EXPECT_NEAR(x[2], 1, 1e-15);
    EXPECT_NEAR(x[3], 0, 1e-15);
    EXPECT_NEAR(x[4], 0.5, 1e-15);
    EXPECT_NEAR(x[5], -0.5, 1e-15);
    EXPECT_NEAR(x[6], -0.5, 1e-15);  // source current -(1 - v2)
    EXPECT_NEAR(x[7], -0.5, 1e-15);
  }
}

// A matrix ordered and solved in real mode keeps only what real factors
// need; factored in complex mode later (an operating point, then an AC
// sweep on the same structure) it must solve in pairs all the same.
TEST(SparseMatrix, RealOrderingThenComplexFactorisationSolvesInPairs) {
  Matrix a;
  // The low-pass above: v1 = v2 = 1 V at w = 0, v2 = 1 / (1 + j) at w = 1.
  const std::vector<Stamp> stamps = {{1, 1, 1},    {1, 2, -1}, {2, 1, -1}, {2, 2, 1},
                                     {2, 2, 0, 1}, {1, 3, 1},  {3, 1, 1}};
  a.Load(stamps);
  a->UseReal();
  ASSERT_EQ(a->Factor(), 0);
  std::vector<double> x = a.Solve({0, 0, 0, 1});
  EXPECT_EQ(x[1], 1);
  EXPECT_EQ(x[2], 1);
  EXPECT_EQ(x[3], 0);
  SparseMatrix::UseComplex(a.m);  // so that the clear zeroes the imaginary parts too
  a.Reload(stamps);
  ASSERT_EQ(MatrixFactorComplex(a.m), 0);
  std::vector<double> rhs(8, 0.0), z(8, 0.0);
  rhs[6] = 1;
  a->Solve(rhs.data(), z.data());
  EXPECT_NEAR(z[4], 0.5, 1e-15);
  EXPECT_NEAR(z[5], -0.5, 1e-15);
  EXPECT_NEAR(z[6], -0.5, 1e-15);
  EXPECT_NEAR(z[7], -0.5, 1e-15);
}

// Clearing leaves fill-in records for later and a refactorisation takes
// zeros for them; values a caller loads into a fill-in position it asked for
// after the ordering, and Gmin on a diagonal that is a fill-in, must count
// all the same, and a fill-in must read zero after a clear.
TEST(SparseMatrix, FillinPositionsKeepTheirValuesAcrossClears) {
  bool tried = false;
  for (unsigned seed = 1; seed <= 40 && !tried; ++seed) {
    const int n = 30;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(0.5, 1.5);
    std::vector<Stamp> stamps;
    std::map<std::pair<int, int>, double> dense;
    auto stamp = [&](int r, int c, double v) {
      stamps.push_back({r, c, v});
      dense[{r, c}] += v;
    };
    for (int i = 1; i <= n; ++i) {
      if (rng() % 4 != 0) stamp(i, i, 4 + value(rng));
      stamp(i, i % n + 1, value(rng));
      stamp(i % n + 1, i, -value(rng));
      stamp(i, 1 + static_cast<int>(rng() % n), value(rng));
    }
    Matrix a;
    a.Load(stamps);
    if (a->Factor() != 0) continue;
    // A fill-in off the diagonal, and the diagonals that are fill-ins.
    std::pair<int, int> fillin{0, 0};
    std::vector<std::pair<int, int>> diagonals;
    for (int c = 1; c <= a->size; ++c)
      for (const SparseElement* e = a->firstInCol[c]; e; e = e->nextInCol) {
        const std::pair<int, int> at{a->intToExtRow[e->row], a->intToExtCol[c]};
        if (e->row == c) diagonals.push_back(at);
        if (!dense.count(at) && e->row != c) fillin = at;
      }
    const bool fillinDiagonal =
        std::any_of(diagonals.begin(), diagonals.end(), [&](const auto& at) { return !dense.count(at); });
    if (fillin.first == 0 || !fillinDiagonal) continue;
    tried = true;

    std::vector<std::vector<double>> reference(n, std::vector<double>(n, 0.0));
    for (const auto& [at, v] : dense) reference[at.first - 1][at.second - 1] = v;
    for (const auto& at : diagonals) reference[at.first - 1][at.second - 1] += 0.25;
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = 1 + i % 3;
    std::vector<double> rhs(n + 1, 0.0);
    std::copy(b.begin(), b.end(), rhs.begin() + 1);
    auto check = [&](const char* what) {
      ASSERT_EQ(a->Factor(), 0) << seed << " " << what;
      std::vector<double> x = a.Solve(rhs);
      EXPECT_LE(RelativeDifference(std::vector<double>(x.begin() + 1, x.end()), DenseSolve(reference, b)),
                1e-12)
          << seed << " " << what;
    };
    // Gmin after a plain clear and load, twice (the first after the ordering).
    for (const char* what : {"gmin", "gmin again"}) {
      a.Reload(stamps);
      a->AddToDiagonal(0.25);
      check(what);
    }
    // A fill-in position asked for after a clear reads zero, and what is
    // loaded into it counts, after a clear too.
    a->Clear();
    SparseElement* h = a->GetElement(fillin.first, fillin.second);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->re, 0) << seed;
    EXPECT_EQ(h->im, 0) << seed;
    reference[fillin.first - 1][fillin.second - 1] += 0.5;
    for (size_t i = 0; i < stamps.size(); ++i) a.handles[i]->re += stamps[i].re;
    h->re += 0.5;
    a->AddToDiagonal(0.25);
    check("handed out");
    a.Reload(stamps);
    h->re += 0.5;
    a->AddToDiagonal(0.25);
    check("handed out, cleared");
  }
  EXPECT_TRUE(tried);
}

// After a whole ordering the column lists and the solve's arrays come from
// the ordering's own line arrays. Built again from the lists alone, as for a
// matrix whose arrays were given back, they must come out the same, with
// every record's value at its place in column order, each column's list in
// row order and each row's copy of the factors right of the diagonal equal
// to its entry by columns. Random systems from sparse to dense, and a grid
// (which fills in far beyond its stamps), real and complex.
TEST(SparseMatrix, OrderingFinishAgreesWithArraysBuiltFromTheLists) {
  std::mt19937 rng(2718);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int complexMode = 0; complexMode <= 1; ++complexMode) {
    for (double density : {0.0, 0.02, 0.2, 0.7}) {
      // Density 0: a 30 by 30 grid.
      const int side = 30;
      const int n = density == 0 ? side * side : 80;
      auto im = [&] { return complexMode ? value(rng) : 0.0; };
      Matrix a({}, 0, complexMode != 0);
      std::vector<Stamp> stamps;
      for (int i = 1; i <= n; ++i) {
        stamps.push_back({i, i, 4.5 + value(rng), im()});
        for (int j = 1; j <= n; ++j) {
          const int dr = (i - 1) / side - (j - 1) / side;
          const int dc = (i - 1) % side - (j - 1) % side;
          const bool near = std::abs(dr) + std::abs(dc) == 1;
          if (i != j && (density == 0 ? near : rng() % 1000 < density * 1000))
            stamps.push_back({i, j, density == 0 ? -1.0 : value(rng) / n, im()});
        }
      }
      std::shuffle(stamps.begin(), stamps.end(), rng);
      a.Load(stamps);
      ASSERT_EQ(complexMode ? MatrixFactorComplex(a.m) : a->Factor(), 0) << density;
      SparseMatrix* m = a.m;
      const int entries = m->colStart[n + 1];
      const int upper = m->rowStart[n + 1];
      const int width = m->valuesComplex ? 2 : 1;
      EXPECT_GT(entries, static_cast<int>(stamps.size())) << density;  // it filled in
      std::int32_t k = 0;
      m->ForEachRecord([&](SparseElement& e) {
        const std::int32_t p = m->valueSlot[k++];
        EXPECT_EQ(m->colRows[p], e.row);
        EXPECT_TRUE(p >= m->colStart[e.col] && p < m->colStart[e.col + 1]);
        EXPECT_EQ(m->colValues[width * p], e.re);
        if (width == 2) {
          EXPECT_EQ(m->colValues[width * p + 1], e.im);
        }
      });
      EXPECT_EQ(k, entries);
      for (int c = 1; c <= n; ++c) {
        std::int32_t p = m->colStart[c];
        for (const SparseElement* e = m->firstInCol[c]; e; e = e->nextInCol, ++p) {
          ASSERT_LT(p, m->colStart[c + 1]);
          EXPECT_EQ(e->col, c);
          EXPECT_EQ(e->row, m->colRows[p]);
          if (p > m->colStart[c]) {
            EXPECT_LT(m->colRows[p - 1], e->row);
          }
        }
        EXPECT_EQ(p, m->colStart[c + 1]);
        ASSERT_GE(m->colDiag[c], 0);
        EXPECT_EQ(m->colRows[m->colDiag[c]], c);
      }
      for (int r = 1; r <= n; ++r)
        for (std::int32_t p = m->rowStart[r]; p < m->rowStart[r + 1]; ++p) {
          const int c = m->rowCols[p];
          const std::int32_t* first = m->colRows + m->colStart[c];
          const std::int32_t* diagonal = m->colRows + m->colDiag[c];
          const std::int32_t q = static_cast<std::int32_t>(std::find(first, diagonal, r) - m->colRows);
          ASSERT_LT(q, m->colDiag[c]) << r << " " << c;
          for (int w = 0; w < width; ++w) EXPECT_EQ(m->rowValues[width * p + w], m->colValues[width * q + w]);
          if (p > m->rowStart[r]) {
            EXPECT_LT(m->rowCols[p - 1], c);
          }
        }
      const std::vector<std::int32_t> finished[] = {
          {m->colStart + 1, m->colStart + n + 2}, {m->colDiag + 1, m->colDiag + n + 1},
          {m->colRows, m->colRows + entries},     {m->valueSlot, m->valueSlot + entries},
          {m->rowStart + 1, m->rowStart + n + 2}, {m->rowCols, m->rowCols + upper}};
      m->FreeCompact();
      ASSERT_TRUE(m->BuildCompact());
      const std::vector<std::int32_t> built[] = {
          {m->colStart + 1, m->colStart + n + 2}, {m->colDiag + 1, m->colDiag + n + 1},
          {m->colRows, m->colRows + entries},     {m->valueSlot, m->valueSlot + entries},
          {m->rowStart + 1, m->rowStart + n + 2}, {m->rowCols, m->rowCols + upper}};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(finished[i], built[i]) << density << " array " << i;
    }
  }
}

// A supply rail shared by most nodes of a long chain with links across it:
// the rail's column is long enough to be searched through an index of its
// keys, and takes fill-ins from the nodes off the rail (next to the
// tombstones of eliminated rows, and far from them) while it loses a slot at
// every step. The solution must satisfy the system it was given.
TEST(SparseMatrix, LongRailColumnTakesFillinsAndSolves) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> value(0.1, 1.0);
  const int n = 3000;
  const int rail = n;
  for (int complexMode = 0; complexMode <= 1; ++complexMode) {
    auto im = [&] { return complexMode ? 0.1 * value(rng) : 0.0; };
    std::vector<Stamp> stamps;
    auto link = [&](int a, int b) {
      const double g = value(rng);
      const double gi = im();
      for (Stamp s : {Stamp{a, a, g, gi}, Stamp{b, b, g, gi}, Stamp{a, b, -g, -gi}, Stamp{b, a, -g, -gi}})
        stamps.push_back(s);
    };
    // The rows' identities follow the external numbers, the rail's last.
    for (int i = 1; i < rail; ++i) stamps.push_back({i, i, 1e-3, 0});  // to ground
    const int cluster = rail - 100;
    for (int i = 1; i < rail; ++i) {
      if (i < cluster) {
        if (i > 1) link(i - 1, i);
        if (rng() % 5 != 0) link(i, rail);  // most nodes sit on the rail
        if (i > 40 && rng() % 7 == 0) link(i, i - 1 - static_cast<int>(rng() % 40));  // across the chain
      } else {
        if (rng() % 10 == 0) link(i, rail);
        link(i, cluster + static_cast<int>(rng() % (i - cluster + 1)) - 1);
      }
    }
    stamps.push_back({rail, rail, 1e3, 0});
    Matrix a({}, 0, complexMode != 0);
    a.Load(stamps);
    ASSERT_EQ(complexMode ? MatrixFactorComplex(a.m) : a->Factor(), 0);
    EXPECT_GT(a->fillinCount, 0);
    std::vector<std::complex<double>> b(n + 1), ax(n + 1);
    for (int i = 1; i <= n; ++i) b[i] = {value(rng), complexMode ? value(rng) : 0.0};
    std::vector<double> rhs(2 * (n + 1)), x(2 * (n + 1));
    for (int i = 1; i <= n; ++i) {
      if (complexMode) {
        rhs[2 * i] = b[i].real(), rhs[2 * i + 1] = b[i].imag();
      } else {
        rhs[i] = b[i].real();
      }
    }
    a->Solve(rhs.data(), x.data());
    auto solution = [&](int i) {
      return complexMode ? std::complex<double>(x[2 * i], x[2 * i + 1]) : std::complex<double>(x[i], 0);
    };
    for (const Stamp& s : stamps) ax[s.row] += std::complex<double>(s.re, s.im) * solution(s.col);
    double worst = 0;
    for (int i = 1; i <= n; ++i) worst = std::max(worst, std::abs(ax[i] - b[i]));
    EXPECT_LT(worst, 1e-9) << "complex " << complexMode;
  }
}

// A ladder long enough that the line index places each record in its column
// as it reads it (a ladder's records come node by node, nearly in row order
// in every column), with a tap every hundred nodes to the next few nodes (a
// column of nine entries), built three ways: node by node; with the stamps
// of its second half shuffled, so that the placement gives up part way and
// the columns are filled from the rows; and all shuffled, so that it gives
// up early. Each ordering must solve the system it was given.
TEST(SparseMatrix, LongLadderSolvesWhateverTheOrderOfItsRecords) {
  const int nodes = 50000;
  std::vector<Stamp> byNode;
  auto conductance = [&byNode](int a, int b, double g) {
    for (Stamp s : {Stamp{a, a, g}, Stamp{b, b, g}, Stamp{a, b, -g}, Stamp{b, a, -g}})
      if (s.row != 0 && s.col != 0) byNode.push_back(s);
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> value(0.5, 2.0);
  for (int i = 1; i <= nodes; ++i) {
    if (i < nodes) conductance(i, i + 1, 1e-3 * value(rng));
    for (int k = 2; i % 100 == 0 && k < 8 && i + k <= nodes; ++k) conductance(i, i + k, 1e-4 * value(rng));
    conductance(i, 0, 2e-3 * value(rng));
  }
  byNode.push_back({1, nodes + 1, 1});  // the source at node 1 and its branch
  byNode.push_back({nodes + 1, 1, 1});
  std::vector<Stamp> halfShuffled = byNode;
  std::shuffle(halfShuffled.begin() + static_cast<std::ptrdiff_t>(halfShuffled.size() / 2),
               halfShuffled.end(), rng);
  std::vector<Stamp> shuffled = byNode;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  const int n = nodes + 1;
  std::vector<double> b(n + 1);
  for (int i = 1; i <= n; ++i) b[i] = value(rng);
  const std::vector<Stamp>* orders[] = {&byNode, &halfShuffled, &shuffled};
  for (int order = 0; order < 3; ++order) {
    const std::vector<Stamp>* stamps = orders[order];
    Matrix a;
    a.Load(*stamps);
    ASSERT_EQ(a->Factor(), 0);
    const std::vector<double> x = a.Solve(b);
    std::vector<double> ax(n + 1, 0.0);
    for (const Stamp& s : *stamps) ax[s.row] += s.re * x[s.col];
    double worst = 0;
    for (int i = 1; i <= n; ++i) worst = std::max(worst, std::fabs(ax[i] - b[i]));
    EXPECT_LT(worst, 1e-9) << "order " << order;
  }
}
