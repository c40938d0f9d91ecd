// The resistors' AC routine: conductance stamps at the point, or each
// resistor's current and complex power with those of its companions.
#include "devices/common/passive_small_signal.h"
#include "devices/resistor/resistor.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

int ResistorPoint(SmallSignalContext& context, CResistorRecord* r, int flag) {
  double R = 0;
  if (const int code = PassiveACValue(context, r, *r, true, &R)) return code;
  const double G = 1 / R;
  if (flag == 0) return StampConductance(context, r->node1, r->node2, G);
  // Its own power goes to the totals here; a companion's was added by the
  // companion's own family and is only reported with its owner.
  ComplexValue dissipated{}, stored{}, current{};
  ConductancePower(context, dissipated, current, G, r->node1, r->node2);
  if (CDevice* ls = r->SeriesInductor()) Accumulate(stored, CompanionPower(context, ls, &current));
  if (CDevice* cp = r->ParallelCap()) Accumulate(stored, CompanionPower(context, cp, nullptr));
  StoreComplex(r->ac->currentAc, current);
  StoreComplex(r->ac->dissipatedAc, dissipated);
  StoreComplex(r->ac->reactiveAc, stored);
  return 0;
}

}  // namespace

int ResistorAC(SmallSignalContext& context, int flag) {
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

}  // namespace orvx
