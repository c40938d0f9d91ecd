#include "core/dense/dense_matrix.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "core/report/report_message.h"

namespace orvx {

namespace {

constexpr std::size_t kHeaderBytes = sizeof(DenseMatrixHeader);
static_assert(kHeaderBytes % alignof(double*) == 0);

// Test hook state: allocations left before they fail (negative: never fail).
thread_local int allocationsBeforeFailure = -1;

// The rows are small and short-lived: plain heap blocks, without the
// program heap's recovery.
void* PlainMalloc(std::size_t bytes) {
  if (allocationsBeforeFailure == 0) return nullptr;
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  return std::malloc(bytes ? bytes : 1);
}

char* BlockOf(DenseMatrix m) { return reinterpret_cast<char*>(m) - kHeaderBytes; }

// Out of memory is shown to the user (there is no recovery for these blocks)
// and the caller turns the null into its "already reported" failure.
void ReportOutOfMemory() { ReportMessage(nullptr, 0, "E", kErrOutOfMemory); }

}  // namespace

void FailDenseAllocationsAfter(int count) { allocationsBeforeFailure = count; }

DenseMatrixHeader* dmatrix_header(DenseMatrix m) { return reinterpret_cast<DenseMatrixHeader*>(BlockOf(m)); }
int dmatrix_rows(const DenseMatrix m) { return dmatrix_header(m)->rows; }
int dmatrix_columns(const DenseMatrix m) { return dmatrix_header(m)->columns; }

DenseMatrix dmatrix_alloc(int rows, int columns) {
  if (rows < 0 || columns < 0) return nullptr;
  void* block = PlainMalloc(kHeaderBytes + static_cast<std::size_t>(rows) * sizeof(double*));
  if (!block) {
    ReportOutOfMemory();
    return nullptr;
  }
  auto* header = static_cast<DenseMatrixHeader*>(block);
  header->rows = rows;
  header->columns = columns;
  header->labels = nullptr;
  auto m = reinterpret_cast<DenseMatrix>(static_cast<char*>(block) + kHeaderBytes);
  for (int i = 0; i < rows; ++i) {
    m[i] = static_cast<double*>(PlainMalloc(static_cast<std::size_t>(columns) * sizeof(double)));
    if (!m[i]) {
      for (int j = 0; j < i; ++j) std::free(m[j]);
      std::free(block);
      ReportOutOfMemory();
      return nullptr;
    }
  }
  return m;
}

DenseMatrix dmatrix_init(DenseMatrix m, int mode) {
  if (!m || (mode != 0 && mode != 1)) return m;
  const int rows = dmatrix_rows(m);
  const int columns = dmatrix_columns(m);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) m[i][j] = (mode == 1 && i == j) ? 1.0 : 0.0;
  return m;
}

DenseMatrix dmatrix_create(int rows, int columns, int mode) {
  DenseMatrix m = dmatrix_alloc(rows, columns);
  return m ? dmatrix_init(m, mode) : nullptr;
}

int dmatrix_copy(DenseMatrix destination, const DenseMatrix source) {
  const int rows = dmatrix_rows(source);
  const int columns = dmatrix_columns(source);
  if (dmatrix_rows(destination) < rows || dmatrix_columns(destination) < columns) return kDenseSizeMismatch;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) destination[i][j] = source[i][j];
  return 0;
}

int dmatrix_add(DenseMatrix result, const DenseMatrix a, const DenseMatrix b) {
  const int rows = dmatrix_rows(a);
  const int columns = dmatrix_columns(a);
  if (dmatrix_rows(b) < rows || dmatrix_columns(b) < columns || dmatrix_rows(result) < rows ||
      dmatrix_columns(result) < columns)
    return kDenseSizeMismatch;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) result[i][j] = b[i][j] + a[i][j];
  return 0;
}

int dmatrix_free(DenseMatrix* m) {
  if (!m || !*m) return 0;
  DenseMatrix handle = *m;
  DenseMatrixHeader* header = dmatrix_header(handle);
  for (int i = 0; i < header->rows; ++i) {
    std::free(handle[i]);
    if (header->labels) std::free(header->labels[i]);
  }
  std::free(header->labels);
  std::free(header);
  *m = nullptr;
  return 1;
}

int dmatrix_lu_decompose(DenseMatrix a, DenseMatrix permutation) {
  const int n = dmatrix_columns(a);
  auto p = [&](int i) { return static_cast<int>(permutation[i][0]); };
  for (int i = 0; i < n; ++i) permutation[i][0] = i;
  int exchanges = 0;
  for (int k = 0; k < n; ++k) {
    int h = k;
    double largest = 0;
    for (int l = k; l < n; ++l) {
      const double v = std::fabs(a[p(l)][k]);
      if (v > largest) {
        largest = v;
        h = l;
      }
    }
    if (h != k) {
      std::swap(permutation[k][0], permutation[h][0]);
      ++exchanges;
    }
    const double* pivotRow = a[p(k)];
    if (pivotRow[k] == 0) return -1;
    for (int m = k + 1; m < n; ++m) {
      double* row = a[p(m)];
      row[k] = row[k] / pivotRow[k];
      for (int u = k + 1; u < n; ++u) row[u] = row[u] - pivotRow[u] * row[k];
    }
  }
  return exchanges;
}

void dmatrix_lu_solve(const DenseMatrix lu, DenseMatrix b, DenseMatrix x, const DenseMatrix permutation,
                      int c) {
  const int n = dmatrix_columns(lu);
  if (n == 0) return;
  auto p = [&](int i) { return static_cast<int>(permutation[i][0]); };
  for (int k = 0; k < n - 1; ++k)
    for (int j = k + 1; j < n; ++j) b[p(j)][0] = b[p(j)][0] - b[p(k)][0] * lu[p(j)][k];
  x[n - 1][c] = b[p(n - 1)][0] / lu[p(n - 1)][n - 1];
  for (int i = n - 2; i >= 0; --i) {
    double sum = 0;
    for (int j = i + 1; j < n; ++j) sum += x[j][c] * lu[p(i)][j];
    x[i][c] = (b[p(i)][0] - sum) / lu[p(i)][i];
  }
}

int dmatrix_invert(DenseMatrix result, const DenseMatrix a) {
  const int n = dmatrix_columns(a);
  if (dmatrix_rows(a) != n || dmatrix_rows(result) < n || dmatrix_columns(result) < n)
    return kDenseSizeMismatch;
  DenseMatrix w = dmatrix_alloc(n, n);
  DenseMatrix e = w ? dmatrix_alloc(n, 1) : nullptr;
  DenseMatrix p = e ? dmatrix_alloc(n, 1) : nullptr;
  int code = 0;
  if (!p) {
    code = kErrOutOfMemory;
  } else {
    dmatrix_copy(w, a);
    if (dmatrix_lu_decompose(w, p) < 0) {
      code = kErrSingularMatrix;
    } else {
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) e[j][0] = 0;
        e[i][0] = 1;
        dmatrix_lu_solve(w, e, result, p, i);
      }
    }
  }
  dmatrix_free(&w);
  dmatrix_free(&e);
  dmatrix_free(&p);
  return code;
}

void dmatrix_from_lists_scaled(DenseMatrix result, const CoefficientLists* c, DenseMatrix m, double scale) {
  const int n = c->rowCount;
  for (int i = 0; i < n; ++i) {
    const CoefficientEntry* list = c->rows[i];
    if (!list) continue;
    double* out = result[i];
    for (int j = 0; j < n; ++j) {
      out[j] = 0;
      for (const CoefficientEntry* e = list; e; e = e->next) {
        double& operand = m[e->column][j];
        if (std::fabs(operand) >= 1e-50)
          out[j] = scale * e->coefficient * operand + out[j];
        else
          operand = 0;
      }
    }
  }
}

void dmatrix_from_lists(DenseMatrix result, const CoefficientLists* c, DenseMatrix m) {
  const int n = c->rowCount;
  for (int i = 0; i < n; ++i) {
    const CoefficientEntry* list = c->rows[i];
    if (!list) continue;
    double* out = result[i];
    for (int j = 0; j < n; ++j) {
      out[j] = 0;
      for (const CoefficientEntry* e = list; e; e = e->next) {
        double& operand = m[e->column][j];
        if (operand == 0 || e->coefficient == 0) continue;
        if (std::fabs(operand) < 1e-50)
          operand = 0;
        else
          out[j] = operand * e->coefficient + out[j];
      }
    }
  }
}

}  // namespace orvx
