// What the small-signal routines of the two-terminal families (resistors,
// capacitors, inductors, switches) share: the value a device stamps at a
// point, the power of a companion device, the per-sweep stamps of devices
// whose value is fixed over a sweep, the walks over a family's devices and
// the thermal noise source.
#pragma once

#include <cstddef>

#include "core/math/complex_value.h"
#include "engine/context/ac_system.h"
#include "engine/devices/device.h"
#include "engine/devices/load_context.h"

namespace orvx {

class CDevice;
class ValuedDevice;

// The value a passive device stamps at this point: a value expression (not
// the target of a stepped parameter) is evaluated at the present solution,
// marks the point as iterated and is clamped (resistances to RMIN in
// magnitude, capacitances and inductances to 1e-100; zero goes positive);
// otherwise the value of the last operating-point load. 0 or the
// evaluation's code.
int PassiveACValue(SmallSignalContext& context, CDevice* record, ValuedDevice& valued, bool resistance,
                   double* value);

// The value pass's view of a resistor, capacitor or inductor made with
// another one (a model's series or parallel parasitic): its complex power
// at the point, 1/2 V conj(I), and its current, without adding to any
// total (the companion adds its own in its family's pass).
ComplexValue CompanionPower(SmallSignalContext& context, CDevice* companion, ComplexValue* current);
// The complex value into a record's pair of AC components.
void StoreComplex(double (&out)[2], ComplexValue z);

// Whether the device's AC value is the same at every point of a sweep:
// no expression to evaluate per point, and neither stepped nor held (those
// keep the per-point path, which rereads the record).
bool FixedOverSweep(CDevice* record, const ValuedDevice& valued);

// sum += z.
inline void Accumulate(ComplexValue& sum, ComplexValue z) {
  sum.re += z.re;
  sum.im += z.im;
}

// body(device) for each device of the family until one returns a code.
template <class Body>
int ForEachDevice(SmallSignalContext& t, int family, Body body) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
    if (const int code = body(d)) return code;
  return 0;
}

// body(device) for each device of the family.
template <class Body>
void ForEach(SmallSignalContext& t, int family, Body body) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d)) body(d);
}

// Thermal noise sqrt(4kT/R) times multiplier between a and b: the index of
// the noise source, or -1 when T, R or the multiplier leaves none.
int ThermalSource(SmallSignalContext& t, int a, int b, double T, double R, double multiplier);

// Fills a family's per-sweep values at the sweep's first point: the stamped
// quantity (what `quantity` makes of the value) of each device whose value
// is fixed over the sweep.
template <class Record, class Quantity>
int FillSweepValues(SmallSignalContext& context, int family, ACSweepValues& cache, bool resistance,
                    Quantity quantity) {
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
int StampOverSweep(SmallSignalContext& context, const ACSweepValues& cache, int part, double scale,
                   PointFn point) {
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

}  // namespace orvx
