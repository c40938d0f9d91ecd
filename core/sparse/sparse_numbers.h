// The arithmetic the factorisation's files share: the block of the least
// Markowitz products and their cap, the magnitude limits of the factors and
// the complex update.
#pragma once

#include <cmath>
#include <cstdint>

namespace orvx::sparse_numbers {

// Indices per block of the least products.
inline constexpr int kProductBlock = 16;

// Markowitz products are capped, so that they never overflow.
inline constexpr std::int32_t kMaxProduct = 2147483646;

inline std::int32_t CappedProduct(std::int32_t a, std::int32_t b) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  return p >= kMaxProduct ? kMaxProduct : static_cast<std::int32_t>(p);
}

inline bool IsZeroOrNaN(double x) { return x == 0 || std::isnan(x); }

inline constexpr double kTiny = 1e-100;
inline constexpr double kHuge = 1e100;

// How plain a lower factor is: 0 outside the magnitude limits, 1 within
// them, 2 also within 1e-50 and 1e50 (the range the indirect update limits
// its factors to).
inline std::uint8_t PlainLevel(double l) {
  const double a = std::fabs(l);
  if (!(a > kTiny && a < kHuge)) return 0;
  return a >= 1e-50 && a <= 1e50 ? 2 : 1;
}

// A lower-triangle value brought into 1e-50..1e50 in magnitude with its sign
// kept, so that the indirect update never multiplies by an exact zero (which
// keeps the operation count of a column fixed) nor overflows.
inline double Limited(double x) {
  if (x == 0) return 1e-50;
  const double a = std::fabs(x);
  if (a < 1e-50) return x > 0 ? 1e-50 : -1e-50;
  if (a > 1e50) return x > 0 ? 1e50 : -1e50;
  return x;
}

// target -= a * b in complex arithmetic.
inline void SubtractProduct(double& targetRe, double& targetIm, double aRe, double aIm, double bRe, double bIm) {
  targetRe -= aRe * bRe - aIm * bIm;
  targetIm -= aRe * bIm + aIm * bRe;
}

}  // namespace orvx::sparse_numbers
