/*
 * Reduces the system to upper triangular form, then finds the unknowns from the last row up, all
 * inside the caller's two arrays.
 */
#include "core/math/linear_system.h"

#include <cmath>
#include <utility>

namespace orvx {

int SolveLinearSystem(double* matrix, double* rhs, int n) {
  if (n < 1 || n > kLinearSystemMaxOrder) return 1;
  auto a = [matrix](int i, int j) -> double& { return matrix[i * kLinearSystemMaxOrder + j]; };
  int singular = 0;
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a(i, k)) > std::fabs(a(pivot, k))) pivot = i;
    if (a(pivot, k) == 0) {
      singular = 1;  // nothing to eliminate in this column
      continue;
    }
    if (pivot != k) {
      for (int j = 0; j < n; ++j) std::swap(a(k, j), a(pivot, j));
      std::swap(rhs[k], rhs[pivot]);
    }
    for (int i = k + 1; i < n; ++i) {
      if (a(i, k) == 0) continue;
      const double f = a(i, k) / a(k, k);
      // Cells left of column k take no further part in the solution, so the update starts at k.
      for (int j = k; j < n; ++j)
        if (a(k, j) != 0) a(i, j) -= f * a(k, j);
      rhs[i] -= f * rhs[k];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = rhs[i];
    // Zero cells are skipped so that an infinite unknown cannot turn the sum into NaN through 0 *
    // inf.
    for (int j = i + 1; j < n; ++j)
      if (a(i, j) != 0) s -= a(i, j) * rhs[j];
    if (a(i, i) == 0) {
      singular = 1;
      rhs[i] = 0;
      continue;
    }
    rhs[i] = s / a(i, i);
  }
  return singular;
}

}  // namespace orvx
