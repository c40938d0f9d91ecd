// The capacitors' AC routine: susceptance stamps at the point, or each
// capacitor's current and complex power with those of its companions.
#include "devices/capacitor/capacitor.h"
#include "devices/common/passive_small_signal.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

int CapacitorPoint(SmallSignalContext& context, CCapacitorRecord* c, int flag) {
  double C = 0;
  if (const int code = PassiveACValue(context, c, *c, false, &C)) return code;
  // A capacitance of 1 pF at 1 GHz gives 6.28e9 * 1e-12, about 6.28 mS.
  const double B = context.ac.omega * C;
  const int a = c->node1, b = c->node2;
  if (flag == 0) {
    // Plus on the two diagonals and minus off them, so each row sums to zero. The first failing
    // stamp skips the rest.
    int code = StampImag(context, a, a, B);
    if (!code) code = StampImag(context, b, b, B);
    if (!code) code = StampImag(context, a, b, -B);
    if (!code) code = StampImag(context, b, a, -B);
    return code;
  }
  ComplexValue dissipated{}, stored{}, current{};
  SusceptancePower(context, stored, current, B, a, b);
  // The capacitor and its series inductor count as stored power, the two resistors as dissipated.
  // Each companion is optional, and a null one adds nothing.
  if (c->seriesInductor) Accumulate(stored, CompanionPower(context, c->seriesInductor, &current));
  for (CDevice* r : {c->seriesRes, c->parallelRes})
    if (r) Accumulate(dissipated, CompanionPower(context, r, nullptr));
  StoreComplex(c->ac->currentAc, current);
  StoreComplex(c->ac->dissipatedAc, dissipated);
  StoreComplex(c->ac->reactiveAc, stored);
  return 0;
}

}  // namespace

int CapacitorAC(SmallSignalContext& context, int flag) {
  // Only stamping uses cached values; the power pass, or a family without a cache, goes device by
  // device.
  if (flag == 0)
    if (ACSweepValues* cache = SweepValuesOf(context, kFamCapacitor)) {
      // The capacitances are refilled only when the sweep has changed, so the points of one sweep
      // share them and just omega differs.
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

}  // namespace orvx
