// Small dense real matrices of the periodic-steady-state iteration: rows are
// separate blocks reached through a row-pointer array, with LU decomposition
// by partial pivoting (kept in a permutation column), substitution, inversion
// and the products that turn per-row coefficient lists into dense rows.
#pragma once

#include <cstdint>

#include "core/errors/result_codes.h"

namespace orvx {

// A matrix is handled through its row-pointer array: m[i][j] is element
// (i, j), indices from 0. The header with the counts sits just ahead of it.
using DenseMatrix = double**;

struct DenseMatrixHeader {
  std::int32_t rows;
  std::int32_t columns;
  char** labels;  // optional row labels, one per row; null when none
};

int dmatrix_rows(const DenseMatrix m);
int dmatrix_columns(const DenseMatrix m);
DenseMatrixHeader* dmatrix_header(DenseMatrix m);

// Per-row coefficient lists of sparse rows: entry (column, coefficient).
struct CoefficientEntry {
  std::int32_t column;
  double coefficient;
  CoefficientEntry* next;
};
struct CoefficientLists {
  std::int32_t rowCount;
  CoefficientEntry** rows;  // one list head per row, null for an empty row
};

// Result codes beyond 0.
inline constexpr int kDenseSizeMismatch = 101;

// Null after reporting out of memory (15002) once; elements uninitialised.
DenseMatrix dmatrix_alloc(int rows, int columns);
// mode 0: zeros; 1: identity; other modes leave the elements. Returns m.
DenseMatrix dmatrix_init(DenseMatrix m, int mode);
DenseMatrix dmatrix_create(int rows, int columns, int mode);
// 0, or kDenseSizeMismatch (nothing copied) when the destination is smaller.
int dmatrix_copy(DenseMatrix destination, const DenseMatrix source);
// result = b + a over the rows and columns of a; kDenseSizeMismatch (nothing
// written) when b or the result is smaller than a.
int dmatrix_add(DenseMatrix result, const DenseMatrix a, const DenseMatrix b);
// Frees the matrix and nulls the pointer: 1, or 0 when it was already null.
int dmatrix_free(DenseMatrix* m);
// Overwrites a by its LU factors; -1 when singular, else the row exchanges.
int dmatrix_lu_decompose(DenseMatrix a, DenseMatrix permutation);
// Solves with the factors; b is overwritten, the solution goes into column c of x.
void dmatrix_lu_solve(const DenseMatrix lu, DenseMatrix b, DenseMatrix x, const DenseMatrix permutation,
                      int c);
// result = inverse of a: 0; kErrSingularMatrix or kErrOutOfMemory with the result
// untouched; kDenseSizeMismatch when a is not square or the result too small.
int dmatrix_invert(DenseMatrix result, const DenseMatrix a);
// Rows of scale x C x M, and of C x M; rows with empty lists keep their values.
// Operand values below 1e-50 in magnitude are cleaned to 0 in M on the way.
void dmatrix_from_lists_scaled(DenseMatrix result, const CoefficientLists* c, DenseMatrix m, double scale);
void dmatrix_from_lists(DenseMatrix result, const CoefficientLists* c, DenseMatrix m);

// Test hook: the calling thread's allocations here fail from the (count + 1)-th
// on; a negative count lets them all succeed again.
void FailDenseAllocationsAfter(int count);

}  // namespace orvx
