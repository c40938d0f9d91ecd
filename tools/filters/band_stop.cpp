// Notch designs: every prototype factor becomes a pair of notch stages
// centred on the design frequency; each stage gets the values of its
// topology, and the prototype, the notch response and every stage their
// texts.
#include <cmath>
#include <numbers>

#include "tools/filters/filter_design.h"
#include "tools/filters/realise_helpers.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMsgNotchOrderTooHigh = 13640;
constexpr int kMsgNegativeGainFactor = 13643;

}  // namespace

// Returns 0, or stops at the first failing step with its code; values and texts written up to then
// stay in place. The stage loop also runs for a passive design, where it writes the texts but sets
// no component values.
int CFilter::RealiseNotch(int n, double q, double ripple, double K, double v, double e) {
  const bool zeros = ResponseHasZeros(spec.response);
  const bool odd = n % 2 == 1;
  const double fd = designFrequency;
  const double rRef = inverseResistorScale;
  // The design is normalised to an angular frequency of 1, so this is the centre in hertz, about
  // 0.159; a zero pair on it reads U*U+1 in the texts.
  const double centre = 1 / (2 * kPi);
  double& P = stageGainProduct;
  P = 1;
  // The gain is shared equally as the nth root of K: K = 8 with n = 3 gives 2 for each stage.
  if (setArrays)
    for (int i = 1; i <= n && i < kFilterSlots; ++i) Gain[i] = std::pow(K, 1.0 / n);
  if (int rc = PrototypePoles(spec.response, n, ripple, v, e)) return rc;
  // These copies keep the prototype factors for the low-pass text at the end, while the stage loop
  // takes its values from T1, T2 and T7.
  for (int slot = 0; slot < n && slot < kFilterSlots; ++slot) {
    T3[slot] = T1[slot];
    T4[slot] = T2[slot];
    T8[slot] = T7[slot];
  }
  // One prototype factor serves stages i and i + 1. For n = 5, i runs over 1, 3 and 5 and reads
  // slots 0, 1 and 2.
  for (int i = 1; i <= n; i += 2) {
    const int slot = (i - 1) / 2;
    NotchPairTransform(n, i, q, centre, T5[slot], T6[slot], T5[slot], std::sqrt(T8[slot]), zeros);
  }
  if (!active)
    if (int rc = BuildPassiveLadder(*this, n, ripple, fd / q, fd * v, e)) return rc;

  auto fp = [this](double x) { return FormatPolyValue(*this, x); };
  std::string& br = transformedDefinition;
  bool anySallenKey = false;
  double h = 1;
  for (int i = 1; i <= n; ++i) {
    const int slot = i - 1;
    const double a0 = T1[slot], a1 = T2[slot], t7 = T7[slot];
    const double f0 = std::sqrt(a0) / (2 * kPi);
    // t7 is a squared frequency in hertz; zp multiplies it by 4*pi*pi for the polynomials in U.
    // Without finite prototype zeros the notch lies on the centre itself.
    const double fz2 = zeros ? t7 : 1 / (4 * kPi * kPi);
    const double zp = 4 * kPi * kPi * t7;
    const double Q = Q0[slot];
    const double g = Gain[i];
    const bool last = i == n;
    // Part numbers count from 1 but rows from 0, so R(1) is row 0. The column is the stage number
    // i, whereas the T arrays use slot, one less.
    auto R = [this, i](int k) -> double& { return this->R[k - 1][i]; };
    auto C = [this, i](int k) -> double& { return this->C[k - 1][i]; };
    if (active) {
      int t = GetStageTopology(i);
      // The order limit tests the topology asked for, before the next step may replace it for the
      // last stage.
      if ((t == kTowThomas || t == kKHN || t == kAckerMossberg) && n > 20) {
        ReportFilterError(kMsgNotchOrderTooHigh);
        return kFilterFailed;
      }
      // An odd order leaves one stage without a partner. Its zeros lie on the centre, so it takes
      // this topology whatever was chosen, and its text below uses U*U+1.
      if (zeros && odd && last) t = kMultipleFeedback;
      if (t == kSallenKey) anySallenKey = true;
      switch (t) {
        case kSallenKey: {
          R(1) = (f0 * f0 + fz2) / (3 * fz2);
          R(2) = 2 * R(1);
          R(3) = (f0 * f0 + fz2) / (4.5 * f0 * f0);
          R(4) = 4.5 * R(3);
          C(1) = 1.5 / (2 * kPi * f0 * R(1));
          C(2) = (2.0 / 9) * C(1);
          C(3) = f0 / (2 * kPi * fz2 * R(1));
          C(4) = 0.5 * C(3);
          // k falls with Q and reaches 0 at Q = 0.4; below that the design is refused. With f0*f0
          // equal to fz2, Q = 1 gives k = 2 and Q = 0.5 gives k = 2/3.
          const double k = (2.5 - 1 / Q) * (f0 * f0 / fz2 + 1) * (2.0 / 3);
          if (k < 0) {
            ReportFilterValueError(kMsgNegativeGainFactor, Q);
            return kFilterFailed;
          }
          // Up to 1, k splits R(4) into two parts with the same sum; above 1, it is set by the
          // ratio as 1 + R(7)/R(6).
          if (k <= 1) {
            R(6) = kFilterOpen;
            R(7) = kFilterShort;
            // R(8) must come first because the next line overwrites the R(4) that both need: R(4)
            // = 2 with k = 2/3 becomes R(8) = 2/3 and R(4) = 4/3.
            R(8) = (1 - k) * R(4);
            R(4) = k * R(4);
          } else {
            R(6) = 1;
            R(7) = k - 1;
            R(8) = kFilterShort;
          }
          if (zeros) {
            h = SallenKeyZeroStageGainAt(0, i);
            P *= h;
          } else {
            P *= k * fz2 / (f0 * f0 + fz2);
          }
          break;
        }
        case kMultipleFeedback:
          R(2) = 2 * Q;
          R(1) = Q;
          // Positive only for Q above about 0.707; Q = 1 gives R(1) = 1, R(2) = 2 and R(3) = 1.
          R(3) = Q / (2 * Q * Q - 1);
          R(5) = 1;
          R(4) = R(6) = 1 / g;
          P *= g;
          break;
        case kTowThomas:
        case kKHN:
        case kAckerMossberg: {
          // C(1) is read here but not assigned in this case, so it must hold the stage's
          // capacitance beforehand.
          const double r = Q / (2 * kPi * f0 * C(1));
          R(1) = R(4) = R(7) = R(8) = R(9) = R(10) = r;
          R(2) = R(3) = r / Q;
          const double offset = std::fabs(f0 * f0 - 1 / (4 * kPi * kPi));
          // A stage centred on the notch itself needs no offset path.
          R(5) = (odd && last) || offset == 0 ? kFilterOpen : r * f0 * f0 / (offset * Q);
          // rho equals offset/(f0*f0), so either branch makes R(6) = g*r*f0*f0/(centre*centre): f0
          // at twice the centre has rho = 0.75 and gives 4*g*r, f0 at half of it has rho = 3 and
          // gives g*r/4.
          const double rho = (r / Q) / R(5);
          if (f0 >= centre) {
            R(6) = g * r / (1 - rho);
            R(11) = kFilterOpen;
            R(12) = kFilterShort;
          } else {
            R(6) = g * r / (1 + rho);
            R(11) = kFilterShort;
            R(12) = kFilterOpen;
          }
          P *= g;
          break;
        }
        case kFleischerTow:
          if (zeros) {
            R(1) = R(4) = 1 / a1;
            R(2) = R(3) = R(5) = R(7) = R(8) = 1 / std::sqrt(a0);
            R(6) = std::sqrt(a0) / zp;
            h = NotchStageGainAt(0, zp, a1, a0);
            P *= h;
          } else {
            R(1) = 1 / a1;
            R(2) = R(3) = R(7) = R(8) = 1 / std::sqrt(a0);
            R(5) = 1 / (std::sqrt(a0) * g);
            R(4) = 1 / (g * a1);
            R(6) = std::sqrt(a0) / g;
            P *= g;
          }
          break;
        case kTowThomas2:
          R(1) = R(3) = kFilterOpen;
          if (zeros) {
            R(4) = 1 / a1;
            R(5) = 1 / a0;
            R(2) = 1 / zp;
            R(6) = R(7) = R(8) = 1;
            C(1) = C(2) = C(3) = 1;
            h = NotchStageGainAt(0, zp, a1, a0);
            P *= h;
          } else {
            R(2) = std::sqrt(a0) / g;
            C(1) = g;
            C(2) = C(3) = 1;
            R(4) = 1 / a1;
            R(5) = R(8) = 1 / std::sqrt(a0);
            R(6) = R(7) = rRef;
            P *= g;
          }
          break;
        // Other topologies keep the component values they have and add nothing to P, yet still
        // pass the check below.
        default:
          break;
      }
      if (int rc = CheckStageValues(*this, i)) return rc;
    }
    // What the stages leave of the wanted gain K. The value counts only at the last stage, once P
    // holds the factors of them all.
    const double leftover = K / P;

    std::string& st = stageTexts[i];
    st.assign(1, 'F');
    const std::string sa0 = fp(a0), sa1 = fp(a1), sg = fp(g);
    // Scaled so that the printed fraction equals h at U = 0, where it reduces to sn*sz/sa0. It is
    // printed only for responses with zeros.
    const std::string sn = fp(a0 * h / zp), sz = fp(zp);
    // In the combined definition each factor before the last ends in "*", so the lines form one
    // product; the stage's own text has no such sign.
    if (!last) {
      if (zeros) {
        AppendLine(br, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*\r\n", sn.c_str(), sz.c_str(), sa1.c_str(), sa0.c_str());
        AppendLine(st, "%d = (%s)*(U*U+%s)/(U*U+%s*U+%s)\r\n", i, sn.c_str(), sz.c_str(), sa1.c_str(),
                   sa0.c_str());
      } else {
        AppendLine(br, "(%s*U*U+%s)/(U*U+%s*U+%s)*\r\n", sg.c_str(), sg.c_str(), sa1.c_str(), sa0.c_str());
        AppendLine(st, "%d = (%s)*(U*U+1)/(U*U+%s*U+%s)\r\n", i, sg.c_str(), sa1.c_str(), sa0.c_str());
      }
    } else {
      if (!zeros)
        AppendLine(br, "(%s*U*U+%s)/(U*U+%s*U+%s)\r\n", sg.c_str(), sg.c_str(), sa1.c_str(), sa0.c_str());
      else if (odd)
        AppendLine(br, "(%s)*(U*U+1)/(U*U+%s*U+%s)*(%s)\r\n", sg.c_str(), sa1.c_str(), sa0.c_str(),
                   fp(leftover).c_str());
      else
        AppendLine(br, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*(%s)\r\n", sn.c_str(), sz.c_str(), sa1.c_str(),
                   sa0.c_str(), fp(leftover).c_str());
      if (odd || !zeros)
        AppendLine(st, "%d = (%s)*(U*U+1)/(U*U+%s*U+%s)\r\n", i, sg.c_str(), sa1.c_str(), sa0.c_str());
      else
        AppendLine(st, "%d = (%s)*(U*U+%s)/(U*U+%s*U+%s)\r\n", i, sn.c_str(), sz.c_str(), sa1.c_str(),
                   sa0.c_str());
    }
    // a1 = 1, a0 = 1 gives the complex pole -0.5, -0.866j. With real poles the one nearer zero is
    // written: a1 = 3, a0 = 2 gives -1.
    const double disc = a1 * a1 - 4 * a0;
    if (disc < 0)
      AppendLine(st, "Poles = %s, %sj\r\n", fp(-a1 / 2).c_str(), fp(-std::sqrt(-disc) / 2).c_str());
    else
      AppendLine(st, "Poles = %s, %sj\r\n", fp(std::sqrt(disc) / 2 - a1 / 2).c_str(), fp(-0.0).c_str());
    AppendLine(st, "Zeros = 0.0 , %sj\r\n", fp(zeros ? -std::sqrt(zp) : -1.0).c_str());

    if (active && last) {
      const bool mismatch = GainsMismatched(K, P);
      // Column n + 1 holds the values of the gain-adjustment stage that GenerateCircuit may append
      // after the last one: K = 2 with P = 0.5 stores 1 and 4.
      if (zeros || anySallenKey) {
        gainMismatch = mismatch;
        this->R[0][n + 1] = 1;
        this->R[1][n + 1] = leftover;
      }
      if (int rc = CheckLeftoverGain(leftover)) return rc;
    }
  }

  // Gain counts from 1 and the T arrays from 0. Each factor with zeros equals Gain[k] at U = 0,
  // since T8 cancels there.
  for (int k = 1; k <= n / 2; ++k) {
    const int slot = k - 1;
    if (zeros)
      AppendLine(lowPassDefinition, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n",
                 fp(Gain[k] * T3[slot] / T8[slot]).c_str(), fp(T8[slot]).c_str(), fp(T4[slot]).c_str(),
                 fp(T3[slot]).c_str());
    else
      AppendLine(lowPassDefinition, "%s/(U*U+%s*U+%s)*\r\n", fp(Gain[k] * T3[slot]).c_str(),
                 fp(T4[slot]).c_str(), fp(T3[slot]).c_str());
  }
  if (odd) {
    const double sr = std::fabs(T5[n / 2]);
    AppendLine(lowPassDefinition, "%s/(U+%s)\r\n", fp(sr).c_str(), fp(sr).c_str());
  } else {
    // The last factor above ended in "*", so an even order needs this 1 to complete the product.
    lowPassDefinition += "1 \r\n";
  }
  return 0;
}

}  // namespace orvx
