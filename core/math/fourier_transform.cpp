/*
 * Transforms complex samples in place by reordering them into bit-reversed order and then merging
 * blocks of 2, 4 and so on up to n. The caller owns the twiddle table, which is rewritten when the
 * length changes. Arguments and table are settled before the samples are touched.
 */
#include "core/math/fourier_transform.h"

#include <cmath>
#include <new>
#include <utility>

#include "core/errors/result_codes.h"

namespace orvx {
namespace {

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 is 8.
bool PowerOfTwo(int n) { return n >= 2 && (n & (n - 1)) == 0; }

int PrepareTwiddles(FourierTwiddles& w, int n) {
  if (w.length == n) return 0;
  try {
    w.cosines.resize(static_cast<std::size_t>(n / 2));
    w.sines.resize(static_cast<std::size_t>(n / 2));
  } catch (const std::bad_alloc&) {
    // Resets length as well, so a partly resized table cannot pass the length test on a later
    // call.
    w = FourierTwiddles{};
    return kErrOutOfMemory;
  }
  // Each angle is computed directly rather than by repeated rotation, so
  // the table carries no accumulated rounding at large n.
  for (int k = 0; k < n / 2; ++k) {
    const double a = 2 * M_PI * k / n;
    w.cosines[static_cast<std::size_t>(k)] = std::cos(a);
    w.sines[static_cast<std::size_t>(k)] = std::sin(a);
  }
  w.length = n;
  return 0;
}

}  // namespace

int fouriertransform(double* re, double* im, int n, int mode, FourierTwiddles& twiddles) {
  if (!PowerOfTwo(n) || (mode != kFourierForward && mode != kFourierInverse)) return kErrOutOfMemory;
  if (const int code = PrepareTwiddles(twiddles, n)) return code;
  // Bit-reversal permutation.
  for (int i = 1, j = 0; i < n; ++i) {
    // j counts in reversed bits, carrying from the top down: for n = 8 it runs 4, 2, 6, 1, 5, 3,
    // 7.
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    // Swaps each pair once; a second swap would undo the first.
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  const double sign = mode == kFourierInverse ? 1.0 : -1.0;
  for (int len = 2; len <= n; len <<= 1) {
    // The table's angles are steps of 2 pi / n, so shorter blocks skip through it: with n = 8 and
    // len = 4, k = 1 reads entry 2, a quarter turn.
    const int half = len / 2, stride = n / len;
    for (int start = 0; start < n; start += len)
      for (int k = 0; k < half; ++k) {
        const double c = twiddles.cosines[static_cast<std::size_t>(k * stride)];
        const double s = sign * twiddles.sines[static_cast<std::size_t>(k * stride)];
        const int a = start + k, b = a + half;
        const double tr = re[b] * c - im[b] * s;
        const double ti = re[b] * s + im[b] * c;
        // Element b must be written first, while element a still holds its old value.
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
  }
  if (mode == kFourierInverse) {
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i) {
      re[i] *= scale;
      im[i] *= scale;
    }
  }
  return 0;
}

}  // namespace orvx
