// Special functions of the expression language: factorial, harmonic
// numbers, integer powers, Bessel functions by series for complex
// arguments, Legendre polynomials, the principal branch of Lambert W, and
// finite sums and products over a loop variable.
#pragma once

#include <cstdint>

#include "core/math/complex_value.h"

namespace orvx {

class CRPNHeader;

inline constexpr int kLegendreOrders = 32;  // orders 0..31

double Factorial(int n);       // 1 for n < 0; n capped at 170
double HarmonicNumber(int n);  // 0 for n <= 0
double IntegerPower(double x, int n);
void ComplexBesselJ(ComplexValue& result, int n, const ComplexValue& z, int terms);
// Each term taken (of the series and of the finite sum) counts against
// *budget when given; the sums end when it runs out.
void ComplexBesselY(ComplexValue& result, int n, const ComplexValue& z, int terms, int64_t* budget = nullptr);
void LambertW(ComplexValue& z);
// Fills the coefficient table (done once, on first use, from any thread).
void InitLegendreTable();
// 0, or 1 when the order is outside 0..31.
int LegendreP(ComplexValue& result, int n, const ComplexValue& x);
// SERIES (574) or PROD (577) of the branch sub-expression over the loop
// variable from start to end; a failing term ends the loop, and so does
// the end of *budget (one step per iteration, nested loops included).
void SeriesOrProduct(ComplexValue& result, double* loopVariable, CRPNHeader& header, double start, double end,
                     int branch, int op, int64_t& budget);

}  // namespace orvx
