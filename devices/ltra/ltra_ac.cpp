// The lossy line in the small-signal analysis: per port a branch whose
// current follows from the characteristic admittance y0 and the far port's
// wave attenuated and delayed by E = exp(-lambda LEN). RG lines keep their
// DC form. The value pass gives the power entering both ports.
#include <cmath>

#include "core/math/complex_value.h"
#include "core/math/guarded_math.h"
#include "devices/ltra/ltra.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

struct Complex2 {
  double re = 0, im = 0;
};

// Writes the real part first; if that fails, the imaginary part is not attempted and its code is
// passed on.
int StampComplex(SmallSignalContext& t, int row, int col, Complex2 v) {
  int code = StampReal(t, row, col, v.re);
  if (!code) code = StampImag(t, row, col, v.im);
  return code;
}

// y0 and lambda of the line at omega; false for a kind with no such form.
bool Propagation(const double* m, double omega, Complex2* y0, Complex2* lambda) {
  const double R = m[kLtraR], L = m[kLtraL], C = m[kLtraC];
  switch (static_cast<int>(m[kLtraKind])) {
    case kLtraRlc: {
      // With Z = R + j omega L, y0 is the root of j omega C / Z and lambda the root of j omega C
      // Z. Theta is half the angle of the first quotient, which puts lambda at 90 degrees minus
      // theta. For R = omega L, theta is 22.5 degrees and lambda lies at 67.5 degrees.
      const double theta = 0.5 * std::atan(R / (omega * L));
      const double a = complex_abs(R, omega * L);
      const double mag = std::sqrt(omega * C / a);
      *y0 = {mag * std::cos(theta), mag * std::sin(theta)};
      *lambda = {mag * a * std::cos(M_PI / 2 - theta), mag * a * std::sin(M_PI / 2 - theta)};
      return true;
    }
    case kLtraRc: {
      // Without L the root of j has equal real and imaginary parts, hence the 0.5 under the root
      // and one number for both.
      const double y = std::sqrt(0.5 * omega * C / R), l = std::sqrt(0.5 * omega * R * C);
      *y0 = {y, y};
      *lambda = {l, l};
      return true;
    }
    // No loss: y0 is real and lambda purely imaginary, so E only turns the phase and keeps
    // magnitude 1.
    case kLtraLc:
      *y0 = {m[kLtraY0], 0};
      *lambda = {0, omega * std::sqrt(L * C)};
      return true;
    default:
      return false;
  }
}

int StampRgLine(SmallSignalContext& t, const CLossyLineRecord& l, const double* m) {
  const int P1 = l.pins[0], N1 = l.pins[1], P2 = l.pins[2], N2 = l.pins[3], B1 = l.branch, B2 = l.branch2;
  // All entries are real and independent of frequency. Row B1 states V1 = c1 V2 - gm c2 I2 and row
  // B2 states I1 = gm c3 V2 - c1 I2, with V1 and V2 taken across the port pins.
  const double c1 = m[kLtraRgCosh], c2 = m[kLtraRgR], c3 = m[kLtraRgG], gm = 1 + t.options.GMIN;
  const struct {
    int row, col;
    double value;
  } entries[] = {{B1, P1, 1},  {B1, N1, -1},       {B1, P2, -c1},     {B1, N2, c1}, {B1, B2, gm * c2},
                 {B2, B2, c1}, {B2, P2, -gm * c3}, {B2, N2, gm * c3}, {B2, B1, 1},  {P1, B1, 1},
                 {N1, B1, -1}, {P2, B2, 1},        {N2, B2, -1}};
  for (const auto& e : entries)
    if (const int code = StampReal(t, e.row, e.col, e.value)) return code;
  return 0;
}

int StampLine(SmallSignalContext& t, const CLossyLineRecord& l, Complex2 y0, Complex2 E, Complex2 Y) {
  const int P1 = l.pins[0], N1 = l.pins[1], P2 = l.pins[2], N2 = l.pins[3], B1 = l.branch, B2 = l.branch2;
  const Complex2 minusY{-Y.re, -Y.im}, minusE{-E.re, -E.im}, minusY0{-y0.re, -y0.im};
  // Row B1 reads I1 = y0 V1 - E (y0 V2 + I2), with Y standing for y0 E. Row B2 is the same
  // equation with the ports exchanged, so a sign changed in one row must be changed in the other.
  int code = StampComplex(t, B1, P1, y0);
  if (!code) code = StampComplex(t, B1, N1, minusY0);
  if (!code) code = StampReal(t, B1, B1, -1);
  if (!code) code = StampComplex(t, B1, P2, minusY);
  if (!code) code = StampComplex(t, B1, N2, Y);
  if (!code) code = StampComplex(t, B1, B2, minusE);
  if (!code) code = StampComplex(t, B2, P2, y0);
  if (!code) code = StampComplex(t, B2, N2, minusY0);
  if (!code) code = StampReal(t, B2, B2, -1);
  if (!code) code = StampComplex(t, B2, P1, minusY);
  if (!code) code = StampComplex(t, B2, N1, Y);
  if (!code) code = StampComplex(t, B2, B1, minusE);
  // The branch currents enter the node equations: plus at a port's first pin, minus at its second.
  if (!code) code = StampReal(t, P1, B1, 1);
  if (!code) code = StampReal(t, N1, B1, -1);
  if (!code) code = StampReal(t, P2, B2, 1);
  if (!code) code = StampReal(t, N2, B2, -1);
  return code;
}

}  // namespace

int LtraAC(SmallSignalContext& t, int flag) {
  CDeviceHeader& header = t.families[kFamLossyLine];
  if (!header.First()) return 0;
  // The coefficient expressions are evaluated before the model values are read below.
  if (const int code = LtraCalcRPN(header)) return code;
  const double omega = t.ac.omega;
  for (CNode* node = t.modelLists[kModelTrn].head; node; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    if (!IsLossyModel(model)) continue;
    // Taken only after IsLossyModel, which may grow the values and so move their storage.
    double* m = model.ModelValues.data();
    const int kind = static_cast<int>(m[kLtraKind]);
    Complex2 y0, lambda, E, Y;
    if (kind == kLtraRg) {
      LtraRGCoefficients(m);
    } else if (Propagation(m, omega, &y0, &lambda)) {
      const double len = m[kLtraLen];
      // For lambda LEN = 0.1 + j pi/2 the magnitude is about 0.905 and the phase -pi/2, so E is
      // about -0.905 j.
      const double a = limited_exp(-lambda.re * len), phase = -lambda.im * len;
      E = {a * std::cos(phase), a * std::sin(phase)};
      Y = {y0.re * E.re - y0.im * E.im, y0.re * E.im + y0.im * E.re};
    } else {
      // A kind without a propagation form is an error only if some device uses the model; an
      // unused one is skipped.
      if (LtraModelUsed(header, model)) return kLtraUnsupportedKind;
      continue;
    }
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      // The line's y0, E and Y belong to one model, so each model's turn handles just its own
      // devices.
      if (d->model != &model) continue;
      auto& l = *static_cast<CLossyLineRecord*>(d);
      // The value pass reads the solved system and stamps nothing, so it has to come after the
      // solution for this frequency.
      if (flag) {
        // The power entering both ports is stored; port 1's current is reported.
        ComplexValue power;
        LinePortPower(t, power, l.branch, l.branch2, l.pins[0], l.pins[1], l.pins[2], l.pins[3]);
        CGeneratedFields::StateValues& v = *l.stateValues;
        const ComplexValue current = SolutionValue(t, l.branch);
        v.reactiveAc[0] = power.re;
        v.reactiveAc[1] = power.im;
        v.currentAc[0] = current.re;
        v.currentAc[1] = current.im;
        v.dissipatedAc[0] = v.dissipatedAc[1] = v.generatedAc[0] = v.generatedAc[1] = 0;
        continue;
      }
      // An RG line leaves y0, E and Y at zero and takes its coefficients from the model values
      // instead.
      const int code = kind == kLtraRg ? StampRgLine(t, l, m) : StampLine(t, l, y0, E, Y);
      if (code) return code;
    }
  }
  return 0;
}

}  // namespace orvx
