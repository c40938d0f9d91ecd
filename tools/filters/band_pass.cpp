// Band-pass designs: every prototype factor becomes two band-pass stages
// (the real pole of an odd order one), each realised in its topology; the
// prototype, the band-pass response and every stage get their texts. Also
// the gain evaluations of stages with zeros, through the expression
// evaluator.
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <numbers>

#include "core/report/report_message.h"
#include "expr/eval/calculate_text.h"
#include "tools/filters/filter_design.h"
#include "tools/filters/realise_helpers.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMsgLeftoverGainTooHigh = 13638;
constexpr int kMsgSallenKeyGainTooHigh = 13642;
constexpr int kMsgNegativeGainFactor = 13643;
constexpr int kMsgStageNotRealisable = 13646;

std::string Number(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%3.16e", x);
  return buffer;
}

double EvaluateMagnitude(const std::string& expression, const std::map<std::string, std::string>& table) {
  const CalculatedValue result = CalculateText(ExpandNames(expression, table));
  if (result.code != 0) {
    ReportText(nullptr, 0, "%s", result.error.c_str());
    return 0;
  }
  return result.value.re;
}

}  // namespace

std::string ExpandNames(const std::string& text, const std::map<std::string, std::string>& table) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c) || c == '.') {
      std::size_t j = i;
      while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
      if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
          while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
          j = k;
        }
      }
      out.append(text, i, j - i);
      i = j;
    } else if (std::isalpha(c) || c == '_') {
      std::size_t j = i;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
      const std::string name = text.substr(i, j - i);
      auto it = table.find(name);
      out += it != table.end() ? it->second : name;
      i = j;
    } else {
      out += text[i++];
    }
  }
  return out;
}

double CFilter::NotchStageGainAt(double f, double z, double b, double c) {
  const std::map<std::string, std::string> table = {{"U", "(PI*2*J*" + Number(f) + ")"}};
  const std::string text = "MAG((U*U+" + Number(z) + ")/(U*U+" + Number(b) + "*U+" + Number(c) + "))";
  return EvaluateMagnitude(text, table);
}

double CFilter::SallenKeyZeroStageGainAt(double f, int stage) {
  if (stage < 0 || stage >= kFilterSlots) return 0;
  if (R[5][stage] == 0) R[5][stage] = 1;
  std::string r4 = Number(R[3][stage]);
  std::string gain = "(" + Number(R[6][stage]) + "/" + Number(R[5][stage]) + "+1)";
  // A gain below one is the divider R8 over R4 ahead of the amplifier: the
  // network then sees R4 + R8, and the amplifier passes R4/(R4 + R8) of it.
  const double r8 = R[7][stage];
  if (r8 > kFilterShort && r8 < kFilterOpen) {
    const double whole = R[3][stage] + r8;
    r4 = Number(whole);
    gain += "*" + Number(R[3][stage] / whole);
  }
  const std::map<std::string, std::string> table = {
      {"R1", Number(R[0][stage])}, {"R3", Number(R[2][stage])}, {"R4", r4},
      {"C1", Number(C[0][stage])}, {"C3", Number(C[2][stage])}, {"GG", gain},
      {"U", "(PI*2*J*" + Number(f) + ")"},
  };
  static const char* const kStage =
      "MAG(9*GG*R4*(2+3*U*U*C3*C3*R1*R3+2*U*U*U*C3*C3*R1*R1*R3*C1+3*U*C3*R3)/"
      "(81*R1*U*C3*R3+27*U*C3*R1*R4+18*U*U*"
      "C1*R1*R1*C3*R4-18*U*C1*R1*GG*R4+8*U*U*C1*C1*R1*R1*R4+12*U*U*U*C1*C1*R1*R1*R4*C3*R3+54*U*U*C1*R1*R1*C3*"
      "R3-27*"
      "U*U*C1*R1*GG*R4*C3*R3+27*R4*U*C3*R3+30*U*C1*R1*R4+36*U*C1*R1*R1+27*U*U*C3*C3*R1*R4*R3+18*U*U*U*C1*R1*"
      "R1*C3*"
      "C3*R4*R3+18*R4+45*U*U*C1*R1*R4*C3*R3+54*R1))";
  return EvaluateMagnitude(kStage, table);
}

int CFilter::RealiseBandPass(int n, double q, double ripple, double gain, double steepness,
                             double stopAtten) {
  const bool zeros = ResponseHasZeros(spec.response);
  const bool odd = n % 2 == 1;
  const double centre = 1 / (2 * kPi);
  const double a = std::pow(gain, 1.0 / n);
  double& product = stageGainProduct;
  if (int rc = PrototypePoles(spec.response, n, ripple, steepness, stopAtten)) return rc;
  product = 1;
  for (int slot = 0; slot < n && slot < kFilterSlots; ++slot) {
    T3[slot] = T1[slot];
    T4[slot] = T2[slot];
    T8[slot] = T7[slot];
  }
  if (setArrays)
    for (int i = 1; i <= n && i < kFilterSlots; ++i) Gain[i] = a;
  for (int i = 1; i <= n; i += 2) {
    const int slot = (i - 1) / 2;
    BandPassPairTransform(n, i, q, centre, T5[slot], T6[slot], T5[slot], std::sqrt(T8[slot]), zeros);
  }
  const double fd = designFrequency;
  if (!active && (spec.response == kButterworth || spec.response == kChebyshev || spec.response == kElliptic))
    if (int rc = BuildPassiveLadder(*this, n, ripple, fd / q, fd * steepness, stopAtten)) return rc;

  auto fp = [this](double x) { return FormatPolyValue(*this, x); };
  bool anyDabp = false;
  for (int j = 1; j <= n; ++j) {
    const int slot = j - 1;
    const double V = T1[slot], U = T2[slot], W = T0[slot];
    const double Pz = T7[slot] * 4 * kPi * kPi;
    const double k = 1 / U, r = std::sqrt(V), qs = r / U;
    const bool last = j == n;
    double Gs = Gain[j];
    auto R = [this, j](int idx) -> double& { return this->R[idx - 1][j]; };
    auto C = [this, j](int idx) -> double& { return this->C[idx - 1][j]; };
    if (active) {
      int t = GetStageTopology(j);
      if (t == kSallenKey && n >= 30 && Gain[j] > std::pow(10.0, 3.5)) {
        ReportFilterError(kMsgSallenKeyGainTooHigh);
        return kFilterFailed;
      }
      if (zeros && odd && last) t = kMultipleFeedback;
      if (t <= 7) {
        switch (t) {
          case kSallenKey:
            if (!zeros || (odd && last)) {
              const double o = std::sqrt(2 / V);
              R(1) = R(2) = R(3) = o;
              const double m = 4 - o * U;
              R(5) = o * m;
              R(4) = o * m / (m - 1);
              const double g0 = (m / o) / std::abs(std::complex<double>((4 - m) / o, 2 / (o * o) - 1));
              const double l = Gain[j] / g0;
              if (!(l > 0 && l < 1)) {
                ReportFilterError(kMsgStageNotRealisable, j);
                return kFilterFailed;
              }
              R(1) = o / l;
              R(6) = o / (1 - l);
              if (!(R(6) > 0)) {
                ReportFilterError(kMsgLeftoverGainTooHigh);
                return kFilterFailed;
              }
            } else {
              const double p = V / (4 * kPi * kPi), z = T7[slot];
              R(1) = (p + z) / (3 * z);
              R(2) = 2 * R(1);
              R(3) = (p + z) / (4.5 * p);
              R(4) = 4.5 * R(3);
              C(1) = 1.5 / (2 * kPi * std::sqrt(p) * R(1));
              C(2) = C(1) * 2 / 9;
              C(3) = std::sqrt(p) / (2 * kPi * R(1) * z);
              C(4) = C(3) / 2;
              const double kappa = (2.5 - 1 / Q0[slot]) * (p / z + 1) * 2 / 3;
              if (kappa < 0) {
                ReportFilterValueError(kMsgNegativeGainFactor, Q0[slot]);
                return kFilterFailed;
              }
              if (kappa > 1) {
                R(6) = 1;
                R(7) = kappa - 1;
                R(8) = kFilterShort;
              } else {
                R(6) = kFilterOpen;
                R(7) = kFilterShort;
                R(8) = (1 - kappa) * R(4);
                R(4) = kappa * R(4);
              }
              Gs = SallenKeyZeroStageGainAt(centre, j);
            }
            break;
          case kMultipleFeedback: {
            const double u = U / (2 * V);
            R(2) = 2 / U;
            const double tt = u * W;
            if (!(tt > 0 && tt < 1)) {
              ReportFilterError(kMsgStageNotRealisable, j);
              return kFilterFailed;
            }
            R(1) = u / tt;
            R(3) = u / (1 - tt);
            break;
          }
          case kTowThomas:
          case kAckerMossberg:
            R(1) = k;
            R(2) = R(3) = 1 / r;
            R(5) = R(6) = k;
            R(4) = 1 / W;
            break;
          case kFleischerTow:
            if (zeros && !(odd && last)) {
              R(1) = R(4) = k;
              R(2) = R(3) = R(5) = R(7) = R(8) = 1 / r;
              R(6) = r / Pz;
              Gs = NotchStageGainAt(centre, Pz, U, V);
            } else {
              R(1) = k;
              R(2) = R(3) = R(7) = R(8) = 1 / r;
              R(5) = R(6) = kFilterOpen;
              R(4) = 1 / W;
            }
            break;
          case kKHN: {
            R(1) = 1;
            R(2) = W / U;
            const double v = 2 / (W + U);
            if (!(v > 0)) {
              ReportFilterError(kMsgStageNotRealisable, j);
              return kFilterFailed;
            }
            R(4) = v;
            R(5) = 1 / (v * V);
            R(3) = R(6) = 2 * (W / U) / (W / U + 1);
            break;
          }
          case kDABP: {
            anyDabp = true;
            R(4) = R(5) = inverseResistorScale;
            R(2) = R(3) = 1 / (r * C(1));
            const double x = k * W;
            if (x >= 2) {
              R(1) = R(2) * qs;
              R(6) = kFilterOpen;
              Gs = 2 * Gain[j] / x;
            } else {
              R(1) = 2 * R(2) * qs / x;
              R(6) = R(1) * x / (2 - x);
            }
            break;
          }
          case kTowThomas2:
            if (zeros && !(odd && last)) {
              R(4) = k;
              R(5) = 1 / V;
              R(2) = 1 / Pz;
              R(1) = R(3) = kFilterOpen;
              R(6) = R(7) = R(8) = 1;
              C(1) = C(2) = C(3) = 1;
              Gs = NotchStageGainAt(centre, Pz, U, V);
            } else {
              R(1) = 1 / W;
              R(2) = R(3) = kFilterOpen;
              C(1) = kFilterOpen;
              C(2) = C(3) = 1;
              R(4) = k;
              R(5) = R(8) = 1 / r;
              R(6) = R(7) = inverseResistorScale;
            }
            break;
          default:
            break;
        }
        product *= Gs;
        if (int rc = CheckStageValues(*this, j)) return rc;
      }
    }

    const bool zeroStage = zeros && !(odd && last);
    const double S = zeroStage ? std::abs(std::complex<double>(V - 1, U)) * Gs / std::fabs(Pz - 1) : 0;
    const double G = gain / product;
    const std::string sw = fp(W), su = fp(U), sv = fp(V), ss = fp(S), sp = fp(Pz);
    std::string& bp = transformedDefinition;
    if (!last) {
      if (zeros)
        AppendLine(bp, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*\r\n", ss.c_str(), sp.c_str(), su.c_str(), sv.c_str());
      else
        AppendLine(bp, "(%s)*U/(U*U+%s*U+%s)*\r\n", sw.c_str(), su.c_str(), sv.c_str());
    } else if (!zeros) {
      AppendLine(bp, "(%s)*U/(U*U+%s*U+%s)\r\n", sw.c_str(), su.c_str(), sv.c_str());
    } else if (odd) {
      AppendLine(bp, "(%s)*U/(U*U+%s*U+%s)*(%s)\r\n", sw.c_str(), su.c_str(), sv.c_str(), fp(G).c_str());
    } else {
      AppendLine(bp, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*(%s)\r\n", ss.c_str(), sp.c_str(), su.c_str(), sv.c_str(),
                 fp(G).c_str());
    }
    std::string& st = stageTexts[j];
    st.assign(1, 'F');
    if (!zeroStage)
      AppendLine(st, "%d = (%s)*U/(U*U+%s*U+%s)\r\n", j, sw.c_str(), su.c_str(), sv.c_str());
    else
      AppendLine(st, "%d = (%s)*(U*U+%s)/(U*U+%s*U+%s)\r\n", j, ss.c_str(), sp.c_str(), su.c_str(),
                 sv.c_str());
    const double disc = U * U - 4 * V;
    if (disc < 0)
      AppendLine(st, "Poles = %s, %sj\r\n", fp(-U / 2).c_str(), fp(-std::sqrt(-disc) / 2).c_str());
    else
      AppendLine(st, "Poles = %s, %sj\r\n", fp(std::sqrt(disc) / 2 - U / 2).c_str(), fp(-0.0).c_str());
    if (zeros) AppendLine(st, "Zeros = 0.0 , %sj\r\n", fp(-std::sqrt(Pz)).c_str());

    if (active && last && (anyDabp || zeros) && GainsMismatched(gain, product)) {
      gainMismatch = 1;
      const double leftover = std::fabs(gain / product);
      this->R[0][n + 1] = 1;
      this->R[1][n + 1] = leftover;
      if (int rc = CheckLeftoverGain(leftover)) return rc;
    }
  }

  for (int k = 0; k < n / 2; ++k) {
    if (zeros)
      AppendLine(lowPassDefinition, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n", fp(Gain[k + 1] * T3[k] / T8[k]).c_str(),
                 fp(T8[k]).c_str(), fp(T4[k]).c_str(), fp(T3[k]).c_str());
    else
      AppendLine(lowPassDefinition, "%s/(U*U+%s*U+%s)*\r\n", fp(Gain[k + 1] * T3[k]).c_str(),
                 fp(T4[k]).c_str(), fp(T3[k]).c_str());
  }
  if (odd) {
    const double sr = std::fabs(T5[n / 2]);
    AppendLine(lowPassDefinition, "%s/(U+%s)\r\n", fp(sr).c_str(), fp(sr).c_str());
  } else {
    lowPassDefinition += "1 \r\n";
  }
  return 0;
}

}  // namespace orvx
