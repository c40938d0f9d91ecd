// Doubly terminated LC ladders between equal source and load resistors:
// normalised element values scaled to the filter type, the design
// frequency and the resistance, into the component groups.
#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMsgNoEllipticLadder = 13658;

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

// Ascending powers of s, in extended precision: the zero shifting
// subtracts nearly equal polynomials, and at order 9 double precision
// leaves 4e-4 of error in the response.
using Real = long double;
using Poly = std::vector<Real>;

std::complex<Real> Evaluate(const Poly& p, std::complex<Real> s) {
  std::complex<Real> v = 0;
  for (std::size_t k = p.size(); k-- > 0;) v = v * s + p[k];
  return v;
}

Poly Multiply(const Poly& a, const Poly& b) {
  Poly c(a.size() + b.size() - 1, 0.0L);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}

// p - scale·s·q, trimmed to degree.
Poly SubtractShifted(const Poly& p, Real scale, const Poly& q, std::size_t degree) {
  Poly r(degree + 1, 0.0L);
  for (std::size_t k = 0; k <= degree && k < p.size(); ++k) r[k] = p[k];
  for (std::size_t k = 0; k < q.size() && k + 1 <= degree; ++k) r[k + 1] -= scale * q[k];
  return r;
}

// The quotient of p by s² + w2 (the remainder, zero up to rounding, dropped).
Poly DivideQuadratic(const Poly& p, Real w2) {
  const std::size_t d = p.size() - 1;
  Poly q(d - 1, 0.0L);
  for (std::size_t k = d; k >= 2; --k) q[k - 2] = p[k] - (k + 2 <= d ? w2 * q[k] : 0.0L);
  return q;
}

// A scratch record for the prototype, so the design's own tables stay.
class ScratchFilter : public CFilter {
 public:
  std::string GetStageCellName(bool, int, int) const override { return ""; }
};

// Zero shifting on the input admittance (E + F)/(E - F) of the ladder
// between unit terminations: at each transmission zero part of the shunt
// capacitor is taken so the rest of the admittance vanishes there, and the
// series tank resonant at that zero is removed from its inverse. Returns
// false when an element comes out not positive (an order of zeros the
// ladder cannot take).
bool Synthesize(Poly num, Poly den, const std::vector<double>& zeros,
                std::vector<CFilter::LadderSection>* out, Real* conductance) {
  out->clear();
  for (double zero : zeros) {
    const Real w = zero;
    const std::complex<Real> jw(0, w);
    const Real c = (Evaluate(num, jw) / Evaluate(den, jw)).imag() / w;
    const std::size_t degree = num.size() - 1;
    const Poly n1 = SubtractShifted(num, c, den, degree);
    const Poly q1 = DivideQuadratic(n1, w * w);
    const Real a = (Evaluate(den, jw) / (jw * Evaluate(q1, jw))).real();
    const Poly d1 = SubtractShifted(den, a, q1, den.size() - 1);
    if (d1.size() < 3) return false;
    const Poly d2 = DivideQuadratic(d1, w * w);
    if (!(c > 0) || !(a > 0)) return false;
    out->push_back({static_cast<double>(c), static_cast<double>(1 / a), static_cast<double>(a / (w * w))});
    num = q1;
    den = d2;
  }
  if (num.size() != 2 || den.size() != 1 || !(num[1] / den[0] > 0)) return false;
  out->push_back({static_cast<double>(num[1] / den[0]), 0, 0});
  *conductance = num[0] / den[0];
  return true;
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

int CFilter::EllipticLadderPrototype(double passKHz, double stopKHz, int n, double ripple, double r,
                                     std::vector<LadderSection>* sections) {
  sections->clear();
  if (n % 2 == 0) ++n;
  const double steepness = stopKHz / passKHz;
  auto scratch = std::make_unique<ScratchFilter>();
  if (int rc = scratch->PrototypePoles(kElliptic, n, ripple, steepness, 0)) return rc;
  const int half = n / 2;
  // E(s) from the poles, F(s) = s·Π(s² + (steepness/Ωi)²): the reflection
  // zeros of an elliptic response lie at the steepness over its
  // transmission zeros.
  Poly e = {scratch->T5[half], 1};
  Poly f = {0, 1};
  // With the poles and zeros taken as doubles the extended precision only
  // keeps the extraction itself from losing digits.
  std::vector<double> zeros;
  for (int j = 0; j < half; ++j) {
    e = Multiply(e, {scratch->T1[j], scratch->T2[j], 1});
    const double zero = std::sqrt(scratch->T7[j]);
    const double reflection = steepness / zero;
    f = Multiply(f, {reflection * reflection, 0, 1});
    zeros.push_back(zero);
  }
  Poly num(n + 1), den(n);
  for (int k = 0; k <= n; ++k) num[k] = e[k] + f[k];
  for (int k = 0; k < n; ++k) den[k] = e[k] - f[k];
  // The first order of the zeros (from the highest down, then the other
  // permutations) whose ladder has only positive elements.
  // The order of the zeros along the ladder changes the values; of the
  // orders that give only positive elements the one whose end conductance
  // comes out nearest the load's 1 has lost the fewest digits (all orders
  // up to seven zeros; beyond, the first that works from the lowest up,
  // and never more than 5040 tries, so a long ladder cannot run for ever).
  std::sort(zeros.begin(), zeros.end());
  bool found = false;
  double bestError = 0;
  std::vector<LadderSection> trial;
  int tried = 0;
  do {
    Real conductance = 0;
    if (!Synthesize(num, den, zeros, &trial, &conductance)) continue;
    const double error = static_cast<double>(std::fabs(conductance - 1));
    if (!found || error < bestError) {
      *sections = trial;
      bestError = error;
    }
    found = true;
  } while (++tried < 5040 && (!found || half <= 7) && std::next_permutation(zeros.begin(), zeros.end()));
  if (!found) {
    sections->clear();
    ReportFilterError(kMsgNoEllipticLadder);
    return kFilterFailed;
  }
  // Values normalised to the pass edge, rescaled to the geometric mean of
  // the edges and scaled with 5e-4/(π·sqrt(fp·fs)) (kHz): 1/(2π·1000·fp).
  const double scale = 5e-4 / (kPi * std::sqrt(passKHz * stopKHz)) * std::sqrt(steepness);
  for (LadderSection& section : *sections) {
    section.shuntC *= scale / r;
    section.tankC *= scale / r;
    section.tankL *= scale * r;
  }
  return 0;
}

int CFilter::EllipticLadder(int n, double ripple, double r, double f0, double bandwidth, double stopEdge,
                            double stopAtten) {
  (void)stopAtten;  // the order, the ripple and the edges fix the ladder
  std::vector<LadderSection> sections;
  const int type = spec.filterType;
  const bool form1 = spec.ladderForm == 1;
  if (type == kLowPass) {
    if (int rc = EllipticLadderPrototype(f0 * 0.001, stopEdge * 0.001, n, ripple, r, &sections)) return rc;
    for (std::size_t k = 0; k < sections.size() && k + 1 < kFilterSlots; ++k) {
      const int i = static_cast<int>(k) + 1;
      const LadderSection& s = sections[k];
      C[0][i] = s.shuntC;
      C[1][i] = s.tankC;
      L[0][i] = s.tankL;
      if (form1) {
        // The dual: the shunt capacitor becomes a series inductor and the
        // series tank a shunt series circuit.
        L[0][i] = r * r * s.shuntC;
        L[1][i] = r * r * s.tankC;
        C[0][i] = s.tankL / (r * r);
      }
    }
    return 0;
  }
  if (type != kBandPass && type != kNotch) return 0;
  const double l = f0 / bandwidth;
  const double normalisedPass = 1 / (2 * kPi) * 0.001;
  if (int rc =
          EllipticLadderPrototype(normalisedPass, stopEdge / f0 / (2 * kPi) * 0.001, n, ripple, 1, &sections))
    return rc;
  const double w0 = 2 * kPi * f0;
  const double gC = 1 / (w0 * r), gL = r / w0;
  const std::size_t last = sections.size() - 1;
  for (std::size_t k = 0; k < sections.size() && k + 1 < kFilterSlots; ++k) {
    const int i = static_cast<int>(k) + 1;
    const double c = sections[k].shuntC, cs = sections[k].tankC, ls = sections[k].tankL;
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
  }
  return 0;
}

}  // namespace orvx
