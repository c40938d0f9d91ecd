/*
 * Stamps controlled sources into the AC matrix, turns the solved point into complex powers, and
 * interpolates N-port tables over frequency. Stamping comes before the solve and the powers after
 * it; both work on the same context. The power routines read its solution through SolutionValue
 * and add to the totals in context.ac, which nothing here clears, so they must be zeroed before
 * each point's value pass. Stamp routines stop at the first nonzero code and return it. The
 * interpolation touches only its table and its output.
 */
#include "engine/analysis/ac/ac_helpers.h"

#include <algorithm>
#include <cmath>

#include "engine/context/ac_system.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

ComplexValue Mul(ComplexValue a, ComplexValue b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
ComplexValue Sub(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }
// 1/2 V conj(I), scaled by sign.
ComplexValue HalfPower(ComplexValue v, ComplexValue i, double sign) {
  // Negating i.im forms the conjugate. With v = 2, i = 1 + j1 and sign 1, the product is 2 - j2
  // and the result 1 - j1.
  const ComplexValue p = Mul(v, ComplexValue{i.re, -i.im});
  return {0.5 * sign * p.re, 0.5 * sign * p.im};
}
void Add(ComplexValue& total, ComplexValue p) {
  total.re += p.re;
  total.im += p.im;
}
// Either node may be ground, since SolutionValue reads it as 0.
ComplexValue Across(const SmallSignalContext& t, int a, int b) {
  return Sub(SolutionValue(t, a), SolutionValue(t, b));
}

// A complex stamp: the real part then the imaginary part.
int StampComplex(SmallSignalContext& t, int row, int col, double re, double im) {
  int code = StampReal(t, row, col, re);
  if (!code) code = StampImag(t, row, col, im);
  return code;
}

// Decibels and degrees of a value; a zero magnitude is -1000 dB.
void ToDecibelsDegrees(const ComplexValue& z, double* dB, double* degrees) {
  // A zero magnitude must not reach log10, which would give minus infinity and spoil the slope
  // between two table rows.
  const double m = std::hypot(z.re, z.im);
  *dB = m > 0 ? 20 * std::log10(m) : -1000;
  *degrees = std::atan2(z.im, z.re) * 180 / M_PI;
}

double Log10OrFloor(double f) { return f > 0 ? std::log10(f) : -50; }

}  // namespace

ComplexValue SolutionValue(const SmallSignalContext& context, int unknown) {
  const std::size_t i = 2 * static_cast<std::size_t>(unknown);
  // Unknown k has its pair at 2k and 2k + 1, so unknown 3 is read from 6 and 7. Testing i + 1
  // makes sure both halves exist, and testing the sign first rejects a negative number, whose cast
  // wraps to a huge index.
  if (unknown <= 0 || i + 1 >= context.solution.size()) return {};
  return {context.solution[i], context.solution[i + 1]};
}

int StampTransadmittance(SmallSignalContext& context, int a, int b, int c, int d, double re, double im) {
  int code = 0;
  // All four real stamps go before the imaginary ones, unlike StampComplex, which pairs them entry
  // by entry. Swapping the two orders would change the sequence of stamp calls.
  for (auto [part, g] : {std::pair{0, re}, std::pair{1, im}}) {
    auto stamp = part == 0 ? StampReal : StampImag;
    if (!code) code = stamp(context, c, a, g);
    if (!code) code = stamp(context, c, b, -g);
    if (!code) code = stamp(context, d, a, -g);
    if (!code) code = stamp(context, d, b, g);
  }
  return code;
}

int StampTransconductance(SmallSignalContext& context, int a, int b, int c, int d, double g) {
  int code = StampReal(context, c, a, g);
  if (!code) code = StampReal(context, c, b, -g);
  if (!code) code = StampReal(context, d, a, -g);
  if (!code) code = StampReal(context, d, b, g);
  return code;
}

int StampControlledSource(SmallSignalContext& context, int stampInput, int stampOutput, int kind,
                          int inBranch, int outBranch, int in1, int in2, int out1, int out2, double re,
                          double im) {
  int code = 0;
  switch (kind) {
    case kVccs:
      return StampTransadmittance(context, in1, in2, out1, out2, re, im);
    case kCccs:
      if (stampInput) code = StampBranch(context, inBranch, in1, in2);
      // The controlling current is itself an unknown, so the gain goes in its column: plus in the
      // row of out1, minus in the row of out2.
      if (!code) code = StampComplex(context, out1, inBranch, re, im);
      if (!code) code = StampComplex(context, out2, inBranch, -re, -im);
      return code;
    case kVcvs: {
      // For this kind stampInput adds no incidence: it chooses which branch row holds the source's
      // equation, V(out1) - V(out2) - gain x (V(in1) - V(in2)) = 0.
      const int branch = stampInput ? inBranch : outBranch;
      code = StampComplex(context, branch, in1, -re, -im);
      if (!code) code = StampComplex(context, branch, in2, re, im);
      // Only the value 1 adds the output incidence, whereas any nonzero stampInput counts as set.
      if (!code && stampOutput == 1) code = StampBranch(context, branch, out1, out2);
      return code;
    }
    case kCcvs:
      if (stampInput) code = StampBranch(context, inBranch, in1, in2);
      if (!code && stampOutput == 1) code = StampBranch(context, outBranch, out1, out2);
      if (!code) code = StampComplex(context, outBranch, inBranch, -re, -im);
      return code;
    default:
      // An unknown kind stamps nothing and still reports success.
      return 0;
  }
}

double VoltageSourcePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current, int a,
                          int b, int branch) {
  current = SolutionValue(context, branch);
  // Overwrites power, where the routines from SusceptancePower to TransconductancePower add to it.
  // A 10 V source with a branch current of -1 A generates -0.5 x 10 x -1 = 5 W.
  power = HalfPower(Across(context, a, b), current, -1);
  Add(context.ac.PGT, power);
  return power.re;
}

double ControlledSourcePower(SmallSignalContext& context, ComplexValue gain, int kind, int ctlBranch,
                             int outBranch, ComplexValue& power, ComplexValue& current, int c1, int c2,
                             int o1, int o2) {
  switch (kind) {
    case kVccs:
      current = Mul(gain, Across(context, c1, c2));
      break;
    case kCccs:
      current = Mul(gain, SolutionValue(context, ctlBranch));
      break;
    // Voltage-output kinds have their current as a branch unknown, so gain is not used for them.
    default:
      current = SolutionValue(context, outBranch);
      break;
  }
  power = HalfPower(Across(context, o1, o2), current, -1);
  Add(context.ac.PGT, power);
  return power.re;
}

double SusceptancePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current, double B,
                        int a, int b) {
  const ComplexValue v = Across(context, a, b);
  current = Mul(ComplexValue{0, B}, v);
  const ComplexValue p = HalfPower(v, current, 1);
  // The caller's power accumulates over calls and needs a starting value; the return value is this
  // call's share alone.
  Add(power, p);
  Add(context.ac.PST, p);
  return p.re;
}

double ConductancePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current, double G,
                        int a, int b) {
  const ComplexValue v = Across(context, a, b);
  // Current in phase with the voltage gives a purely real power: V = 3 + j4 and G = 2 give 0.5 x 2
  // x 25 = 25.
  current = ComplexValue{G * v.re, G * v.im};
  const ComplexValue p = HalfPower(v, current, 1);
  Add(power, p);
  Add(context.ac.PDT, p);
  return p.re;
}

double LinePortPower(SmallSignalContext& context, ComplexValue& power, int br1, int br2, int a1, int b1,
                     int a2, int b2) {
  // Both ports count as power flowing in, so what leaves at one port cancels what enters at the
  // other: 5 in and 4 out add 1 to PST.
  ComplexValue p = HalfPower(Across(context, a1, b1), SolutionValue(context, br1), 1);
  Add(p, HalfPower(Across(context, a2, b2), SolutionValue(context, br2), 1));
  Add(power, p);
  Add(context.ac.PST, p);
  return p.re;
}

double CurrentGainPower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current,
                        ComplexValue gain, int ctlBranch, int o1, int o2) {
  // Same current as the kCccs case of ControlledSourcePower, but the power is added to the
  // caller's value instead of replacing it.
  current = Mul(gain, SolutionValue(context, ctlBranch));
  const ComplexValue p = HalfPower(Across(context, o1, o2), current, -1);
  Add(power, p);
  Add(context.ac.PGT, p);
  return p.re;
}

double TransconductancePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current,
                             ComplexValue gain, int c1, int c2, int o1, int o2) {
  current = Mul(gain, Across(context, c1, c2));
  const ComplexValue p = HalfPower(Across(context, o1, o2), current, -1);
  Add(power, p);
  Add(context.ac.PGT, p);
  return p.re;
}

double ComplexAdd(ComplexValue& out, const ComplexValue& a, const ComplexValue& b) {
  // Both sums are formed before out is written, so out may be the same object as a or b.
  out = {a.re + b.re, a.im + b.im};
  return out.re;
}

double ComplexSubtract(ComplexValue& out, const ComplexValue& a, const ComplexValue& b) {
  out = Sub(a, b);
  return out.re;
}

void InterpolateNPortParameter(const NPortTable& table, ComplexValue& out, int row, int column, double f) {
  out = ComplexValue{};
  if (table.empty() || column < 0) return;
  const auto value = [&](std::size_t r) {
    const std::vector<ComplexValue>& m = table[r].matrix;
    // A column beyond the row's stored values reads as zero.
    return static_cast<std::size_t>(column) < m.size() ? m[static_cast<std::size_t>(column)] : ComplexValue{};
  };
  const std::size_t last = table.size() - 1;
  // A row outside the table (the caller ran past either end) takes the
  // nearer end, as does a frequency outside the bracket.
  if (row <= 0 || f < table[std::min(static_cast<std::size_t>(row) - 1, last)].frequency) {
    out = value(0);
    return;
  }
  if (static_cast<std::size_t>(row) > last || f > table[last].frequency) {
    out = value(last);
    return;
  }
  // Here 1 <= row <= last, so rows r - 1 and r both exist; a table of one row has already returned
  // above.
  const std::size_t r = static_cast<std::size_t>(row);
  double aDb, aPh, bDb, bPh;
  ToDecibelsDegrees(value(r - 1), &aDb, &aPh);
  ToDecibelsDegrees(value(r), &bDb, &bPh);
  // The lower limit keeps a row at zero frequency out of a division by zero and a logarithm of
  // zero.
  const double f1 = std::max(table[r - 1].frequency, 1e-20), f2 = std::max(table[r].frequency, 1e-20);
  double span = std::log10(f2 / f1);
  if (!(span > 1e-20)) span = 1e-20;
  // Works back from the upper row: -10 dB at 1 Hz and -30 dB at 100 Hz give, at 10 Hz, -30 + (-20
  // / 2) x (1 - 2) = -20 dB.
  const double dB = bDb + (bDb - aDb) / span * (Log10OrFloor(f) - Log10OrFloor(f2));
  // Takes the short way round: 170 and -170 degrees become 170 and 190, so halfway is 180 and not
  // 0.
  if (aPh > 90 && bPh < -90)
    bPh += 360;
  else if (bPh > 90 && aPh < -90)
    aPh += 360;
  const double phase = bPh + (bPh - aPh) / std::max(f2 - f1, 1e-20) * (f - f2);
  // Undoes the decibels, -20 dB giving 0.1. Two zero rows at -1000 dB come back as 1e-50, not as
  // exactly zero.
  const double magnitude = std::pow(10.0, dB / 20);
  const double radians = phase * M_PI / 180;
  out = ComplexValue{magnitude * std::cos(radians), magnitude * std::sin(radians)};
}

}  // namespace orvx
