// Active realisation of low-pass, high-pass and notch designs: each stage's
// normalised quadratic factor becomes the component values of its topology,
// and the prototype, the transformed response and every stage get their
// texts. Values are normalised; the design run scales them afterwards.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/filters/filter_design.h"
#include "tools/filters/realise_helpers.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMsgKhnGainTooLow = 13636;
constexpr int kMsgSallenKeyGainBelowOne = 13637;
constexpr int kMsgLeftoverGainTooHigh = 13638;
constexpr int kMsgLeftoverGainTooLow = 13641;
constexpr int kMsgNegativeGainFactor = 13643;
constexpr int kMsgStageNotRealisable = 13646;
constexpr int kMsgCapacitorSearchFailed = 13648;
constexpr double kMismatch = 0.001;
constexpr double kUnityGainSlack = 1e-9;

// Lowers C1 a decade at a time until `holds` is true of the value before
// the last division; false (after reporting) when C1 falls below 1e-12.
template <class Holds>
bool SearchC1(double& c1, Holds holds) {
  double tested;
  do {
    tested = c1;
    c1 /= 10;
    if (c1 < 1e-12) {
      ReportFilterValueError(kMsgCapacitorSearchFailed, c1);
      return false;
    }
  } while (!holds(tested));
  return true;
}

bool StageValuesFinite(const CFilter& f, int stage) {
  for (const double* group : f.groups)
    if (!std::isfinite(group[stage])) return false;
  return true;
}

}  // namespace

bool GainsMismatched(double wanted, double realised) {
  const double lo = std::min(std::fabs(wanted), std::fabs(realised));
  return std::fabs(std::fabs(wanted) - std::fabs(realised)) / lo > kMismatch;
}

int CheckStageValues(const CFilter& f, int stage) {
  if (StageValuesFinite(f, stage)) return 0;
  ReportFilterError(kMsgStageNotRealisable, stage);
  return kFilterFailed;
}

int CheckLeftoverGain(double leftover) {
  if (leftover > 1e9) {
    ReportFilterError(kMsgLeftoverGainTooHigh);
    return kFilterFailed;
  }
  if (leftover < 1e-9) {
    ReportFilterError(kMsgLeftoverGainTooLow);
    return kFilterFailed;
  }
  return 0;
}

int BuildPassiveLadder(CFilter& f, int n, double ripple, double bandwidth, double stopEdge,
                       double stopAtten) {
  const double fd = f.designFrequency, r = f.spec.sourceLoadResistor;
  switch (f.spec.response) {
    case kButterworth:
      f.ButterworthLadder(n, r, fd, bandwidth);
      return 0;
    case kChebyshev:
      f.ChebyshevLadder(n, ripple, r, fd, bandwidth);
      return 0;
    case kElliptic:
      return f.EllipticLadder(n, ripple, r, fd, bandwidth, stopEdge, stopAtten);
    default:
      return 0;
  }
}

int CFilter::GetStageTopology(int stage) const {
  if (!active) return spec.ladderForm;
  if (stage < 1 || stage > kFilterSlots) return 0;
  const int type = std::clamp(spec.filterType, 0, 4), response = std::clamp(spec.response, 0, 4);
  return spec.topology[type][response][stage - 1];
}

namespace {

int RealiseLowHigh(CFilter& f, bool high, int n, double b, double ripple, double K, double v, double e) {
  const bool zeros = ResponseHasZeros(f.spec.response);
  const int m = n / 2;
  const double fd = f.designFrequency;
  const double rRef = f.inverseResistorScale;
  const double cRef = f.angularFrequency * f.resistorScale * f.baseCapacitance;
  double& P = f.stageGainProduct;
  P = 1;
  if (int rc = f.PrototypePoles(f.spec.response, n, ripple, v, e)) return rc;
  if (!f.active)
    if (int rc = BuildPassiveLadder(f, n, ripple, fd / b, high ? fd / v : fd * v, e)) return rc;
  auto fp = [&f](double x) { return FormatPolyValue(f, x); };
  std::string& lp = f.lowPassDefinition;
  std::string& hp = f.transformedDefinition;
  const double sr = f.T5[m];  // the real pole of an odd order
  const double asr = std::fabs(sr);
  double h = 1;
  for (int i = 1; i <= m; ++i) {
    const int slot = i - 1;
    if (!f.setArrays) {
      if (int rc = f.StageTableToPoles(f.spec.filterType, 1.0, n, i)) return rc;
    }
    const double a0 = f.T1[slot], a1 = f.T2[slot], z = f.T7[slot];
    const double sigma = f.T5[slot], omega = f.T6[slot];
    if (f.setArrays) {
      if (!high)
        f.FN[slot] = std::sqrt(z) * fd;
      else if (z != 0)
        f.FN[slot] = fd / std::sqrt(z);
      f.F0[slot] = std::sqrt(a0) * fd;
    }
    auto R = [&f, i](int k) -> double& { return f.R[k - 1][i]; };
    auto C = [&f, i](int k) -> double& { return f.C[k - 1][i]; };
    const bool last = i == m;
    double g = f.Gain[i];
    double leftover = 1;
    if (f.active) {
      const int t = f.GetStageTopology(i);
      if (t == kKHN && K < 0.5) {
        ReportFilterError(kMsgKhnGainTooLow);
        return kFilterFailed;
      }
      if (high && t == kSallenKey && K < 1) {
        ReportFilterError(kMsgSallenKeyGainBelowOne);
        return kFilterFailed;
      }
      if (f.setArrays) f.Gain[i] = std::pow(K, 1.0 / m);
      g = f.Gain[i];
      // The non-inverting gain network of a Sallen-Key stage without zeros
      // gives 1 + R4/R3 and no less: below unity it would need a negative
      // resistor, which the placed circuit cannot follow. A gain a rounding
      // away from 1 is the follower.
      if (t == kSallenKey && !zeros && std::fabs(g - 1) <= kUnityGainSlack) g = 1;
      if (t == kSallenKey && !zeros && g < 1) {
        ReportFilterError(kMsgSallenKeyGainBelowOne);
        return kFilterFailed;
      }
      // A stage gain of one half or less leaves the KHN summing network
      // without a positive ratio (2g - 1 is its denominator).
      if (t == kKHN && g <= 0.5) {
        ReportFilterError(kMsgKhnGainTooLow);
        return kFilterFailed;
      }
      const double p = std::hypot(sigma, omega);
      double Lp = 0, M = 0, N = 0, k = 0;
      if (t == kSallenKey && zeros) {
        Lp = z / (p * p);
        M = Lp + 1;
        N = 1 / (1.5 * Lp);
        k = (2.5 - 2 * sigma / p) * M * N;
        if (k < 0) {
          ReportFilterValueError(kMsgNegativeGainFactor, std::sqrt(a0 / a1));
          return kFilterFailed;
        }
      }
      if (!high) {
        switch (t) {
          case kSallenKey:
            if (!zeros) {
              if (!SearchC1(C(1), [&](double c1) { return a1 * a1 - 4 * a0 * (c1 + 1 - g) > 0; }))
                return kFilterFailed;
              R(1) = 2 / (std::sqrt(a1 * a1 - 4 * a0 * (C(1) + 1 - g)) + a1);
              R(2) = 1 / (R(1) * a0 * C(1));
              if (g != 1) {
                R(4) = (R(1) + R(2)) * g;
                R(3) = R(4) / (g - 1);
              } else {
                R(3) = kFilterOpen;
                R(4) = kFilterShort;
              }
            } else {
              R(1) = M / (3 * Lp);
              R(2) = 2 * R(1);
              R(3) = (2.0 / 9) * M;
              C(1) = 4.5 * Lp / (M * p);
              C(2) = (2.0 / 9) * C(1);
              C(3) = C(1) * N;
              C(4) = 0.5 * C(3);
              P *= k * Lp / M;
              if (k >= 1) {
                R(4) = M;
                R(8) = kFilterShort;
                R(6) = rRef;
                R(7) = (k - 1) * rRef;
              } else {
                R(4) = k * M;
                R(8) = (1 - k) * M;
                R(6) = kFilterOpen;
                R(7) = kFilterShort;
              }
            }
            break;
          case kMultipleFeedback:
            if (!zeros && !SearchC1(C(1), [&](double c1) { return a1 * a1 - 4 * a0 * c1 * (g + 1) > 0; }))
              return kFilterFailed;
            R(2) = 2 * (g + 1) / (std::sqrt(a1 * a1 - 4 * a0 * C(1) * (g + 1)) + a1);
            R(1) = R(2) / g;
            R(3) = 1 / (C(1) * R(2) * a0);
            R(4) = kFilterOpen;
            break;
          case kTowThomas:
          case kAckerMossberg:
            R(1) = R(5) = R(6) = 1 / a1;
            R(2) = R(3) = 1 / std::sqrt(a0);
            R(4) = 1 / (std::sqrt(a0) * g);
            break;
          case kFleischerTow:
            if (zeros) {
              R(1) = R(4) = 1 / a1;
              R(2) = R(3) = R(5) = R(7) = R(8) = 1 / std::sqrt(a0);
              R(6) = std::sqrt(a0) / z;
              P *= z / a0;
            } else {
              R(1) = 1 / a1;
              R(2) = R(3) = 1 / std::sqrt(a0);
              R(7) = R(8) = 1e6;
              R(4) = R(5) = kFilterOpen;
              R(6) = 1 / (std::sqrt(a0) * g);
            }
            break;
          case kKHN: {
            R(1) = R(2) = 1;
            const double kk = 2 * g / (2 * g - 1), ee = kk - 1;
            R(3) = kk / (2 * ee);
            R(6) = ee * R(3);
            R(5) = 2 * a1 * ee / (a0 * C(2) * kk);
            R(4) = ee / (C(1) * C(1) * a0 * R(5));
            break;
          }
          case kTowThomas2:
            R(1) = R(3) = kFilterOpen;
            if (zeros) {
              R(4) = 1 / a1;
              R(5) = 1 / a0;
              R(2) = 1 / z;
              R(6) = R(7) = R(8) = 1;
              C(1) = C(2) = C(3) = 1;
              P *= z / a0;
            } else {
              R(2) = 1 / (std::sqrt(a0) * g);
              C(1) = kFilterOpen;
              C(2) = C(3) = 1;
              R(4) = 1 / a1;
              R(5) = R(8) = 1 / std::sqrt(a0);
              R(6) = R(7) = rRef;
            }
            break;
          default:
            break;
        }
      } else {
        const double A = 1 / a0, B = a1 / a0, y = z != 0 ? 1 / z : 1;
        switch (t) {
          case kSallenKey:
            if (!zeros) {
              R(2) = 4 / (std::sqrt(8 * A * (g - 1) + B * B) + B);
              R(1) = 1 / (R(2) * A);
              if (g == 1) {
                R(4) = kFilterShort;
                R(3) = kFilterOpen;
              } else {
                R(3) = (R(1) * R(2) / (R(1) + R(2))) * (g - 1);
                R(4) = R(3) * (g - 1);
              }
            } else {
              const double u = M / (3 * Lp), vv = 4.5 * Lp / (M * p), w = vv * N;
              C(1) = 1 / u;
              C(2) = 1 / (2 * u);
              C(3) = 4.5 / M;
              R(1) = 1 / vv;
              R(3) = 1 / w;
              R(4) = 2 / w;
              P *= k * Lp / M;
              h = k * Lp / M;
              if (k < 1) {
                C(5) = 1 / M;
                R(9) = k * 4.5 / vv;
                R(8) = (1 - k) * 4.5 / vv;
                R(2) = R(6) = kFilterOpen;
                R(7) = kFilterShort;
                C(4) = kFilterOpen;
              } else {
                R(2) = 4.5 / vv;
                C(4) = 1 / M;
                R(8) = kFilterShort;
                R(6) = rRef;
                R(7) = (k - 1) * rRef;
                C(5) = R(9) = kFilterOpen;
              }
            }
            break;
          case kMultipleFeedback:
            R(2) = (2 * g + 1) / B;
            R(1) = g * B / ((2 * g + 1) * A);
            C(3) = 1 / g;
            break;
          case kFleischerTow:
            if (zeros) {
              R(1) = R(4) = 1 / B;
              R(2) = R(3) = R(5) = R(7) = R(8) = std::sqrt(a0);
              R(6) = 1 / (std::sqrt(a0) * y);
              h = 1;
            } else {
              R(7) = R(8) = 1e6;
              R(1) = 1 / B;
              R(2) = R(3) = std::sqrt(a0);
              R(6) = kFilterOpen;
              R(4) = 1 / (B * g);
              R(5) = 1e6 / g;
            }
            break;
          case kKHN: {
            R(1) = R(2) = 1;
            const double kk = 2 * g, ee = kk - 1;
            R(3) = (kk / 2) / ee;
            R(6) = ee * R(3);
            R(5) = 2 * B * ee / (A * C(2) * kk);
            R(4) = ee / (C(1) * C(1) * A * R(5));
            break;
          }
          case kTowThomas2:
            if (zeros) {
              R(1) = R(3) = kFilterOpen;
              R(4) = 1 / B;
              R(5) = 1 / A;
              R(2) = 1 / y;
              R(6) = R(7) = R(8) = 1;
              C(1) = C(2) = C(3) = 1;
              h = 1;
            } else {
              R(1) = R(2) = R(3) = kFilterOpen;
              C(1) = cRef * g;
              C(2) = C(3) = cRef;
              R(4) = a0 / (a1 * cRef);
              R(5) = R(8) = std::sqrt(a0) / cRef;
              R(6) = R(7) = rRef;
            }
            break;
          default:
            break;
        }
      }
      if (int rc = CheckStageValues(f, i)) return rc;
    }
    if (last) leftover = K / P;

    // Texts.
    std::string& st = f.stageTexts[i];
    st.assign(1, 'F');
    if (zeros)
      AppendLine(lp, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n", fp(a0 * g / z).c_str(), fp(z).c_str(), fp(a1).c_str(),
                 fp(a0).c_str());
    else
      AppendLine(lp, "%s/(U*U+%s*U+%s)*\r\n", fp(a0 * g).c_str(), fp(a1).c_str(), fp(a0).c_str());
    if (!high) {
      if (zeros)
        AppendLine(st, "%d = %s*(U*U+%s)/(U*U+%s*U+%s)\r\n", i,
                   fp(a0 * g / z / (last ? leftover : 1)).c_str(), fp(z).c_str(), fp(a1).c_str(),
                   fp(a0).c_str());
      else
        AppendLine(st, "%d = %s/(U*U+%s*U+%s)\r\n", i, fp(a0 * g).c_str(), fp(a1).c_str(), fp(a0).c_str());
      if (last) {
        if (n % 2 == 1) {
          AppendLine(lp, "%s/(U+%s)\r\n", fp(asr).c_str(), fp(asr).c_str());
          std::string& odd = f.stageTexts[m + 1];
          odd.clear();
          AppendLine(odd, "F%d=%s/(U+%s)\r\n", m + 1, fp(asr).c_str(), fp(asr).c_str());
          AppendLine(odd, "Pole = %s,0j\r\n", fp(-asr).c_str());
        } else {
          lp += "1\r\n";
        }
      }
    } else {
      const double A = 1 / a0, B = a1 / a0, y = z != 0 ? 1 / z : 1;
      const std::string sh = fp(h), sy = fp(y), sb = fp(B), sa = fp(A), sg = fp(g);
      if (!last) {
        if (zeros) {
          AppendLine(hp, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n", sh.c_str(), sy.c_str(), sb.c_str(), sa.c_str());
          AppendLine(st, "%d = %s*(U*U+%s)/(U*U+%s*U+%s)\r\n", i, sh.c_str(), sy.c_str(), sb.c_str(),
                     sa.c_str());
        } else {
          AppendLine(hp, "%s*U*U/(U*U+%s*U+%s)*\r\n", sg.c_str(), sb.c_str(), sa.c_str());
          AppendLine(st, "%d = %s*U*U/(U*U+%s*U+%s)\r\n", i, sg.c_str(), sb.c_str(), sa.c_str());
        }
      } else if (n % 2 == 1) {
        const std::string sl = fp(leftover);
        if (zeros) {
          AppendLine(hp, "%s*(U*U+%s)/(U*U+%s*U+%s)*(%s)*\r\n", sh.c_str(), sy.c_str(), sb.c_str(),
                     sa.c_str(), sl.c_str());
          AppendLine(st, "%d = %s*(U*U+%s)/(U*U+%s*U+%s) \r\n", i, sh.c_str(), sy.c_str(), sb.c_str(),
                     sa.c_str());
        } else {
          AppendLine(hp, "%s*U*U/(U*U+%s*U+%s)*\r\n", sg.c_str(), sb.c_str(), sa.c_str());
          AppendLine(st, "%d = %s*U*U/(U*U+%s*U+%s)\r\n", i, sg.c_str(), sb.c_str(), sa.c_str());
        }
        AppendLine(lp, "%s/(U+%s)\r\n", fp(sr).c_str(), fp(sr).c_str());
        const double inv = asr != 0 ? 1 / asr : 0;
        AppendLine(hp, "U/(U+%s)\r\n", fp(inv).c_str());
        std::string& odd = f.stageTexts[m + 1];
        odd.clear();
        AppendLine(odd, "F%d=U/(U+%s)\r\n", m + 1, fp(inv).c_str());
        AppendLine(odd, "Pole = %s,0j\r\n", fp(-inv).c_str());
      } else {
        if (zeros) {
          AppendLine(hp, "%s*(U*U+%s)/(U*U+%s*U+%s)*(%s)\r\n", sh.c_str(), sy.c_str(), sb.c_str(), sa.c_str(),
                     fp(leftover).c_str());
          AppendLine(st, "%d = %s*(U*U+%s)/(U*U+%s*U+%s)\r\n", i, sh.c_str(), sy.c_str(), sb.c_str(),
                     sa.c_str());
        } else {
          AppendLine(hp, "%s*U*U/(U*U+%s*U+%s)\r\n", sg.c_str(), sb.c_str(), sa.c_str());
          AppendLine(st, "%d = %s*U*U/(U*U+%s*U+%s)\r\n", i, sg.c_str(), sb.c_str(), sa.c_str());
        }
        lp += "1\r\n";
      }
      if (last) {
        const double disc = B * B - 4 * A;
        if (disc >= 0)
          AppendLine(st, "Poles = %s, %sj\r\n", fp(std::sqrt(disc) / 2 - B / 2).c_str(), fp(0.0).c_str());
        else
          AppendLine(st, "Poles = %s, %sj\r\n", fp(-B / 2).c_str(), fp(-std::sqrt(-disc) / 2).c_str());
      }
    }
    AppendLine(st, "Poles = %s, %sj\r\n", fp(-sigma).c_str(), fp(-omega).c_str());
    if (zeros) AppendLine(st, "Zeros = 0.0 , %sj\r\n", fp(high ? -1 / std::sqrt(z) : -std::sqrt(z)).c_str());

    if (f.active && last) {
      const bool mismatch = GainsMismatched(K, P);
      if (zeros) {
        f.gainMismatch = mismatch;
        f.R[0][m + 1] = 1;
        f.R[1][m + 1] = leftover;
      }
      if (int rc = CheckLeftoverGain(leftover)) return rc;
      if (n % 2 == 1) {
        // The first-order stage follows the gain-adjustment stage when there
        // is one; without a gain-adjustment cell the circuit reads it from
        // the slot right after the quadratic stages.
        int s = m + 1;
        if (zeros && f.gainMismatch) {
          if (f.spec.gainAdjustStage != 0) {
            ++s;
          } else {
            for (auto& group : f.R) group[s] = kFilterOpen;
            for (auto& group : f.C) group[s] = 1;
          }
        }
        auto Rs = [&f, s](int k) -> double& { return f.R[k - 1][s]; };
        auto Cs = [&f, s](int k) -> double& { return f.C[k - 1][s]; };
        Rs(1) = 1;
        if (!high) {
          if (f.spec.oddLowPassStage == 1) {
            Rs(2) = kFilterOpen;
            Rs(3) = kFilterShort;
          } else {
            Rs(2) = 1;
          }
          Cs(1) = sr != 0 ? 1 / asr : 1;
        } else {
          const double c1 = sr != 0 ? asr : 1;
          switch (f.spec.oddHighPassStage) {
            case 1:
              Rs(2) = kFilterOpen;
              Rs(3) = kFilterShort;
              Cs(1) = c1;
              break;
            case 2:
              Cs(1) = Cs(2) = 1;
              Rs(1) = asr;
              break;
            default:
              Cs(1) = c1;
              break;
          }
        }
        if (int rc = CheckStageValues(f, s)) return rc;
      }
    }
  }
  if (f.setArrays) f.F0[m] = high ? (sr != 0 ? fd / sr : 0) : sr * fd;
  return 0;
}

}  // namespace

int CFilter::RealiseLowPass(int n, double q, double ripple, double gain, double steepness, double stopAtten) {
  return RealiseLowHigh(*this, false, n, q, ripple, gain, steepness, stopAtten);
}

int CFilter::RealiseHighPass(int n, double q, double ripple, double gain, double steepness,
                             double stopAtten) {
  return RealiseLowHigh(*this, true, n, q, ripple, gain, steepness, stopAtten);
}

}  // namespace orvx
