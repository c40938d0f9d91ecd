// Doubly terminated LC ladders between equal source and load resistors:
// normalised element values scaled to the filter type, the design
// frequency and the resistance, into the component groups.
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;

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

}  // namespace orvx
