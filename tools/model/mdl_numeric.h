// Small numeric routines of the model equations: junction and Meyer gate
// capacitances, a dense linear solve, table interpolation and logarithms
// that stay finite.
#pragma once

namespace orvx {

// Depletion capacitance at v: c0 when vj, m are not positive or fc > 0.999;
// linear extension above fc*vj; 0 when 1 - v/vj is not positive.
double JunctionCapacitance(double v, double c0, double vj, double m, double fc);

// Gate capacitances of the Meyer model (cgs, cgd, cgb).
void MeyerCapacitances(double vgs, double vgd, double vgb, double ovlGS, double ovlGD, double ovlGB,
                       double vdsat, double von, double cox, double phi, double* cgs, double* cgd,
                       double* cgb);

// Gaussian elimination with partial pivoting of the 1-based n x n matrix
// stored with a row stride of 6 (element (r, c) at (r-1)*6 + (c-1)).
// rhs and solution are 1-based too; a zero pivot sets *singular.
void SolveLinearSystem(int n, double* matrix, double* rhs, double* solution, bool* singular);

// Linear interpolation in an ascending table; the search stops at xs[k] = 0.
// Not found: *outOfRange is set and the result is -1.
double InterpolateTable(int count, double x, const double* xs, const double* ys, bool* outOfRange);

// ln x and log10 x, -30 for x <= 0.
double SafeLog(double x);
double SafeLog10(double x);

// Sets v to 0 when |v| is not above 1e-4; returns |v| as it was.
double ZeroIfTiny(double& v);

}  // namespace orvx
