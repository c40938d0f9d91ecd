// The Fourier transform of sampled waveforms: a radix-2 transform of equally
// spaced samples and a direct Fourier-series integration of unequally spaced
// samples, both in the same raw scaling, and the small array helpers the
// whole-waveform functions build on. Every simulation context owns one
// CG2DThread and with it one twiddle cache, so threads never share tables.
//
// Raw spectrum: X_k = sum x_n e^(-2 pi i k n / N). Normalised spectrum:
// S_0 = conj(X_0)/N, S_k = conj(X_k)*2/N, so that a real waveform
// a_0 + sum (a_k cos k W t + b_k sin k W t) reads S_k = a_k + i b_k.
#pragma once

#include <vector>

namespace orvx {

// Methods (the control ids of the two choices on the FFT pages).
inline constexpr int kFourierMethodFft = 1654;
inline constexpr int kFourierMethodDirect = 1655;
// Kinds of the inverse transform (the opcodes of IFT and IFTS).
inline constexpr int kFourierKindIft = 51;
inline constexpr int kFourierKindIfts = 52;
// Normalisation modes of NormalizeFourierLines: raw to normalised and back.
inline constexpr int kNormalizeToLines = 48;
inline constexpr int kNormalizeToRaw = 51;

struct FourierRequest {
  const double* abscissae = nullptr;  // direct method only
  double period = 0;                  // direct method only
  int harmonics = 0;                  // direct method only
  int method = kFourierMethodFft;
};

class CG2DThread {
 public:
  // Transforms re/im in place. kind 51 or 52 selects the inverse (with 1/N),
  // every other value the forward transform. 0, or 15002 when memory runs
  // out or (fast method) n is not a power of two of at least 2, the arrays
  // then untouched. The direct method needs n >= 3 and harmonics >= 1, else
  // it leaves the arrays untouched and returns 0.
  int fouriertransform(const FourierRequest& request, int n, double re[], double im[], int kind);
  void FreeFourierTables();

  // The cache (read by tests to see that tables are reused).
  int CachedSize() const { return cachedSize_; }
  double CachedAngle() const { return cachedAngle_; }
  int CachedDirection() const { return cachedDirection_; }

 private:
  int FastTransform(int n, double re[], double im[], int kind);
  int DirectTransform(const FourierRequest& request, int n, double re[], double im[]);

  std::vector<double> cosines_;
  std::vector<double> sines_;
  int cachedSize_ = -1;
  double cachedAngle_ = -1.0;
  int cachedDirection_ = 0;
};

void NormalizeFourierLines(int n, double re[], double im[], int mode);
// Forward transform, then every line its normalised magnitude (imaginary
// parts 0). phaseOut, when given, first receives the phase in degrees of
// line 1 referred to a sine. Returns the transform's result.
int HarmonicMagnitudes(CG2DThread& thread, const FourierRequest& request, int n, double re[], double im[],
                       double* phaseOut);
void NegateArray(int n, double values[]);
// out_k = a_k * b_k; out may be the same arrays as a.
void ComplexMultiplyArrays(int n, double outRe[], double outIm[], const double aRe[], const double aIm[],
                           const double bRe[], const double bIm[]);
void ScaleComplexArray(int n, double re[], double im[], double factor);
void CopyComplexArray(double dstRe[], double dstIm[], const double srcRe[], const double srcIm[], int n);
// Least squares c_0 + c_1 x + ... of the given degree through n points by
// Gaussian elimination with partial pivoting. 0, or -1 (coefficients all 0)
// when the normal equations are singular (abscissae not distinct).
int FitPolynomial(int degree, int n, const double x[], const double y[], double coefficients[]);
// n! is the expression library's Factorial (expr/eval/higher_functions.h).

}  // namespace orvx
