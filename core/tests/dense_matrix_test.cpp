#include "core/dense/dense_matrix.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"

using namespace orvx;

namespace {

DenseMatrix FromRows(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  const int m = n ? static_cast<int>(rows[0].size()) : 0;
  DenseMatrix d = dmatrix_alloc(n, m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) d[i][j] = rows[i][j];
  return d;
}

}  // namespace

TEST(DenseMatrix, CreateInitialisesByMode) {
  DenseMatrix id = dmatrix_create(3, 3, 1);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(dmatrix_rows(id), 3);
  EXPECT_EQ(dmatrix_columns(id), 3);
  EXPECT_EQ(dmatrix_header(id)->labels, nullptr);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(id[i][j], i == j ? 1.0 : 0.0);
  dmatrix_init(id, 7);  // other modes leave the elements
  EXPECT_EQ(id[1][1], 1.0);
  dmatrix_init(id, 0);
  EXPECT_EQ(id[1][1], 0.0);
  EXPECT_EQ(dmatrix_free(&id), 1);
  EXPECT_EQ(id, nullptr);
  EXPECT_EQ(dmatrix_free(&id), 0);
}

TEST(DenseMatrix, LuDecomposeCountsExchangesOrReportsSingular) {
  struct Case {
    std::vector<std::vector<double>> a;
    int result;
  } cases[] = {
      {{{0, 1}, {1, 0}}, 1},
      {{{1, 2}, {2, 4}}, -1},  // second pivot exactly zero
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0},
      {{{1, 5}, {-1, 2}}, 0},  // equal candidates: the first in position order
      {{{0, 0}, {0, 3}}, -1},
  };
  for (const Case& c : cases) {
    DenseMatrix a = FromRows(c.a);
    const int n = static_cast<int>(c.a.size());
    DenseMatrix p = dmatrix_create(n, 1, 0);
    EXPECT_EQ(dmatrix_lu_decompose(a, p), c.result);
    dmatrix_free(&a);
    dmatrix_free(&p);
  }
}

TEST(DenseMatrix, InvertByHandAndSingularLeavesTheResult) {
  DenseMatrix a = FromRows({{4, 7}, {2, 6}});
  DenseMatrix r = dmatrix_create(2, 2, 0);
  ASSERT_EQ(dmatrix_invert(r, a), 0);
  const double expected[2][2] = {{0.6, -0.7}, {-0.2, 0.4}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(r[i][j], expected[i][j], 1e-15);
  EXPECT_EQ(a[0][0], 4);  // the operand is not touched

  DenseMatrix s = FromRows({{1, 2}, {2, 4}});
  EXPECT_EQ(dmatrix_invert(r, s), kErrSingularMatrix);
  EXPECT_NEAR(r[0][1], -0.7, 1e-15);

  DenseMatrix wide = dmatrix_create(2, 3, 0);
  EXPECT_EQ(dmatrix_invert(r, wide), kDenseSizeMismatch);

  // A 3 x 3 that needs pivoting: A * inverse = identity.
  DenseMatrix b = FromRows({{0, 2, 1}, {1, 1, 0}, {3, 0, 1}});
  DenseMatrix bi = dmatrix_create(3, 3, 0);
  ASSERT_EQ(dmatrix_invert(bi, b), 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += b[i][k] * bi[k][j];
      EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-15);
    }
  for (DenseMatrix* m : {&a, &r, &s, &wide, &b, &bi}) dmatrix_free(m);
}

TEST(DenseMatrix, CopyAndAddCheckSizes) {
  DenseMatrix a = FromRows({{1, 2}, {3, 4}});
  DenseMatrix b = FromRows({{10, 20}, {30, 40}});
  DenseMatrix big = dmatrix_create(3, 3, 0);
  DenseMatrix small = dmatrix_create(1, 2, 0);
  EXPECT_EQ(dmatrix_add(big, a, b), 0);
  EXPECT_EQ(big[1][1], 44);
  EXPECT_EQ(big[2][2], 0);
  EXPECT_EQ(dmatrix_copy(big, b), 0);
  EXPECT_EQ(big[1][0], 30);
  EXPECT_EQ(dmatrix_copy(small, a), kDenseSizeMismatch);
  EXPECT_EQ(small[0][0], 0);
  EXPECT_EQ(dmatrix_add(small, a, b), kDenseSizeMismatch);
  EXPECT_EQ(dmatrix_add(big, a, small), kDenseSizeMismatch);
  for (DenseMatrix* m : {&a, &b, &big, &small}) dmatrix_free(m);
}

// C = [[2 at column 1, 3 at column 0], [], [1 at column 2]] times M.
TEST(DenseMatrix, RowsFromCoefficientLists) {
  CoefficientEntry r0b{0, 3.0, nullptr};
  CoefficientEntry r0a{1, 2.0, &r0b};
  CoefficientEntry r2{2, 0.0, nullptr};
  CoefficientEntry* heads[3] = {&r0a, nullptr, &r2};
  CoefficientLists c{3, heads};

  DenseMatrix m = FromRows({{1, 2, 3}, {4, 1e-60, 6}, {1e-60, 8, 9}});
  DenseMatrix r = dmatrix_create(3, 3, 0);
  r[1][0] = 77;
  dmatrix_from_lists_scaled(r, &c, m, 0.5);
  // Row 0: 0.5 * (2 * M[1][j] + 3 * M[0][j]), the 1e-60 operand adds nothing.
  EXPECT_EQ(r[0][0], 0.5 * 3 * 1 + 0.5 * 2 * 4);
  EXPECT_EQ(r[0][1], 0.5 * 3 * 2);
  EXPECT_EQ(r[0][2], 0.5 * 3 * 3 + 0.5 * 2 * 6);
  EXPECT_EQ(m[1][1], 0.0);  // cleaned
  EXPECT_EQ(r[1][0], 77);   // empty list: the row keeps its values
  EXPECT_EQ(m[2][0], 0.0);  // a zero coefficient still cleans in the scaled form
  EXPECT_EQ(r[2][1], 0.0);

  m[1][1] = 1e-60;
  m[2][0] = 1e-60;
  dmatrix_from_lists(r, &c, m);
  EXPECT_EQ(r[0][0], 3.0 + 8.0);
  EXPECT_EQ(m[1][1], 0.0);
  EXPECT_EQ(m[2][0], 1e-60);  // a zero coefficient is skipped before cleaning
  dmatrix_free(&m);
  dmatrix_free(&r);
}

TEST(DenseMatrix, FailedRowAllocationFreesAndReportsOnce) {
  doubles::RecordingMessages messages;
  ScopedServicesReset reset;
  Services::SetMessages(&messages);
  FailDenseAllocationsAfter(3);  // the block, rows 1 and 2; row 3 fails
  DenseMatrix m = dmatrix_alloc(5, 4);
  FailDenseAllocationsAfter(-1);
  EXPECT_EQ(m, nullptr);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].style, 16u);

  FailDenseAllocationsAfter(0);
  EXPECT_EQ(dmatrix_create(2, 2, 1), nullptr);
  FailDenseAllocationsAfter(-1);
  EXPECT_EQ(messages.messages.size(), 2u);

  DenseMatrix a = FromRows({{4, 7}, {2, 6}});
  DenseMatrix r = dmatrix_create(2, 2, 0);
  FailDenseAllocationsAfter(1);
  EXPECT_EQ(dmatrix_invert(r, a), kErrOutOfMemory);
  FailDenseAllocationsAfter(-1);
  EXPECT_EQ(r[0][0], 0);
  dmatrix_free(&a);
  dmatrix_free(&r);
}
