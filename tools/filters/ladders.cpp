// Doubly terminated LC ladders between equal source and load resistors:
// normalised element values scaled to the filter type, the design
// frequency and the resistance, into the component groups.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMsgNoEllipticLadder = 13658;
// The DC path of the nodes a dual ladder leaves between capacitors, in
// terminations: far enough above them not to show in the response.
constexpr double kDcPathResistance = 1e7;
constexpr int kMsgSteepnessNotAboveOne = 13649;

// Element k (1-based) of value g into section ceil(k/2).
void PlaceElement(CFilter& f, int k, double g, double r, double w0, double dw) {
  const int section = (k + 1) / 2;
  if (section >= kFilterSlots) return;
  const bool series = f.spec.ladderForm == 0 ? k % 2 == 0 : k % 2 == 1;
  double& c1 = f.C[0][section];
  double& l1 = f.L[0][section];
  switch (f.spec.filterType) {
    case kLowPass:
      if (series)
        l1 = g * r / w0;
      else
        c1 = g / (r * w0);
      return;
    case kHighPass:
      if (series)
        c1 = 1 / (w0 * g * r);
      else
        l1 = r / (w0 * g);
      return;
    default:
      break;
  }
  // A resonator: odd elements use the first pair of the section, even the second.
  double& c = k % 2 == 1 ? c1 : f.C[1][section];
  double& l = k % 2 == 1 ? l1 : f.L[1][section];
  if (f.spec.filterType == kBandPass) {
    if (series) {
      l = g * r / dw;
      c = dw / (w0 * w0 * g * r);
    } else {
      c = g / (r * dw);
      l = dw * r / (w0 * w0 * g);
    }
  } else if (f.spec.filterType == kNotch) {
    if (series) {
      c = 1 / (dw * g * r);
      l = g * r * dw / (w0 * w0);
    } else {
      l = r / (dw * g);
      c = g * dw / (r * w0 * w0);
    }
  }
}

void PlaceLadder(CFilter& f, const std::vector<double>& g, double r, double f0, double bandwidth) {
  const double w0 = 2 * kPi * f0, dw = 2 * kPi * bandwidth;
  for (std::size_t k = 1; k < g.size(); ++k) PlaceElement(f, static_cast<int>(k), g[k], r, w0, dw);
}

// The elliptic approximation and its ladder are worked in extended
// precision: the pole removals subtract nearly equal reactances, and at
// order 9 with 140 dB of stop band double precision leaves 1e-4 dB of error
// in the pass band.
using Real = long double;
using Complex = std::complex<Real>;
constexpr Real kPiL = std::numbers::pi_v<Real>;

// Arithmetic-geometric mean, to a relative difference of 1e-14 or 16 steps
// (from a ratio of 1e-60 the mean settles in 10).
Real Agm(Real a, Real b) {
  for (int step = 0; step < 16 && std::fabs(a - b) > 1e-14L * a; ++step) {
    const Real mean = (a + b) / 2;
    b = std::sqrt(a * b);
    a = mean;
  }
  return a;
}

// The complete integral K of the modulus whose complement is kc.
Real CompleteK(Real kc) { return kPiL / (2 * Agm(1, kc)); }

// The incomplete integral F(φ) of the modulus whose complement is kc, by
// the same mean with the phase carried along (the descending Landen steps).
Real IncompleteF(Real phi, Real kc) {
  Real a = 1, b = kc, scale = 1;
  for (int step = 0; step < 16 && std::fabs(a - b) > 1e-14L * a; ++step) {
    // atan((b/a)·tan φ) on the branch that follows φ past π/2.
    Real turn = std::atan2(b * std::sin(phi), a * std::cos(phi));
    turn += 2 * kPiL * std::round((phi - turn) / (2 * kPiL));
    phi += turn;
    const Real mean = (a + b) / 2;
    b = std::sqrt(a * b);
    a = mean;
    scale *= 2;
  }
  return phi / (scale * a);
}

// The product series end when the power of the nome falls below 2.5e-41,
// or after 1024 terms.
constexpr Real kNomeFloor = 2.5e-41L;
constexpr int kNomeTerms = 1024;

// θ1(z)/θ4(z) of the nome q: for real z it is √k·sn(2Kz/π), the frequency
// of the ladder normalised to the geometric mean of its edges (√k at the
// pass edge z = π/2). Complex z gives the natural frequencies.
Complex ThetaRatio(Complex z, Real q) {
  const Complex c2 = std::cos(Real(2) * z);
  Complex v = 2 * std::pow(q, 0.25L) * std::sin(z);
  Real odd = q;  // q^(2m-1)
  for (int m = 1; m <= kNomeTerms && odd >= kNomeFloor; ++m) {
    const Real even = odd * q;  // q^(2m)
    v *= (Real(1) - 2 * even * c2 + even * even) / (Real(1) - 2 * odd * c2 + odd * odd);
    odd *= q * q;
  }
  return v;
}

// The modulus and its complement from the nome, as products (both keep
// their digits when the modulus is tiny and its complement near 1).
void ModuliOfNome(Real q, Real* k, Real* kc) {
  Real ratio = 1, complement = 1, odd = q;
  for (int m = 1; m <= kNomeTerms && odd >= kNomeFloor; ++m) {
    ratio *= (1 + odd * q) / (1 + odd);
    complement *= (1 - odd) / (1 + odd);
    odd *= q * q;
  }
  *k = 4 * std::sqrt(q) * std::pow(ratio, 4);
  *kc = std::pow(complement, 4);
}

// The approximation of odd degree 2·half + 1 between the edges √k and 1/√k:
// the reflection zeros (besides 0), the transmission zeros (their
// inverses) and the natural frequencies.
struct EllipticApproximation {
  std::vector<Real> reflectionZeros, transmissionZeros;
  std::vector<Complex> poles;
  // The pass-band frequencies of the largest loss, the ripple: the last is
  // the pass edge.
  std::vector<Real> ripplePeaks;
  Real passEdge = 0;
  // The gains the ladder must have at the pass and stop edges.
  Real passGain = 0, stopGain = 0;
};

bool Approximate(Real k, int degree, Real ripple, EllipticApproximation* a) {
  const Real kc = std::sqrt((1 - k) * (1 + k));
  const Real q = std::exp(-kPiL * CompleteK(k) / CompleteK(kc));
  if (!(q > 0 && q < 1)) return false;
  const int half = degree / 2;
  a->passEdge = std::sqrt(k);
  for (int i = 1; i <= half; ++i) {
    const Real w = ThetaRatio(Complex(i * kPiL / degree, 0), q).real();
    if (!(w > 0 && w < a->passEdge)) return false;
    a->reflectionZeros.push_back(w);
    a->transmissionZeros.push_back(1 / w);
  }
  for (int i = 0; i <= half; ++i)
    a->ripplePeaks.push_back(ThetaRatio(Complex((2 * i + 1) * kPiL / (2 * degree), 0), q).real());
  // The characteristic function is a function of modulus k1 whose nome is
  // q^degree; the natural frequencies lie where it reaches ±j/ε, at the
  // offset F(atan(1/ε), k1')·π/(2·degree·K1) off the real axis of z.
  Real k1 = 0, k1c = 0;
  ModuliOfNome(std::pow(q, static_cast<Real>(degree)), &k1, &k1c);
  const Real eps = std::sqrt(std::pow(10.0L, ripple / 10) - 1);
  a->passGain = 1 / std::sqrt(1 + eps * eps);
  a->stopGain = 1 / std::sqrt(1 + eps * eps / (k1 * k1));
  const Real offset = kPiL * IncompleteF(std::atan(1 / eps), k1) / (2 * degree * CompleteK(k1c));
  if (!(offset > 0) || !std::isfinite(offset)) return false;
  for (int m = 0; m < degree; ++m) {
    const Complex p = Complex(0, 1) * ThetaRatio(Complex(m * kPiL / degree, offset), q);
    if (!std::isfinite(p.real()) || !std::isfinite(p.imag()) || p.real() == 0) return false;
    a->poles.push_back(p.real() < 0 ? p : -p);
  }
  return true;
}

// Input admittance of the ladder between unit terminations, Y = (E + F)/(E - F)
// with F = s·Π(s² + ω_i²) and E = Π(s - p), and its derivative, from the
// zeros and poles: no polynomial is ever expanded.
void InputAdmittance(const EllipticApproximation& a, Complex s, Complex* y, Complex* dy) {
  Complex f = s, e = 1, logDerivative = Real(1) / s;
  for (Real w : a.reflectionZeros) {
    f *= s * s + w * w;
    logDerivative += Real(2) * s / (s * s + w * w);
  }
  for (const Complex& p : a.poles) {
    e *= s - p;
    logDerivative -= Real(1) / (s - p);
  }
  const Complex rho = f / e;
  *y = (Real(1) + rho) / (Real(1) - rho);
  if (dy) *dy = Real(2) * rho * logDerivative / ((Real(1) - rho) * (Real(1) - rho));
}

struct NormalisedSection {
  Real shunt = 0, tankC = 0, tankL = 0;
};

// Removes, for each transmission zero in `order`, the part of the shunt
// capacitor that makes the rest of the admittance vanish there and then the
// series tank resonant at it. The admittance is known only at the zeros
// still to come (value and slope) and at infinity (its capacitance); each
// removal updates those. Returns false when an element is not positive.
bool RemovePoles(const EllipticApproximation& a, const std::vector<int>& order,
                 std::vector<NormalisedSection>* out) {
  const std::size_t count = order.size();
  std::vector<Complex> s(count), y(count), dy(count);
  for (std::size_t j = 0; j < count; ++j) {
    s[j] = Complex(0, a.transmissionZeros[order[j]]);
    InputAdmittance(a, s[j], &y[j], &dy[j]);
  }
  // E - F begins with -Σp·s^(n-1) and E + F with 2·s^n.
  Real poleSum = 0;
  for (const Complex& p : a.poles) poleSum -= p.real();
  Real capacitance = 2 / poleSum;
  out->clear();
  for (std::size_t i = 0; i < count; ++i) {
    const Real w2 = -(s[i] * s[i]).real();
    const Real c = (y[i] / s[i]).real();
    const Real tankC = ((dy[i] - c) / Real(2)).real();
    const Real tankK = 1 / tankC;  // the tank is tankK·s/(s² + w²)
    if (!(c > 0) || !(tankC > 0) || !std::isfinite(tankK) || !(capacitance - c > 0)) return false;
    out->push_back({c, tankC, 1 / (w2 * tankC)});
    for (std::size_t j = i + 1; j < count; ++j) {
      const Complex rest = y[j] - s[j] * c, restSlope = dy[j] - c;
      const Complex z = Real(1) / rest, dz = -restSlope / (rest * rest);
      const Complex den = s[j] * s[j] + w2;
      const Complex z2 = z - tankK * s[j] / den, dz2 = dz - tankK * (w2 - s[j] * s[j]) / (den * den);
      y[j] = Real(1) / z2;
      dy[j] = -dz2 / (z2 * z2);
    }
    capacitance = 1 / (1 / (capacitance - c) - tankK);
  }
  if (!(capacitance > 0) || !std::isfinite(capacitance)) return false;
  out->push_back({capacitance, 0, 0});
  return true;
}

// |2·V(load)/V(source)| of the normalised ladder between unit terminations.
Real LadderGain(const std::vector<NormalisedSection>& sections, Real w) {
  const Complex jw(0, w);
  Complex a = 1, b = 0, c = 0, d = 1;  // the chain matrix so far
  for (const NormalisedSection& section : sections) {
    const Complex y = jw * section.shunt;
    a += b * y;
    c += d * y;
    if (section.tankC > 0) {
      const Complex z = Real(1) / (jw * section.tankC + Real(1) / (jw * section.tankL));
      b += a * z;
      d += c * z;
    }
  }
  return std::abs(Real(2) / (a + b + c + d));
}

// How far the ladder's gains at the ripple peaks and at the stop edge are
// from the approximation's, relative. The removals lose digits as the
// stop-band attenuation grows (1e-8 at 140 dB, 1e-4 at 170 dB); beyond about
// 180 dB a ladder can come out with positive elements and the wrong
// response, so a ladder more than kResponseTolerance off (0.009 dB) is refused.
constexpr Real kResponseTolerance = 1e-3L;

Real ResponseError(const EllipticApproximation& a, const std::vector<NormalisedSection>& sections) {
  Real error = std::fabs(LadderGain(sections, 1 / a.passEdge) / a.stopGain - 1);
  for (Real w : a.ripplePeaks) error = std::max(error, std::fabs(LadderGain(sections, w) / a.passGain - 1));
  return error;
}

}  // namespace

void CFilter::ButterworthLadder(int n, double r, double f0, double bandwidth) {
  if (n < 1 || n >= 2 * kFilterSlots) return;
  std::vector<double> g(n + 1);
  for (int k = 1; k <= n; ++k) g[k] = 2 * std::sin((2 * k - 1) * kPi / (2 * n));
  PlaceLadder(*this, g, r, f0, bandwidth);
}

void CFilter::ChebyshevLadder(int n, double ripple, double r, double f0, double bandwidth) {
  if (n < 1 || n >= 2 * kFilterSlots) return;
  if (ripple < 1e-6) ripple = 1e-6;
  const double beta = std::log(1 / std::tanh(ripple / 17.37));
  const double gamma = std::sinh(beta / (2 * n));
  std::vector<double> a(n + 1), b(n + 1), g(n + 1);
  for (int k = 1; k <= n; ++k) {
    a[k] = std::sin((2 * k - 1) * kPi / (2 * n));
    const double s = std::sin(k * kPi / n);
    b[k] = gamma * gamma + s * s;
  }
  g[1] = 2 * a[1] / gamma;
  for (int k = 2; k <= n; ++k) g[k] = 4 * a[k - 1] * a[k] / (b[k - 1] * g[k - 1]);
  PlaceLadder(*this, g, r, f0, bandwidth);
}

int CFilter::EllipticLadderPrototype(double passEdge, double stopEdge, int n, double ripple, double r,
                                     int mode, std::vector<LadderSection>* sections) {
  sections->clear();
  // The ladder is of odd order: an even one takes the next, as the design
  // run does for every passive elliptic design.
  if (n % 2 == 0) ++n;
  const int half = n / 2;
  if (n < 1 || half + 1 >= kFilterSlots || !(r > 0) || !std::isfinite(r)) {
    ReportFilterError(kMsgNoEllipticLadder);
    return kFilterFailed;
  }
  const double fp = passEdge * 0.001, fs = stopEdge * 0.001;  // kHz
  // The modulus is the lower edge over the upper: pass over stop for the
  // low-pass, stop over pass for the high-pass.
  const Real k = mode == 1 ? Real(fs) / fp : Real(fp) / fs;
  if (!(fp > 0) || !(fs > 0) || !std::isfinite(fp) || !std::isfinite(fs) || !(k > 0 && k < 1)) {
    ReportFilterError(kMsgSteepnessNotAboveOne);
    return kFilterFailed;
  }
  EllipticApproximation approximation;
  std::vector<NormalisedSection> best, trial;
  bool found = false;
  Real bestError = 0;
  if (ripple > 0 && std::isfinite(ripple) && Approximate(k, n, ripple, &approximation)) {
    // The order of the zeros along the ladder changes its values and how
    // many digits the removals keep: of the orders whose elements are all
    // positive, the one whose response comes out nearest is taken.
    // Up to seven zeros every order is tried; beyond, the highest zeros at
    // the ends and the lowest in the middle (the order that stays positive
    // with a small ripple and a steep edge), its mirror, and the zeros from
    // the highest down and from the lowest up.
    std::vector<int> order(half);
    for (int j = 0; j < half; ++j) order[j] = j;  // 0 is the highest zero
    auto consider = [&] {
      if (!RemovePoles(approximation, order, &trial)) return;
      const Real error = ResponseError(approximation, trial);
      if (!std::isfinite(error)) return;
      if (!found || error < bestError) {
        best = trial;
        bestError = error;
      }
      found = true;
    };
    if (half <= 7) {
      do consider();
      while (std::next_permutation(order.begin(), order.end()));
    } else {
      std::vector<int> ends;
      for (int j = 0; j < half; j += 2) ends.push_back(j);
      for (int j = half % 2 == 0 ? half - 1 : half - 2; j > 0; j -= 2) ends.push_back(j);
      for (const bool mirror : {false, true}) {
        order = ends;
        if (mirror) std::reverse(order.begin(), order.end());
        consider();
        for (int j = 0; j < half; ++j) order[j] = mirror ? half - 1 - j : j;
        consider();
      }
    }
  }
  if (!found || !(bestError <= kResponseTolerance)) {
    ReportFilterError(kMsgNoEllipticLadder);
    return kFilterFailed;
  }
  // The values are normalised to the geometric mean of the edges:
  // 5e-4/(π·sqrt(fp·fs)) with the edges in kHz is 1/(2π·sqrt(fp·fs)) in Hz.
  // The high-pass ladder is the low-pass one with s → 1/s in those units:
  // the shunt capacitor becomes a shunt inductor, and the tank's capacitor
  // and inductor change places.
  const Real scale = 5e-4L / (kPiL * std::sqrt(Real(fp) * fs));
  for (const NormalisedSection& s : best) {
    LadderSection out;
    if (mode == 1) {
      out.shunt = static_cast<double>(scale * r / s.shunt);
      out.tankC = s.tankL > 0 ? static_cast<double>(scale / (r * s.tankL)) : 0;
      out.tankL = s.tankC > 0 ? static_cast<double>(scale * r / s.tankC) : 0;
    } else {
      out.shunt = static_cast<double>(scale * s.shunt / r);
      out.tankC = static_cast<double>(scale * s.tankC / r);
      out.tankL = static_cast<double>(scale * s.tankL * r);
    }
    sections->push_back(out);
  }
  return 0;
}

int CFilter::EllipticLadder(int n, double ripple, double r, double f0, double bandwidth, double stopEdge,
                            double stopAtten) {
  (void)stopAtten;  // the order, the ripple and the edges fix the ladder
  std::vector<LadderSection> sections;
  const int type = spec.filterType;
  const bool form1 = spec.ladderForm == 1;
  if (type == kLowPass || type == kHighPass) {
    const bool highPass = type == kHighPass;
    if (int rc = EllipticLadderPrototype(f0, stopEdge, n, ripple, r, highPass ? 1 : 0, &sections)) return rc;
    for (std::size_t k = 0; k < sections.size() && k + 1 < kFilterSlots; ++k) {
      const int i = static_cast<int>(k) + 1;
      const LadderSection& s = sections[k];
      if (!highPass) {
        C[0][i] = s.shunt;
        C[1][i] = s.tankC;
        L[0][i] = s.tankL;
        if (form1) {
          // The dual: the shunt capacitor becomes a series inductor and the
          // series tank a shunt series circuit.
          L[0][i] = r * r * s.shunt;
          L[1][i] = r * r * s.tankC;
          C[0][i] = s.tankL / (r * r);
        }
        continue;
      }
      // A high-pass section is a shunt inductor and a series tank. Taken
      // slot for slot from the low-pass section its inductor would sit in a
      // capacitor's slot, so it follows the other high-pass ladders: the
      // shunt inductor in L1, the series capacitor in C1, and the tank's
      // inductor in the second pair (L2), as the low-pass section keeps its
      // tank capacitor in C2. The dual is a series capacitor (C1) and a
      // shunt series circuit of L1 and C2; L2 keeps the tank inductor of
      // the first form, as the low-pass dual leaves its C2.
      L[0][i] = s.shunt;
      C[0][i] = s.tankC;
      L[1][i] = s.tankL;
      if (form1) {
        C[0][i] = s.shunt / (r * r);
        L[0][i] = r * r * s.tankC;
        C[1][i] = s.tankL / (r * r);
        // Series capacitors on both sides and a series circuit to ground
        // leave the node without a DC path: a resistor far above the
        // termination gives it one.
        R[1][i] = kDcPathResistance * r;
      }
    }
    return 0;
  }
  if (type != kBandPass && type != kNotch) return 0;
  const double l = f0 / bandwidth;
  if (int rc = EllipticLadderPrototype(1 / (2 * kPi), stopEdge / f0 / (2 * kPi), n, ripple, 1, 0, &sections))
    return rc;
  const double w0 = 2 * kPi * f0;
  const double gC = 1 / (w0 * r), gL = r / w0;
  const std::size_t last = sections.size() - 1;
  for (std::size_t k = 0; k < sections.size() && k + 1 < kFilterSlots; ++k) {
    const int i = static_cast<int>(k) + 1;
    const double c = sections[k].shunt, cs = sections[k].tankC, ls = sections[k].tankL;
    double c1 = C[0][i], l1 = L[0][i], c2 = C[1][i], l2 = L[1][i], c3 = C[2][i], l3 = L[2][i];
    if (c > 0) {
      if (type == kBandPass) {
        c1 = c * l;
        l1 = 1 / (c * l);
      } else {
        l1 = l / c;
        c1 = c / l;
      }
    }
    if (k == last) {
      c2 = c3 = l2 = l3 = 0;
    } else if (cs > 0 && ls > 0) {
      if (type == kBandPass) {
        l2 = ls * l;
        c3 = cs * l;
        c2 = 1 / (ls * l);
        l3 = 1 / (cs * l);
      } else {
        l2 = l / cs;
        c3 = l / ls;
        c2 = cs / l;
        l3 = ls / l;
      }
    }
    // The series arm as two parallel tanks in series, resonant at o and
    // 1/o (squared, normalised): L2 with C2 and L3 with C3.
    double o2 = 1, m = 1;
    if (c3 > 0 && l2 > 0) {
      const double cd = c3 * l2;
      const double o = std::sqrt(1 / (4 * cd * cd) + 1 / cd) + 1 / (2 * cd) + 1;
      m = 1 / ((o + 1) * c3);
      o2 = o * m;
    }
    const bool tank = k != last;
    c2 = tank ? 1 / o2 : 0;
    l3 = tank ? o2 : 0;
    l2 = tank ? m : 0;
    c3 = tank ? 1 / m : 0;
    if (!form1) {
      C[0][i] = c1 * gC;
      C[1][i] = c2 * gC;
      C[2][i] = c3 * gC;
      L[0][i] = l1 * gL;
      L[1][i] = l2 * gL;
      L[2][i] = l3 * gL;
    } else {
      L[1][i] = tank ? gC / o2 * r * r : 0;
      L[2][i] = tank ? gC / m * r * r : 0;
      C[0][i] = gL * l1 / (r * r);
      C[1][i] = tank ? gL * m / (r * r) : 0;
      C[2][i] = tank ? gL * o2 / (r * r) : 0;
      L[0][i] = gC * c1 * r * r;
    }
    if (type == kBandPass) R[0][i] = 1e-4;
    if (type == kBandPass && form1) R[1][i] = kDcPathResistance * r;
  }
  return 0;
}

}  // namespace orvx
