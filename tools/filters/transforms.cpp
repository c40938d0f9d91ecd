// Moves a design between its pole tables and its stage table, transforms
// one low-pass prototype factor into a band-pass or notch pair of stages,
// and expands a polynomial from its real roots.
#include <cmath>
#include <complex>
#include <numbers>

#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;

double One(double v) { return v == 0 ? 1 : v; }

// Gain factor of a band-pass or notch stage with zeros, of factor constant
// t1, squared zero t7 and stage Q q, at the centre fc.
double ZeroStageGain(double t1, double t7, double fc, double q, double gain) {
  const double fk = std::sqrt(t1) / (2 * kPi);
  return std::abs(std::complex<double>(fk * fk - fc * fc, fk * fc / q)) * gain / std::fabs(t7 - fc * fc);
}

}  // namespace

void CFilter::BandPassPairTransform(int n, int i, double q, double fc, double sigma, double omega,
                                    double realPole, double zeroFrequency, bool hasZeros) {
  if (i < 1 || i >= kFilterSlots) return;
  q = One(q);
  fc = One(fc);
  realPole = One(realPole);
  const double fd = designFrequency;
  const bool real = n % 2 == 1 && i == n;
  double e = 0;
  if (real) {
    T1[i - 1] = 1;
    T2[i - 1] = realPole / q;
    T0[i - 1] = T2[i - 1] * Gain[i];
    if (setArrays) {
      Q0[i - 1] = q / realPole;
      F0[i - 1] = fd;
    }
  } else {
    if (sigma == 0) return;
    const double c = (sigma * sigma + omega * omega) / (q * q) + 4;
    const double d = 2 * sigma / q;
    e = std::sqrt((std::sqrt(c * c - 4 * d * d) + c) / (2 * d * d));
    const double g = e * sigma / q;
    const double w = g + std::sqrt(g * g - 1);
    const double w1 = 2 * kPi * fc / w, w2 = 2 * kPi * w * fc;
    const double f1 = fc / w;
    const double a = std::sqrt(e * e * (fc / f1 - f1 / fc) * (fc / f1 - f1 / fc) + 1) * Gain[i];
    T2[i - 1] = w1 / e;
    T2[i] = w2 / e;
    T1[i - 1] = w1 * w1;
    T1[i] = w2 * w2;
    T0[i - 1] = T2[i - 1] * a;
    T0[i] = T2[i] * a;
    if (setArrays) {
      F0[i - 1] = fd / w;
      F0[i] = w * fd;
      Q0[i - 1] = Q0[i] = e;
    }
  }
  if (hasZeros) {
    double m = zeroFrequency * zeroFrequency / (2 * q * q) + 1;
    m = std::sqrt(std::sqrt(m * m - 1) + m);
    T7[i] = m * m * fc * fc;
    T7[i - 1] = fc * fc / (m * m);
    if (setArrays) {
      FN[i] = m * fd;
      FN[i - 1] = fd / m;
    }
    if (!real)
      for (int slot : {i - 1, i}) T0[slot] = ZeroStageGain(T1[slot], T7[slot], fc, e, Gain[i]);
  }
  if (!setArrays) StageTableToPoles(spec.filterType, fc, n, i);
}

void CFilter::NotchPairTransform(int n, int i, double q, double fc, double sigma, double omega,
                                 double realPole, double zeroFrequency, bool hasZeros) {
  if (i < 1 || i >= kFilterSlots) return;
  q = One(q);
  fc = One(fc);
  realPole = One(realPole);
  zeroFrequency = One(zeroFrequency);
  const double fd = designFrequency;
  const bool real = n % 2 == 1 && i == n;
  double stageQ = 0;
  if (real) {
    const double d = realPole * q;
    T1[i - 1] = 1;
    T2[i - 1] = 1 / d;
    T0[i - 1] = T0[i] = Gain[i];
    if (setArrays) {
      Q0[i - 1] = d;
      F0[i - 1] = fd;
    }
  } else {
    if (sigma == 0) return;
    const double s = 1 / ((sigma * sigma + omega * omega) * q);
    const double b = s * omega, a = s * sigma;
    const double c = a * b;
    const double e = b * b - a * a + 4;
    const double h = std::sqrt(std::sqrt(e * e / 4 + c * c) + e / 2);
    const double m = std::abs(std::complex<double>(c / h + a, h + b)) / 2;
    stageQ = m / (c / h + a);
    const double w1 = 2 * kPi * fc / m, w2 = 2 * kPi * fc * m;
    T2[i - 1] = w1 / stageQ;
    T2[i] = w2 / stageQ;
    T1[i - 1] = w1 * w1;
    T1[i] = w2 * w2;
    T0[i - 1] = T0[i] = Gain[i];
    if (setArrays) {
      Q0[i - 1] = Q0[i] = stageQ;
      F0[i - 1] = fd / m;
      F0[i] = m * fd;
    }
  }
  if (!hasZeros) {
    if (setArrays)
      FN[i - 1] = FN[i] = fd;
    else
      StageTableToPoles(spec.filterType, fc, n, i);
    return;
  }
  const double w = 2 * kPi * fc;
  const double t = -(w / q) / zeroFrequency;
  const double r = std::sqrt(std::fabs(-t * t - 4 * w * w));
  const double lo = (t + r) / 2, hi = (r - t) / 2;
  T7[i - 1] = lo * lo / (4 * kPi * kPi);
  T7[i] = hi * hi / (4 * kPi * kPi);
  if (setArrays) {
    FN[i - 1] = lo * fd;
    FN[i] = hi * fd;
  }
  if (!real)
    for (int slot : {i - 1, i}) T0[slot] = ZeroStageGain(T1[slot], T7[slot], fc, stageQ, Gain[i]);
  if (!setArrays) StageTableToPoles(spec.filterType, fc, n, i);
}

int CFilter::PolesFromFactor(int n, int i) {
  if (i < 1 || i >= kFilterSlots) return 0;
  const double b = T2[i - 1];
  const double disc = b * b - 4 * T1[i - 1];
  if (disc >= 0) {
    T6[i - 1] = 0;
    T5[i - 1] = b / 2 - std::sqrt(disc) / 2;
  } else {
    T5[i - 1] = b / 2;
    T6[i - 1] = std::sqrt(std::fabs(disc)) / 2;
  }
  T5[i] = T5[i - 1];
  T6[i] = -T6[i - 1];
  if (n % 2 == 1 && i == n / 2) {
    T6[i] = 0;
    T5[i] = T2[i] / 2;
    return n / 2;
  }
  return 0;
}

int CFilter::StageTableToPoles(int filterType, double x, int n, int i) {
  if (i < 1 || i >= kFilterSlots) return 0;
  const double fd = designFrequency == 0 ? 1 : designFrequency;
  if (Q0[i - 1] == 0) Q0[i - 1] = 1;
  if (Q0[i] == 0) Q0[i] = 1;
  const double g = 1 / fd;
  double h = 0, h2 = 0;
  switch (filterType) {
    case kLowPass:
      h = g * FN[i - 1];
      h2 = g * FN[i];
      break;
    case kHighPass:
      h = FN[i - 1] == 0 ? 0 : fd / FN[i - 1];
      h2 = FN[i] == 0 ? 0 : fd / FN[i];
      break;
    case kBandPass:
    case kNotch:
      h = FN[i - 1] * x * g;
      h2 = FN[i] * x * g;
      break;
    default:
      break;
  }
  T7[i - 1] = h * h;
  T1[i - 1] = (g * F0[i - 1]) * (g * F0[i - 1]);
  T2[i - 1] = g * F0[i - 1] / Q0[i - 1];
  T7[i] = h2 * h2;
  const double l = F0[i] / fd;
  const bool lowOrHigh = filterType == kLowPass || filterType == kHighPass;
  if (lowOrHigh && n % 2 == 1 && i == n / 2) {
    T2[i] = filterType == kLowPass ? 2 * l : 2 / l;
    PolesFromFactor(n, i);
    return 0;
  }
  T1[i] = l * l;
  T2[i] = l / Q0[i];
  if (lowOrHigh) {
    PolesFromFactor(n, i);
    return 0;
  }
  if (filterType == kDelay || (n % 2 == 1 && i == n)) return 0;
  if (std::fabs(h * h - x * x) != 0) {
    const double u = std::sqrt(T1[i - 1]) / (2 * kPi);
    const double a = u * x / Q0[i - 1], b = u * u - x * x;
    T0[i - 1] = std::sqrt(a * a + b * b) * Gain[i] / std::fabs(h * h - x * x);
  }
  const double l2 = std::fabs(l) / (2 * kPi);
  if (std::fabs(h2 * h2 - x * x) != 0)
    T0[i] = std::abs(std::complex<double>(l2 * l2 - x * x, l2 * x / Q0[i])) * Gain[i] /
            std::fabs(h2 * h2 - x * x);
  return 0;
}

void CFilter::ExpandRootPolynomial(int m) {
  if (m < 1) {
    polyWork[0] = 1;
    return;
  }
  if (m > 100) m = 100;
  polyWork[0] = rootWork[0];
  polyWork[1] = 1;
  for (int k = 1; k < m; ++k) {
    const double r = rootWork[k];
    // Degree k becomes k + 1; from the top down so each step reads the old c.
    polyWork[k + 1] = 1;
    for (int j = k; j >= 1; --j) polyWork[j] = polyWork[j] * r + polyWork[j - 1];
    polyWork[0] *= r;
  }
}

}  // namespace orvx
