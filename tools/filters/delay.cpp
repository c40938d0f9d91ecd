// Delay designs: a cascade of second-order all-pass sections on the poles of
// the low-pass prototype, each scaled so that its own delay at zero
// frequency is the specified delay. Values are in ohms and farads already.
#include <cmath>

#include "tools/filters/filter_design.h"
#include "tools/filters/realise_helpers.h"

namespace orvx {
namespace {
constexpr int kMsgSectionQTooHigh = 13646;
}

int CFilter::RealiseDelay(int n, double delay, double ripple, double gain, double steepness,
                          double stopAtten) {
  const int sections = n / 2;
  const double a = std::pow(gain, 1.0 / sections);
  stageGainProduct = 1;
  if (int rc = PrototypePoles(spec.response, n, ripple, steepness, stopAtten)) return rc;
  for (int slot = 0; slot < n && slot < kFilterSlots; ++slot) {
    T3[slot] = T1[slot];
    T4[slot] = T2[slot];
  }
  if (setArrays)
    for (int i = 1; i <= sections && i < kFilterSlots; ++i) Gain[i] = a;
  auto fp = [this](double x) { return FormatPolyValue(*this, x); };
  for (int i = 1; i <= sections; ++i) {
    const int slot = i - 1;
    const double sigma = T5[slot], omega = T6[slot], b1 = T2[slot], b0 = T1[slot];
    const double l = (2 * b1 / b0) / delay;
    const double I = std::hypot(sigma, omega) * l;
    const double J = I / (2 * sigma * l);
    const double M = I / J, N = I * I;
    C[0][i] = C[1][i] = baseCapacitance;
    const double L = resistorScale * inverseResistorScale;
    const double t = 1e-8;
    const double O = J / (t * I), P = 1 / (t * I);
    const double g = Gain[i];
    auto R = [this, i](int k) -> double& { return this->R[k - 1][i]; };
    if (active) {
      switch (GetStageTopology(i)) {
        case kMultipleFeedback:
          R(6) = L * g;
          R(4) = L;
          if (J > 1 / std::sqrt(2.0) - 1e-14) {
            // Above a Q of 20 the section has no usable values: refused
            // rather than left with open parts that would pass as a design.
            if (J > 20) {
              ReportFilterError(kMsgSectionQTooHigh, i);
              return kFilterFailed;
            }
            R(2) = 2 * J / (t * I);
            R(1) = R(2) / 2;
            R(3) = R(1) / (2 * J * J - 1);
            R(5) = L / 2;
          } else {
            R(2) = 2 * J / (t * I);
            R(1) = R(2) / (4 * J * J);
            R(3) = kFilterOpen;
            R(5) = J * J * L;
          }
          break;
        case kTowThomas:
        case kAckerMossberg:
          R(1) = R(4) = O;
          R(2) = R(3) = P;
          R(5) = R(7) = R(8) = L;
          R(9) = L * g;
          R(6) = L / 2;
          break;
        case kFleischerTow: {
          const double h = 1 / (t * I);
          R(1) = h * J;
          R(2) = R(3) = h;
          R(4) = h * J / (2 * g);
          R(5) = L / g;
          R(6) = h / g;
          R(7) = R(8) = L;
          break;
        }
        case kDABP:
          R(1) = O;
          R(2) = R(3) = P;
          R(4) = R(5) = R(6) = R(7) = R(8) = R(9) = L;
          break;
        case kTowThomas2:
          R(1) = kFilterOpen;
          R(2) = 1 / (g * I);
          R(3) = J * inverseResistorScale / g;
          C[0][i] = g;
          C[1][i] = C[2][i] = 1;
          R(4) = J / I;
          R(5) = R(8) = 1 / I;
          R(6) = R(7) = inverseResistorScale;
          break;
        default:
          break;
      }
      if (int rc = CheckStageValues(*this, i)) return rc;
    }
    const bool last = i == sections;
    AppendLine(lowPassDefinition, last ? "(%s)/(U*U+%s*U+%s)\r\n" : "(%s)/(U*U+%s*U+%s)*\r\n",
               fp(T3[slot] * g).c_str(), fp(T4[slot]).c_str(), fp(T3[slot]).c_str());
    const std::string sg = fp(g), sm = fp(-M), sn = fp(N), sp = fp(M);
    AppendLine(transformedDefinition,
               last ? "%s*(S*S+%s*S+%s)/(S*S+%s*S+%s)\r\n" : "%s*(S*S+%s*S+%s)/(S*S+%s*S+%s)*\r\n",
               sg.c_str(), sm.c_str(), sn.c_str(), sp.c_str(), sn.c_str());
    std::string& st = stageTexts[i];
    st.assign(1, 'F');
    AppendLine(st, "%d = %s*(S*S+%s*S+%s)/(S*S+%s*S+%s)\r\n", i, sg.c_str(), sm.c_str(), sn.c_str(),
               sp.c_str(), sn.c_str());
    if (M * M - 4 * N < 0)
      AppendLine(st, "Poles = %s, %sj\r\n", fp(-M / 2).c_str(), fp(-std::sqrt(4 * N - M * M) / 2).c_str());
    else
      AppendLine(st, "Poles = %s, %sj\r\n", fp(std::sqrt(M * M - 4 * N) / 2 - M / 2).c_str(),
                 fp(-0.0).c_str());
  }
  return 0;
}

}  // namespace orvx
