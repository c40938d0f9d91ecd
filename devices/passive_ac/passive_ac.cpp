#include "devices/passive_ac/passive_ac.h"

#include <cmath>

#include "devices/common/family_load.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/ac_system.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

void ClampSigned(double& v, double floor) {
  if (std::fabs(v) < floor) v = v < 0 ? -floor : floor;
}

template <class Body>
int ForEachDevice(CThread& t, int family, Body body) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
    if (const int code = body(d)) return code;
  return 0;
}

}  // namespace

namespace {

const RecordExpression& ACValueExpression(const ValuedDevice& valued) {
  return valued.useFrequencyExpression && valued.frequencyExpression.compiled ? valued.frequencyExpression
                                                                              : valued.expression;
}

// Whether the device's AC value is the same at every point of a sweep:
// no expression to evaluate per point, and neither stepped nor held (those
// keep the per-point path, which rereads the record).
bool FixedOverSweep(CDevice* record, const ValuedDevice& valued) {
  const CPassiveValue* passive = PassiveOf(record);
  return !ACValueExpression(valued).compiled && !(passive && passive->varied) && !valued.hold;
}

}  // namespace

int PassiveACValue(CThread& context, CDevice* record, ValuedDevice& valued, bool resistance, double* value) {
  CPassiveValue* passive = PassiveOf(record);
  const bool stepped = passive && passive->varied;
  const RecordExpression& e = ACValueExpression(valued);
  if (e.compiled && !stepped && !valued.hold) {
    context.ac.formulaValues = 1;
    double v = 0;
    if (const int code = EvaluateRecordExpression(context, record, e, &v)) return code;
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

ComplexValue VoltageOf(CThread& t, int a, int b) {
  const ComplexValue va = SolutionValue(t, a), vb = SolutionValue(t, b);
  return {va.re - vb.re, va.im - vb.im};
}

ComplexValue HalfVConjI(ComplexValue v, ComplexValue i) {
  return {0.5 * (v.re * i.re + v.im * i.im), 0.5 * (v.im * i.re - v.re * i.im)};
}

void Accumulate(ComplexValue& sum, ComplexValue z) {
  sum.re += z.re;
  sum.im += z.im;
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

ComplexValue CompanionPower(CThread& context, CDevice* companion, ComplexValue* current) {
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
    i = {-B * v.im, B * v.re};
  } else if (auto* l = dynamic_cast<CInductorRecord*>(companion)) {
    CBranchRecord* branch = BranchOf(l);
    v = VoltageOf(context, l->node1, l->node2);
    i = branch ? SolutionValue(context, branch->branch) : ComplexValue{};
  } else {
    return {};
  }
  if (current) *current = i;
  return HalfVConjI(v, i);
}

namespace {

int ResistorPoint(CThread& context, CResistorRecord* r, int flag) {
  double R = 0;
  if (const int code = PassiveACValue(context, r, *r, true, &R)) return code;
  const double G = 1 / R;
  if (flag == 0) return StampConductance(context, r->node1, r->node2, G);
  // Its own power goes to the totals here; a companion's was added by the
  // companion's own family and is only reported with its owner.
  ComplexValue dissipated{}, stored{}, current{};
  ConductancePower(context, dissipated, current, G, r->node1, r->node2);
  if (r->seriesInductor) Accumulate(stored, CompanionPower(context, r->seriesInductor, &current));
  if (r->parallelCap) Accumulate(stored, CompanionPower(context, r->parallelCap, nullptr));
  StoreComplex(r->currentAc, current);
  StoreComplex(r->dissipatedAc, dissipated);
  StoreComplex(r->reactiveAc, stored);
  return 0;
}

int CapacitorPoint(CThread& context, CCapacitorRecord* c, int flag) {
  double C = 0;
  if (const int code = PassiveACValue(context, c, *c, false, &C)) return code;
  const double B = context.ac.omega * C;
  const int a = c->node1, b = c->node2;
  if (flag == 0) {
    int code = StampImag(context, a, a, B);
    if (!code) code = StampImag(context, b, b, B);
    if (!code) code = StampImag(context, a, b, -B);
    if (!code) code = StampImag(context, b, a, -B);
    return code;
  }
  ComplexValue dissipated{}, stored{}, current{};
  SusceptancePower(context, stored, current, B, a, b);
  if (c->seriesInductor) Accumulate(stored, CompanionPower(context, c->seriesInductor, &current));
  for (CDevice* r : {c->seriesRes, c->parallelRes})
    if (r) Accumulate(dissipated, CompanionPower(context, r, nullptr));
  StoreComplex(c->currentAc, current);
  StoreComplex(c->dissipatedAc, dissipated);
  StoreComplex(c->reactiveAc, stored);
  return 0;
}

// Fills a family's per-sweep values at the sweep's first point: the stamped
// quantity (what `quantity` makes of the value) of each device whose value
// is fixed over the sweep.
template <class Record, class Quantity>
int FillSweepValues(CThread& context, int family, ACSweepValues& cache, bool resistance, Quantity quantity) {
  cache.devices.clear();
  cache.values.clear();
  cache.fixed.clear();
  for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
    auto* record = static_cast<Record*>(d);
    const bool fixed = FixedOverSweep(record, *record);
    double v = 0;
    if (fixed)
      if (const int code = PassiveACValue(context, record, *record, resistance, &v)) return code;
    cache.devices.push_back(d);
    cache.values.push_back(fixed ? quantity(v) : 0);
    cache.fixed.push_back(fixed ? 1 : 0);
  }
  cache.sweep = context.ac.sweep;
  return 0;
}

// The stamp pass of a two-terminal family over its per-sweep values: a
// fixed device's four stamps go straight to their handles in the order the
// stamp calls would make them ((a,a) +x, (b,b) +x, (a,b) -x, (b,a) -x, on
// the real or imaginary part); the others, and any pass the handles do not
// cover, go the per-point way.
template <class Record, class PointFn>
int StampOverSweep(CThread& context, const ACSweepValues& cache, int part, double scale, PointFn point) {
  const std::size_t n = cache.devices.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (cache.fixed[k]) {
      // A run of fixed devices takes its handles at once (the same handles,
      // in the same order, as four per device would); where the handles do
      // not cover the run, its first device asks alone.
      std::size_t end = k + 1;
      while (end < n && cache.fixed[end]) ++end;
      double* const* h = TakeStampHandles(context, static_cast<int>(4 * (end - k)));
      if (!h) {
        end = k + 1;
        h = TakeStampHandles(context, 4);
      }
      if (h) {
        for (; k < end; ++k, h += 4) {
          const double x = scale * cache.values[k];
          h[0][part] += x;
          h[1][part] += x;
          h[2][part] += -x;
          h[3][part] += -x;
        }
        --k;
        continue;
      }
    }
    if (const int code = point(static_cast<Record*>(cache.devices[k]))) return code;
  }
  return 0;
}

}  // namespace

int ResistorAC(CThread& context, int flag) {
  if (flag == 0)
    if (ACSweepValues* cache = SweepValuesOf(context, kFamResistor)) {
      if (cache->sweep != context.ac.sweep)
        if (const int code = FillSweepValues<CResistorRecord>(context, kFamResistor, *cache, true,
                                                              [](double R) { return 1 / R; }))
          return code;
      return StampOverSweep<CResistorRecord>(
          context, *cache, 0, 1.0, [&](CResistorRecord* r) { return ResistorPoint(context, r, 0); });
    }
  return ForEachDevice(context, kFamResistor, [&](CDevice* d) {
    return ResistorPoint(context, static_cast<CResistorRecord*>(d), flag);
  });
}

int CapacitorAC(CThread& context, int flag) {
  if (flag == 0)
    if (ACSweepValues* cache = SweepValuesOf(context, kFamCapacitor)) {
      if (cache->sweep != context.ac.sweep)
        if (const int code = FillSweepValues<CCapacitorRecord>(context, kFamCapacitor, *cache, false,
                                                               [](double C) { return C; }))
          return code;
      return StampOverSweep<CCapacitorRecord>(context, *cache, 1, context.ac.omega, [&](CCapacitorRecord* c) {
        return CapacitorPoint(context, c, 0);
      });
    }
  return ForEachDevice(context, kFamCapacitor, [&](CDevice* d) {
    return CapacitorPoint(context, static_cast<CCapacitorRecord*>(d), flag);
  });
}

namespace {

// The switch's current and dissipated power of the point are kept in its
// record.
template <class Switch>
int StampOrPowerConductance(CThread& context, int flag, int a, int b, double R, Switch& s) {
  if (R == 0) R = context.options.RMIN;  // a switch the operating point never loaded
  const double G = R != 0 ? 1 / R : 0;
  if (flag == 0) return StampConductance(context, a, b, G);
  s.dissipatedAc = ComplexValue{};
  ConductancePower(context, s.dissipatedAc, s.currentAc, G, a, b);
  return 0;
}

int SwitchSWAC(CThread& context, int family, int flag) {
  return ForEachDevice(context, family, [&](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    return StampOrPowerConductance(context, flag, s->nodePlus, s->nodeMinus, s->previousResistance, *s);
  });
}

}  // namespace

int SwitchAC(CThread& context, int flag) {
  return ForEachDevice(context, kFamSwitch, [&](CDevice* d) {
    auto* s = static_cast<CSwitchRecord*>(d);
    return StampOrPowerConductance(context, flag, s->node1, s->node2, s->resistance, *s);
  });
}

int SDeviceAC(CThread& context, int flag) { return SwitchSWAC(context, kFamSDevice, flag); }
int WDeviceAC(CThread& context, int flag) { return SwitchSWAC(context, kFamWDevice, flag); }

}  // namespace orvx
