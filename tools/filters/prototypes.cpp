// Normalised low-pass prototypes of the five responses and the order
// estimates of the Bessel and elliptic responses.
#include <cmath>
#include <cstring>
#include <numbers>

#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxOrder = kFilterSlots - 1;
constexpr int kMsgOrderTooHigh = 13631;
constexpr int kMsgFactoringFailed = 13647;
constexpr int kMsgSteepnessNotAboveOne = 13649;

// Bessel polynomials factored into real factors (delay normalised to 1 s):
// per order five factors of (s² coefficient, s coefficient, constant).
constexpr double kBesselFactors[10][5][3] = {
    {{0, 1, 1}},
    {{1, 3, 3}},
    {{1, 3.67781, 6.45943}, {0, 1, 2.32219}},
    {{1, 4.20758, 11.4878}, {1, 5.79242, 9.14013}},
    {{1, 4.64935, 18.1563}, {1, 6.70391, 14.2725}, {0, 1, 3.64674}},
    {{1, 5.03186, 26.514}, {1, 7.47142, 20.8528}, {1, 8.49672, 18.8011}},
    {{1, 5.37135, 36.5968}, {1, 8.14028, 28.9365}, {1, 9.51658, 25.6664}, {0, 1, 4.97179}},
    {{1, 5.67797, 48.432}, {1, 8.73658, 38.5693}, {1, 10.4097, 33.9347}, {1, 11.1758, 31.9772}},
    // 62.0414 = |p|² of the pole pair -2.97926 ± 7.29146j (62.0141, the
    // digits turned round, puts that pair 2e-3 away).
    {{1, 5.95852, 62.0414},
     {1, 9.27688, 49.7885},
     {1, 11.2088, 43.6466},
     {1, 12.2587, 40.5893},
     {0, 1, 6.29702}},
    {{1, 6.21783, 77.4427},
     {1, 9.77244, 62.6256},
     {1, 11.93506, 54.8392},
     {1, 13.2306, 50.5824},
     {1, 13.8441, 48.6675}},
};
constexpr int kBesselFactorCount[10] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};

// Frequency factor of the Bessel order estimate, orders 2 to 9.
constexpr double kBesselOrderFactor[8] = {1.359, 1.753, 2.111, 2.424, 2.699, 2.947, 3.174, 3.386};

double Asinh(double x) { return std::log(x + std::sqrt(x * x + 1)); }

// Complete elliptic integral of the first kind by the descending Landen
// transformation, from the modulus and its complement (taking both keeps
// the step k² / (1 + k')², the same as (1 - k') / (1 + k'), free of
// cancellation). False when the moduli do not fall below 1e-50 within the
// 100 steps of the table, which happens as the modulus reaches 1.
bool EllipticK(double k, double kc, double* value) {
  double moduli[101];
  int count = 0;
  moduli[0] = k;
  double product = 1;
  while (moduli[count] > 1e-50) {
    if (count == 100) return false;
    const double next = moduli[count] * moduli[count] / ((1 + kc) * (1 + kc));
    moduli[++count] = next;
    kc = std::sqrt((1 - next) * (1 + next));
    product *= 1 + next;
  }
  *value = kPi / 2 * product;
  return true;
}

}  // namespace

int CFilter::PrototypePoles(int response, int n, double ripple, double steepness, double stopAtten) {
  // The tables hold 53 slots; the design run refuses such orders first.
  if (n < 1 || n > kMaxOrder) {
    ReportFilterError(kMsgOrderTooHigh, n, kMaxOrder);
    return kFilterFailed;
  }
  switch (response) {
    case kButterworth:
      ButterworthPoles(n);
      break;
    case kChebyshev:
      ChebyshevPoles(n, ripple);
      break;
    case kElliptic: {
      if (int rc = EllipticPoles(steepness, ripple, n)) return rc;
      for (int j = 0; j < n; ++j) {
        T1[j] = T5[j] * T5[j] + T6[j] * T6[j];
        T2[j] = 2 * T5[j];
      }
      break;
    }
    case kBessel:
      BesselPoles(n);
      break;
    case kInverseChebyshev:
      InverseChebyshevPoles(n, stopAtten);
      break;
    default:
      break;
  }
  if (setArrays)
    for (int j = 0; j < n; ++j)
      if (T2[j] != 0) Q0[j] = std::sqrt(T1[j]) / T2[j];
  return 0;
}

void CFilter::ButterworthPoles(int n) {
  for (int k = 1; k <= n && k <= kMaxOrder; ++k) {
    const double theta = (2 * k - 1) * kPi / (2 * n);
    const double s = std::sin(theta), c = std::cos(theta);
    T5[k - 1] = s;
    T6[k - 1] = c;
    T2[k - 1] = 2 * s;
    T1[k - 1] = s * s + c * c;
    // The conjugate, overwritten by the next pole; the last stays in slot n.
    T5[k] = s;
    T6[k] = -c;
  }
}

void CFilter::ChebyshevPoles(int n, double ripple) {
  if (ripple < 0.001) ripple = 0.001;
  const double inverseEps = 1 / std::sqrt(std::pow(10.0, ripple / 10) - 1);
  const double a = Asinh(inverseEps) / n;
  for (int k = 1; k <= n && k <= kMaxOrder; ++k) {
    const double theta = (2 * k - 1) * kPi / (2 * n);
    const double sigma = std::sin(theta) * std::sinh(a);
    const double omega = std::cos(theta) * std::cosh(a);
    T2[k - 1] = 2 * sigma;
    T5[k - 1] = sigma;
    T6[k - 1] = -omega;
    T1[k - 1] = sigma * sigma + omega * omega;
  }
}

void CFilter::InverseChebyshevPoles(int n, double stopAtten) {
  const double epsStop = std::sqrt(std::pow(10.0, stopAtten / 10) - 1);
  const double a = Asinh(epsStop) / n;
  for (int k = 1; k <= n && k <= kMaxOrder; ++k) {
    const double theta = (2 * k - 1) * kPi / (2 * n);
    // The middle pole of an odd order lies at 90° exactly: real, with its
    // zero at infinity (cos θ would come out 6e-17, not 0).
    const double c = 2 * k - 1 == n ? 0.0 : std::cos(theta);
    const double r = std::cosh(a) * c;
    const double s = std::sin(theta) * std::sinh(a);
    double d = r * r + s * s;
    if (d == 0) d = 1;
    T6[k - 1] = r / d;
    T5[k - 1] = s / d;
    T2[k - 1] = 2 * s / d;
    T1[k - 1] = (r / d) * (r / d) + (s / d) * (s / d);
    T7[k - 1] = c == 0 ? 1 : 1 / (c * c);
  }
}

void CFilter::BesselPoles(int n) {
  if (n < 1 || n > 10) return;
  for (int j = 0; j < kBesselFactorCount[n - 1]; ++j) {
    const double* f = kBesselFactors[n - 1][j];
    T2[j] = f[1];
    T1[j] = f[2];
    if (f[0] == 0) {
      T5[j] = f[2];
      T6[j] = 0;
      continue;
    }
    const double disc = T2[j] * T2[j] - 4 * T1[j];
    if (disc >= 0) {
      T5[j] = T2[j] / 2 - std::sqrt(disc) / 2;
      T6[j] = 0;
    } else {
      T5[j] = T2[j] / 2;
      T6[j] = std::sqrt(T1[j] - T2[j] * T2[j] / 4);
    }
  }
}

int CFilter::EllipticPoles(double steepness, double ripple, int n) {
  if (steepness == 0) steepness = 1;
  // At a steepness of 1 the modulus is 1, where K(k) is infinite and neither
  // the Landen descent nor the nome series ends; below 1 it has no meaning.
  const double k = 1 / steepness;
  double kc = 0, bigK = 0, bigKc = 0;
  if (!(steepness > 1) || !std::isfinite(steepness) || !((kc = std::sqrt((1 - k) * (1 + k))) > 0) ||
      !EllipticK(k, kc, &bigK) || !EllipticK(kc, k, &bigKc)) {
    ReportFilterError(kMsgSteepnessNotAboveOne);
    return kFilterFailed;
  }
  const double q = std::exp(-kPi * bigKc / bigK);
  const int half = n / 2;
  const bool odd = n % 2 == 1;
  const double delta = odd ? 0 : 1;
  double zeros[kFilterSlots] = {};  // Ωi, i = 1..half
  double x[kFilterSlots] = {};      // sqrt(1 - 1/Ωi²)
  for (int i = 1; i <= half; ++i) {
    const double u = (2 * i - delta) * (kPi / 2) / n;
    double sum = 0;
    double power = std::sqrt(q);  // q^(m + 1/2)
    double power2 = q;            // q^(2m + 1)
    for (int m = 0; power > 1e-50 && m < 1000000; ++m) {
      sum += power * std::sin((2 * m + 1) * u) / (1 - power2);
      power *= q;
      power2 *= q * q;
    }
    const double s = 2 * kPi * steepness / bigK * sum;
    zeros[i] = steepness / s;
    x[i] = std::sqrt(1 - 1 / (zeros[i] * zeros[i]));
  }
  const double eps = std::sqrt(std::pow(10.0, ripple / 10) - 1);

  // P1(x) = (x + 1)^δo · Π (x + x_i)², of degree n. On the jω axis of the
  // pass band x is imaginary and |P1|² is ±P2, so the ripple function
  // Ev(P1)/|P1| is a cosine: equal ripple. (With each x_i taken once the
  // degrees do not match and the ripple comes out wrong, 1.29 dB for 1.)
  int m = 0;
  if (odd) rootWork[m++] = 1;
  for (int i = 1; i <= half; ++i) {
    rootWork[m++] = x[i];
    rootWork[m++] = x[i];
  }
  ExpandRootPolynomial(m);
  const int degree1 = m;
  double p1[kFilterSlots + 1] = {};
  std::memcpy(p1, polyWork, sizeof(double) * (degree1 + 1));
  // P2(y) = (y - 1)^δo · Π (y - x_i²)².
  m = 0;
  if (odd) rootWork[m++] = -1;
  for (int i = 1; i <= half; ++i) {
    rootWork[m++] = -x[i] * x[i];
    rootWork[m++] = -x[i] * x[i];
  }
  ExpandRootPolynomial(m);
  double p2[kFilterSlots + 1] = {};
  std::memcpy(p2, polyWork, sizeof(double) * (n + 1));
  // N(x) = ε · the even part of P1; its square, in y = x², is c.
  double e[kFilterSlots + 1] = {};
  const int evenCount = degree1 / 2 + 1;
  for (int j = 0; j < evenCount; ++j) e[j] = eps * p1[2 * j];
  double c[2 * kFilterSlots + 2] = {};
  for (int a = 0; a < evenCount; ++a)
    for (int b = 0; b < evenCount; ++b) c[a + b] += e[a] * e[b];
  if (odd) c[n] = 0;
  const double sign = odd ? -1 : 1;
  for (int j = 0; j <= n; ++j) polyWork[j] = c[j] + sign * p2[j];

  double factors[kFilterSlots * 2];
  double y0 = 0;
  if (int rc = BairstowFactor(n, factors, &y0)) return rc;
  for (int f = 1; f <= half; ++f) {
    const double bigJ = factors[2 * (f - 1)], k0 = factors[2 * (f - 1) + 1];
    const double g = 1 + bigJ + k0;
    const double w0 = std::pow(g, -0.25);
    const double qf = 1 / std::sqrt(2 * (1 - (bigJ / 2 + 1) / std::sqrt(g)));
    const int slot = half - f;
    T5[slot] = w0 / (2 * qf);
    T6[slot] = w0 * std::sqrt(1 - 1 / (4 * qf * qf));
    T7[slot] = zeros[f] * zeros[f];
  }
  if (odd) {
    T5[half] = std::sqrt(1 / (y0 - 1));
    T6[half] = 0;
  }
  return 0;
}

int CFilter::BairstowFactor(int degree, double* factors, double* linearRoot) {
  // a[i] is the coefficient of y^i; made monic first.
  double a[kFilterSlots + 1];
  const double lead = polyWork[degree];
  for (int i = 0; i <= degree; ++i) a[i] = polyWork[i] / lead;
  int found = 0;
  int nLeft = degree;
  while (nLeft > 2) {
    // Factor y² - r·y - s, from r = s = 0.
    double r = 0, s = 0;
    double b[kFilterSlots + 1], c[kFilterSlots + 1];
    for (long iteration = 0;; ++iteration) {
      if (iteration >= 10000000) {
        ReportFilterError(kMsgFactoringFailed);
        return kFilterFailed;
      }
      b[nLeft] = a[nLeft];
      b[nLeft - 1] = a[nLeft - 1] + r * b[nLeft];
      for (int i = nLeft - 2; i >= 0; --i) b[i] = a[i] + r * b[i + 1] + s * b[i + 2];
      c[nLeft] = b[nLeft];
      c[nLeft - 1] = b[nLeft - 1] + r * c[nLeft];
      for (int i = nLeft - 2; i >= 1; --i) c[i] = b[i] + r * c[i + 1] + s * c[i + 2];
      double det = c[2] * c[2] - c[3] * c[1];
      if (det == 0) det = 0.001;
      const double dr = (-b[1] * c[2] + b[0] * c[3]) / det;
      const double ds = (-b[0] * c[2] + b[1] * c[1]) / det;
      r += dr;
      s += ds;
      if (!std::isfinite(r) || !std::isfinite(s)) {
        ReportFilterError(kMsgFactoringFailed);
        return kFilterFailed;
      }
      if (std::fabs(dr) + std::fabs(ds) <= 1e-11) break;
    }
    // y² + p·y + q with p = -r, q = -s; the quotient of the division is
    // the deflated polynomial.
    factors[2 * found] = -r;
    factors[2 * found + 1] = -s;
    ++found;
    b[nLeft] = a[nLeft];
    b[nLeft - 1] = a[nLeft - 1] + r * b[nLeft];
    for (int i = nLeft - 2; i >= 2; --i) b[i] = a[i] + r * b[i + 1] + s * b[i + 2];
    for (int i = 0; i <= nLeft - 2; ++i) a[i] = b[i + 2];
    nLeft -= 2;
  }
  if (nLeft == 2) {
    factors[2 * found] = a[1];
    factors[2 * found + 1] = a[0];
  } else if (nLeft == 1) {
    *linearRoot = -a[0];
  }
  return 0;
}

int EllipticOrder(double passAtten, double passValue, double stopAtten, double stopValue) {
  const double d = (std::pow(10.0, stopAtten / 10) - 1) / (std::pow(10.0, passAtten / 10) - 1);
  const double r = std::sqrt(stopValue / passValue);
  const double q0 = (r - 1) / (2 * (r + 1));
  const double q = q0 + 2 * std::pow(q0, 5) + 15 * std::pow(q0, 9);
  const double q1 = (1 + 1 / (2 * d)) / (16 * d);
  const double bigQ1 = q1 + 2 * std::pow(q1, 5) + 15 * std::pow(q1, 9);
  const double order = std::ceil(std::log(q) / kPi * (std::log(bigQ1) / kPi));
  // Specifications that give no finite order read as an order far above
  // any the design accepts (a NaN has no integer value).
  if (!(order < 1e6)) return 1000000;
  if (order < -1e6) return -1000000;
  return static_cast<int>(order);
}

int CFilter::BesselOrder(double stopAtten, double ratio) {
  for (int n = 2; n <= 9; ++n) {
    double factorial[20];
    factorial[0] = 1;
    for (int i = 1; i < 20; ++i) factorial[i] = factorial[i - 1] * i;
    double a[11];
    for (int k = 0; k <= n; ++k)
      a[k] = factorial[2 * n - k] / (std::pow(2.0, n - k) * factorial[k] * factorial[n - k]);
    const double f = kBesselOrderFactor[n - 2];
    std::memset(besselCoefficients, 0, sizeof besselCoefficients);
    for (int k = 0; k <= n; ++k) besselCoefficients[k] = a[k] * std::pow(f, k) / a[0];
    double delay = 0;
    if (BesselLoss(besselCoefficients, n, ratio, &delay) > stopAtten) return n;
  }
  return 10;
}

double CFilter::BesselLoss(const double* c, int n, double w, double* delay) {
  double even = 0, odd = 0, evenDerivative = 0, oddDerivative = 0;
  for (int k = 0; k <= n; ++k) {
    // c_k (jw)^k: the sign of j^k splits into the even and odd parts.
    const double sign = (k / 2) % 2 == 0 ? 1 : -1;
    const double term = sign * c[k] * std::pow(w, k);
    const double derivative = k == 0 ? 0 : sign * c[k] * k * std::pow(w, k - 1);
    if (k % 2 == 0) {
      even += term;
      evenDerivative += derivative;
    } else {
      odd += term;
      oddDerivative += derivative;
    }
  }
  const double magnitude = even * even + odd * odd;
  if (delay) *delay = (oddDerivative * even - odd * evenDerivative) / magnitude;
  return 4.343 * std::log(magnitude);
}

}  // namespace orvx
