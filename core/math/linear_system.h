// Small dense linear systems by Gaussian elimination with partial pivoting:
// the normal equations of the curve fits and the Fourier code's systems.
#pragma once

namespace orvx {

inline constexpr int kLinearSystemMaxOrder = 9;  // equations; also the matrix's row stride

// Solves matrix * x = rhs for n equations (1..9; the matrix stored row by
// row with a stride of 9) in place: the matrix is reduced and x replaces
// rhs. Pivot rows are the largest in magnitude at or below the diagonal (the
// lowest such row on ties). A singular system still yields a solution: a
// column with nothing to pivot on is passed over and an unknown whose
// diagonal is 0 is taken as 0, so rhs always ends holding coefficients.
// Returns 0, or 1 when the system was singular (or n out of range: nothing
// done).
int SolveLinearSystem(double* matrix, double* rhs, int n);

}  // namespace orvx
