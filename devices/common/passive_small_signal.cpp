/*
 * Supplies the small-signal passes with the values, complex power and thermal noise of resistors,
 * capacitors and inductors. PassiveACValue evaluates a value expression where one applies and
 * stores the result in the record, where CompanionPower later finds it as a constant. Throughout,
 * an effective value of 0 means "not set" and falls back to the passive part's own value.
 */
#include "devices/common/passive_small_signal.h"

#include <cmath>

#include "devices/capacitor/capacitor.h"
#include "devices/common/family_load.h"
#include "devices/inductor/inductor.h"
#include "devices/resistor/resistor.h"
#include "devices/switches/switches.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

// Keeps the sign while raising the magnitude: with a floor of 0.001, -0.00001 becomes -0.001 and 0
// becomes +0.001.
void ClampSigned(double& v, double floor) {
  if (std::fabs(v) < floor) v = v < 0 ? -floor : floor;
}

const RecordExpression& ACValueExpression(const ValuedDevice& valued) {
  return valued.useFrequencyExpression && valued.FrequencyCompiled() ? valued.FrequencyExpression()
                                                                     : valued.expression;
}

}  // namespace

// True when the value has no expression, is not varied and is not held. A held or varied value
// counts as not fixed even though PassiveACValue does not evaluate it.
bool FixedOverSweep(CDevice* record, const ValuedDevice& valued) {
  const CPassiveValue* passive = PassiveOf(record);
  return !ACValueExpression(valued).compiled && !(passive && passive->varied) && !valued.hold;
}

int PassiveACValue(SmallSignalContext& context, CDevice* record, ValuedDevice& valued, bool resistance,
                   double* value) {
  CPassiveValue* passive = PassiveOf(record);
  const bool stepped = passive && passive->varied;
  const RecordExpression& e = ACValueExpression(valued);
  if (e.compiled && !stepped && !valued.hold) {
    context.ac.formulaValues = 1;
    double v = 0;
    // On failure the code is returned before the record or the output is written, so both keep
    // their earlier contents.
    if (const int code = EvaluateRecordExpression(context.loadContext, record, e, &v)) return code;
    if (resistance)
      ClampSigned(v, context.options.RMIN);
    else
      ClampSigned(v, 1e-100);
    if (passive) passive->value = v;
    valued.baseValue = valued.effectiveValue = v;
    *value = v;
    return 0;
  }
  *value = valued.effectiveValue != 0 ? valued.effectiveValue : passive ? passive->value : 0;
  // A resistance of 0 never reaches 1/R.
  if (resistance) context.ClampToRmin(*value);
  return 0;
}

namespace {

ComplexValue VoltageOf(SmallSignalContext& t, int a, int b) {
  const ComplexValue va = SolutionValue(t, a), vb = SolutionValue(t, b);
  return {va.re - vb.re, va.im - vb.im};
}

// Half of V times the conjugate of I, the complex power of peak phasors. V = 2 and I = j give -j:
// no real power, and a negative imaginary part for a leading current.
ComplexValue HalfVConjI(ComplexValue v, ComplexValue i) {
  return {0.5 * (v.re * i.re + v.im * i.im), 0.5 * (v.im * i.re - v.re * i.im)};
}

// The value the last load left in a companion (they carry constants).
double ConstantValue(CDevice* d, ValuedDevice& valued) {
  if (valued.effectiveValue != 0) return valued.effectiveValue;
  CPassiveValue* passive = PassiveOf(d);
  return passive ? passive->value : 0;
}

}  // namespace

void StoreComplex(double (&out)[2], ComplexValue z) {
  out[0] = z.re;
  out[1] = z.im;
}

// An unrecognised or null companion yields zero power and leaves *current unwritten.
ComplexValue CompanionPower(SmallSignalContext& context, CDevice* companion, ComplexValue* current) {
  ComplexValue i{};
  ComplexValue v{};
  if (auto* r = dynamic_cast<CResistorRecord*>(companion)) {
    double R = ConstantValue(r, *r);
    context.ClampToRmin(R);
    v = VoltageOf(context, r->node1, r->node2);
    i = {v.re / R, v.im / R};
  } else if (auto* c = dynamic_cast<CCapacitorRecord*>(companion)) {
    const double B = context.ac.omega * ConstantValue(c, *c);
    v = VoltageOf(context, c->node1, c->node2);
    // Multiplying V by jB swaps the parts: B = 0.01 and V = 3+4j give -0.04+0.03j.
    i = {-B * v.im, B * v.re};
  } else if (auto* l = dynamic_cast<CInductorRecord*>(companion)) {
    CBranchRecord* branch = BranchOf(l);
    v = VoltageOf(context, l->node1, l->node2);
    // The inductor's current is a solved unknown, so nothing is divided by the frequency.
    i = branch ? SolutionValue(context, branch->branch) : ComplexValue{};
  } else {
    return {};
  }
  if (current) *current = i;
  return HalfVConjI(v, i);
}

int ThermalSource(SmallSignalContext& t, int a, int b, double T, double R, double multiplier) {
  const double fourKT = kNoiseFourK * T;
  // Written as negated comparisons so that NaN is rejected too; -1 means no source was added.
  if (!(fourKT > 0) || !(R > 0) || multiplier == 0) return -1;
  // The multiplier scales the amplitude, so 2 gives four times the noise power.
  return AddNoiseSource(t, a, b, std::sqrt(fourKT / R) * multiplier);
}

}  // namespace orvx
