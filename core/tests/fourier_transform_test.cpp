// The radix-2 transform against a direct sum, both directions.
#include "core/math/fourier_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/errors/result_codes.h"

namespace orvx {
namespace {

// The direct sum of the transform of one direction (sign of the kernel's
// exponent), unscaled.
void DirectSum(const std::vector<double>& re, const std::vector<double>& im, double sign,
               std::vector<double>& outRe, std::vector<double>& outIm) {
  const std::size_t n = re.size();
  // The outputs are zeroed before the inputs are read, so they must be different vectors from re
  // and im.
  outRe.assign(n, 0);
  outIm.assign(n, 0);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t m = 0; m < n; ++m) {
      // Reducing k * m modulo n keeps the angle within one turn without changing the result, which
      // avoids rounding loss in large angles: for n = 64, 63 * 63 = 3969 becomes 1.
      const double a = sign * 2 * M_PI * static_cast<double>(k * m % n) / static_cast<double>(n);
      outRe[k] += re[m] * std::cos(a) - im[m] * std::sin(a);
      outIm[k] += re[m] * std::sin(a) + im[m] * std::cos(a);
    }
}

TEST(FourierTransform, BothDirectionsMatchTheDirectSum) {
  // One twiddle object serves all lengths and both directions, so values left from a previous
  // length or mode would show up as wrong sums.
  FourierTwiddles twiddles;
  for (int n : {2, 16, 64}) {
    std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      re[static_cast<std::size_t>(i)] = std::sin(0.7 * i) + 0.1 * i;
      im[static_cast<std::size_t>(i)] = std::cos(1.3 * i * i);
    }
    for (int mode : {kFourierForward, kFourierInverse}) {
      // The transform works in place, so each mode gets fresh copies and the originals stay
      // available for the direct sum.
      std::vector<double> wantRe, wantIm, r = re, m = im;
      DirectSum(re, im, mode == kFourierInverse ? 1 : -1, wantRe, wantIm);
      ASSERT_EQ(fouriertransform(r.data(), m.data(), n, mode, twiddles), 0);
      // Only the inverse is scaled, by 1/n, so a forward pass followed by an inverse one returns
      // the input.
      const double scale = mode == kFourierInverse ? 1.0 / n : 1.0;
      for (std::size_t k = 0; k < r.size(); ++k) {
        EXPECT_NEAR(r[k], wantRe[k] * scale, 1e-12 * n) << n << " " << mode << " " << k;
        EXPECT_NEAR(m[k], wantIm[k] * scale, 1e-12 * n) << n << " " << mode << " " << k;
      }
    }
  }
}

TEST(FourierTransform, RefusesLengthsThatAreNoPowerOfTwoAndUnknownModes) {
  FourierTwiddles twiddles;
  std::vector<double> re(12, 1.0), im(12, 0.0);
  EXPECT_EQ(fouriertransform(re.data(), im.data(), 12, kFourierInverse, twiddles), kErrOutOfMemory);
  EXPECT_EQ(fouriertransform(re.data(), im.data(), 0, kFourierInverse, twiddles), kErrOutOfMemory);
  // Length 8 is acceptable, so the unknown mode alone causes this refusal. It shares its error
  // code with the bad lengths.
  EXPECT_EQ(fouriertransform(re.data(), im.data(), 8, 7, twiddles), kErrOutOfMemory);
  EXPECT_EQ(re, std::vector<double>(12, 1.0));  // untouched
}

}  // namespace
}  // namespace orvx
