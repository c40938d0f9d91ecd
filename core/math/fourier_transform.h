// In-place radix-2 discrete Fourier transform of complex samples held as
// separate real and imaginary arrays, with a twiddle table cached per run
// context (the frequency-domain sources transform once per run).
#pragma once

#include <vector>

namespace orvx {

// The cosines and sines of one transform length, kept between calls.
struct FourierTwiddles {
  int length = 0;
  std::vector<double> cosines, sines;  // length / 2 entries each
};

// Transform modes: forward with kernel e^(-j2pi kn/N) and no scaling, and
// the inverse with kernel e^(+j2pi kn/N) scaled by 1/N.
inline constexpr int kFourierForward = 50;
inline constexpr int kFourierInverse = 51;

// Transforms re[0..n-1], im[0..n-1] in place. 0, or 15002 when n is not a
// power of two of at least 2, the mode is unknown or the table cannot be
// made (the arrays are then unchanged).
int fouriertransform(double* re, double* im, int n, int mode, FourierTwiddles& twiddles);

}  // namespace orvx
