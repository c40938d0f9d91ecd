// Gaussian elimination of the curve fits' normal equations: a system that
// needs row swaps, the lowest row on a pivot tie, and singular systems that
// still end with coefficients in the right-hand side.
#include "core/math/linear_system.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

constexpr int S = kLinearSystemMaxOrder;

TEST(LinearSystem, SolvesWithRowSwaps) {
  // A zero on the first diagonal: the solution needs a swap.
  double a[S * S] = {};
  const double rows[3][3] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 3}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i * S + j] = rows[i][j];
  double rhs[3] = {2 * 2 + 3, 1 + 2 + 3, 2 + 2 + 9};  // x = (1, 2, 3)
  EXPECT_EQ(SolveLinearSystem(a, rhs, 3), 0);
  EXPECT_NEAR(rhs[0], 1, 1e-15);
  EXPECT_NEAR(rhs[1], 2, 1e-15);
  EXPECT_NEAR(rhs[2], 3, 1e-15);
}

TEST(LinearSystem, PivotTiesTakeTheLowestRow) {
  // Rows 0 and 1 tie at |2| in column 0: row 0 stays the pivot, so row 1
  // is reduced by exactly 1 x row 0 (a swap would reduce by -1 x row 1).
  double a[S * S] = {};
  a[0] = 2, a[1] = 1;
  a[S] = -2, a[S + 1] = 3;
  double rhs[2] = {4, 4};  // x = (1, 2)
  EXPECT_EQ(SolveLinearSystem(a, rhs, 2), 0);
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(a[S + 1], 4);
  EXPECT_DOUBLE_EQ(rhs[0], 1);
  EXPECT_DOUBLE_EQ(rhs[1], 2);
}

TEST(LinearSystem, SingularSystemsEndWithCoefficients) {
  // The normal equations of three points at x = 0 for a line: n = 3, every
  // other sum 0. c0 is the mean of y, c1 (no information) 0 - not the sum
  // left in the right-hand side.
  double a[S * S] = {};
  a[0] = 3;
  double rhs[2] = {6, 0};
  EXPECT_EQ(SolveLinearSystem(a, rhs, 2), 1);
  EXPECT_DOUBLE_EQ(rhs[0], 2);
  EXPECT_EQ(rhs[1], 0);
  double none[S * S] = {};
  double b[1] = {5};
  EXPECT_EQ(SolveLinearSystem(none, b, 0), 1);
  EXPECT_EQ(SolveLinearSystem(none, b, 10), 1);
  EXPECT_EQ(b[0], 5);
}

}  // namespace
}  // namespace orvx
