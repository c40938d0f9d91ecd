#include "engine/fourier/fourier_transform.h"

#include <cmath>
#include <new>
#include <numbers>
#include <string>

#include "core/errors/math_error.h"
#include "core/math/complex_value.h"
#include "core/report/report_message.h"
#include "expr/eval/higher_functions.h"

namespace orvx {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

bool IsPowerOfTwo(int n) { return n >= 2 && (n & (n - 1)) == 0; }

// Coefficients of a segment whose three abscissae do not give a parabola:
// the line through two distinct ones, or the middle value.
void FallbackSegment(const double x[], const double y[], double c[3]) {
  c[0] = y[1];
  c[1] = 0;
  c[2] = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      if (x[a] != x[b]) {
        c[1] = (y[b] - y[a]) / (x[b] - x[a]);
        c[0] = y[a] - c[1] * x[a];
        return;
      }
}

}  // namespace

int CG2DThread::fouriertransform(const FourierRequest& request, int n, double re[], double im[], int kind) {
  if (request.method == kFourierMethodFft) return FastTransform(n, re, im, kind);
  try {
    return DirectTransform(request, n, re, im);
  } catch (std::exception& e) {
    // A trap of the caller's math guard: reported here, the working memory
    // is already released and the arrays keep what was computed.
    AppendErrorStack(e, "CG2DThread::fouriertransform");
    std::string text;
    GetExceptionText(text, e);
    ReportMessage(nullptr, 0, "%SZ", text.c_str());
    return 0;
  }
}

void CG2DThread::FreeFourierTables() {
  std::vector<double>().swap(cosines_);
  std::vector<double>().swap(sines_);
  cachedSize_ = -1;
  cachedAngle_ = -1.0;
}

int CG2DThread::FastTransform(int n, double re[], double im[], int kind) {
  if (!IsPowerOfTwo(n)) return 15002;
  if (cosines_.empty() || sines_.empty() || n != cachedSize_) {
    try {
      cosines_.assign(static_cast<std::size_t>(n) + 1, 0.0);
    } catch (const std::bad_alloc&) {
      FreeFourierTables();
      return 15002;
    }
    try {
      sines_.assign(static_cast<std::size_t>(n) + 1, 0.0);
    } catch (const std::bad_alloc&) {
      FreeFourierTables();
      return 15002;
    }
    cachedSize_ = n;
    cachedAngle_ = -1.0;
  }
  int s = -1;
  if (kind == kFourierKindIft || kind == kFourierKindIfts) {
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i) {
      re[i] *= scale;
      im[i] *= scale;
    }
    s = 1;
  }
  for (int i = 0, j = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int m = n / 2;
    while (j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  int stages = 0;
  for (int k = n; k > 1; k /= 2) ++stages;
  const double theta = 2 * std::numbers::pi / n;
  if (theta != cachedAngle_ || s != cachedDirection_) {
    for (int k = 0; k < n; ++k) {
      cosines_[static_cast<std::size_t>(k)] = std::cos(k * theta);
      sines_[static_cast<std::size_t>(k)] = s * std::sin(k * theta);
    }
    cachedAngle_ = theta;
    cachedDirection_ = s;
  }
  for (int stage = 1; stage <= stages; ++stage) {
    const int half = 1 << (stage - 1);
    const int span = 1 << stage;
    const int stride = n / span;
    for (int j = 0; j < half; ++j) {
      const double wr = cosines_[static_cast<std::size_t>(j * stride)];
      const double wi = sines_[static_cast<std::size_t>(j * stride)];
      for (int i = j; i < n; i += span) {
        const int k = i + half;
        double tr = re[k], ti = im[k];
        if (j != 0) {
          tr = wr * re[k] - wi * im[k];
          ti = wr * im[k] + wi * re[k];
        }
        re[k] = re[i] - tr;
        im[k] = im[i] - ti;
        re[i] += tr;
        im[i] += ti;
      }
    }
  }
  return 0;
}

int CG2DThread::DirectTransform(const FourierRequest& request, int n, double re[], double im[]) {
  const int h = request.harmonics;
  const double period = request.period;
  const double* x = request.abscissae;
  // A series needs one parabola (three samples), one harmonic and a period.
  if (n < 3 || h < 1 || !x || !(period > 0)) return 0;
  std::vector<double> c0, c1, c2, cosSums, sinSums;
  try {
    c0.assign(static_cast<std::size_t>(n), 0.0);
    c1.assign(static_cast<std::size_t>(n), 0.0);
    c2.assign(static_cast<std::size_t>(n), 0.0);
    cosSums.assign(static_cast<std::size_t>(h) + 1, 0.0);
    sinSums.assign(static_cast<std::size_t>(h) + 1, 0.0);
  } catch (const std::bad_alloc&) {
    return 15002;
  }
  for (int i = 1; i <= n - 2; ++i) {
    double c[3];
    // Repeated abscissae give no parabola: such a segment is taken as a line.
    const bool distinct = x[i - 1] != x[i] && x[i] != x[i + 1] && x[i - 1] != x[i + 1];
    if (!distinct || FitPolynomial(2, 3, x + i - 1, re + i - 1, c) != 0) FallbackSegment(x + i - 1, re + i - 1, c);
    c0[static_cast<std::size_t>(i)] = c[0];
    c1[static_cast<std::size_t>(i)] = c[1];
    c2[static_cast<std::size_t>(i)] = c[2];
  }
  const double* coefficient[3] = {c0.data(), c1.data(), c2.data()};
  const double omega = 2 * std::numbers::pi / period;
  const double quarter = std::numbers::pi / 2;
  // Closed-form integrals of x^l cos(t x) and x^l sin(t x) at one point.
  auto primitives = [&](int l, double t, double at, double& cosPart, double& sinPart) {
    cosPart = 0;
    sinPart = 0;
    for (int m = 0; m <= l; ++m) {
      const double w = Factorial(l) / (Factorial(m) * std::pow(t, l - m + 1)) * std::pow(at, m);
      const double phase = t * at + (l - m) * quarter;
      cosPart += w * std::sin(phase);
      sinPart -= w * std::cos(phase);
    }
  };
  for (int j = 1; j <= h; ++j) {
    const double t = j * omega;
    double a = 0, b = 0;
    for (int k = 1; k <= n - 1; ++k) {
      const int q = k < n - 1 ? k : n - 2;
      for (int l = 0; l <= 2; ++l) {
        double ca, sa, cb, sb;
        primitives(l, t, x[k - 1], ca, sa);
        primitives(l, t, x[k], cb, sb);
        a += coefficient[l][q] * (cb - ca);
        b += coefficient[l][q] * (sb - sa);
      }
    }
    cosSums[static_cast<std::size_t>(j)] = a * 2 / period;
    sinSums[static_cast<std::size_t>(j)] = b * 2 / period;
  }
  double mean = 0;
  for (int k = 1; k <= n - 1; ++k) {
    const int q = k < n - 1 ? k : n - 2;
    for (int l = 0; l <= 2; ++l)
      mean += coefficient[l][q] * (std::pow(x[k], l + 1) - std::pow(x[k - 1], l + 1)) / (l + 1);
  }
  re[0] = n * (mean / period);
  im[0] = 0;
  // Lines above the sample count have nowhere to go.
  const int last = h < n - 1 ? h : n - 1;
  for (int j = 1; j <= last; ++j) {
    re[j] = (n * 0.5) * cosSums[static_cast<std::size_t>(j)];
    im[j] = -(n * 0.5) * sinSums[static_cast<std::size_t>(j)];
  }
  return 0;
}

void NormalizeFourierLines(int n, double re[], double im[], int mode) {
  if (n <= 0) return;
  const double half = static_cast<double>(n / 2);
  if (mode == kNormalizeToLines) {
    re[0] /= n;
    im[0] *= -1.0 / n;
    for (int k = 1; k < n; ++k) {
      re[k] /= half;
      im[k] *= -1.0 / half;
    }
  } else if (mode == kNormalizeToRaw) {
    re[0] *= n;
    im[0] *= -n;
    for (int k = 1; k < n; ++k) {
      re[k] *= half;
      im[k] *= -half;
    }
  }
}

int HarmonicMagnitudes(CG2DThread& thread, const FourierRequest& request, int n, double re[], double im[],
                       double* phaseOut) {
  const int result = thread.fouriertransform(request, n, re, im, 0);
  if (n <= 0) return result;
  const double scale = 1.0 / (n * 0.5);
  if (phaseOut && n > 1) {
    const double a1 = re[1] * scale, b1 = -im[1] * scale;
    *phaseOut = std::atan2(b1, a1) * kDegreesPerRadian - 90;
  }
  re[0] = complex_abs(re[0] / n, -im[0] / n);
  im[0] = 0;
  for (int k = 1; k < n; ++k) {
    re[k] = complex_abs(re[k], -im[k]) * scale;
    im[k] = 0;
  }
  return result;
}

void NegateArray(int n, double values[]) {
  for (int i = 0; i < n; ++i) values[i] = -values[i];
}

void ComplexMultiplyArrays(int n, double outRe[], double outIm[], const double aRe[], const double aIm[],
                           const double bRe[], const double bIm[]) {
  for (int i = 0; i < n; ++i) {
    const double r = aRe[i] * bRe[i] - aIm[i] * bIm[i];
    const double m = aRe[i] * bIm[i] + aIm[i] * bRe[i];
    outRe[i] = r;
    outIm[i] = m;
  }
}

void ScaleComplexArray(int n, double re[], double im[], double factor) {
  for (int i = 0; i < n; ++i) {
    re[i] *= factor;
    im[i] *= factor;
  }
}

void CopyComplexArray(double dstRe[], double dstIm[], const double srcRe[], const double srcIm[], int n) {
  for (int i = 0; i < n; ++i) {
    dstRe[i] = srcRe[i];
    dstIm[i] = srcIm[i];
  }
}

int FitPolynomial(int degree, int n, const double x[], const double y[], double coefficients[]) {
  if (degree < 0) return -1;
  const int size = degree + 1;
  std::vector<double> a(static_cast<std::size_t>(size * (size + 1)), 0.0);
  auto at = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r * (size + 1) + c)]; };
  for (int r = 0; r < size; ++r) {
    for (int c = 0; c < size; ++c)
      for (int i = 0; i < n; ++i) at(r, c) += std::pow(x[i], r + c);
    for (int i = 0; i < n; ++i) at(r, size) += std::pow(x[i], r) * y[i];
  }
  for (int i = 0; i < size; ++i) coefficients[i] = 0;
  for (int col = 0; col < size; ++col) {
    int pivot = col;
    for (int r = col + 1; r < size; ++r)
      if (std::fabs(at(r, col)) > std::fabs(at(pivot, col))) pivot = r;
    if (at(pivot, col) == 0) return -1;
    if (pivot != col)
      for (int c = 0; c <= size; ++c) std::swap(at(col, c), at(pivot, c));
    for (int r = col + 1; r < size; ++r) {
      const double f = at(r, col) / at(col, col);
      for (int c = col; c <= size; ++c) at(r, c) -= f * at(col, c);
    }
  }
  for (int r = size - 1; r >= 0; --r) {
    double v = at(r, size);
    for (int c = r + 1; c < size; ++c) v -= at(r, c) * coefficients[c];
    coefficients[r] = v / at(r, r);
  }
  return 0;
}

}  // namespace orvx
