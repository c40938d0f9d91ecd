// Op-amps of levels 1 and 2 in the small-signal analysis: transconductance
// stages, each driving g times its controlling voltage into its output
// node (level 1 one stage from the inputs to the output, level 2 three
// through the two internal nodes); the value pass adds each stage's
// generated power 1/2 V(out) conj(I).
#include "devices/opamp/opamp.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/opamp_record.h"

namespace orvx {
namespace {

struct Stage {
  int a, b, out;
};

int StageCount(const COpampRecord& o) { return o.level == 1 ? 1 : o.level == 2 ? 3 : 0; }

Stage StageOf(const COpampRecord& o, int k) {
  if (o.level == 1) return {o.inPlus, o.inMinus, o.out};
  if (k == 0) return {o.inPlus, o.inMinus, o.stage1};
  if (k == 1) return {o.stage1, 0, o.stage2};
  return {o.stage2, 0, o.out};
}

}  // namespace

int OpampsAC(SmallSignalContext& context, int flag) {
  for (CDevice* d = context.families[kFamOpamp].First(); d; d = CDeviceHeader::Next(d)) {
    auto* o = dynamic_cast<COpampRecord*>(d);
    if (!o) continue;
    // The stages' generated power is kept with the device (no current).
    if (flag != 0) {
      DeviceAcValues& ac = *o->ac;
      for (double* field : {ac.generatedAc, ac.dissipatedAc, ac.reactiveAc}) field[0] = field[1] = 0;
    }
    for (int k = 0; k < StageCount(*o); ++k) {
      const Stage s = StageOf(*o, k);
      if (flag == 0) {
        if (const int code = StampTransadmittance(context, s.a, s.b, s.out, 0, -o->gm, 0)) return code;
        continue;
      }
      const ComplexValue va = SolutionValue(context, s.a), vb = SolutionValue(context, s.b);
      const ComplexValue i{o->gm * (va.re - vb.re), o->gm * (va.im - vb.im)};
      const ComplexValue v = SolutionValue(context, s.out);
      // 1/2 V conj(I)
      const ComplexValue p{0.5 * (v.re * i.re + v.im * i.im), 0.5 * (v.im * i.re - v.re * i.im)};
      context.ac.PGT.re += p.re;
      context.ac.PGT.im += p.im;
      o->ac->generatedAc[0] += p.re;
      o->ac->generatedAc[1] += p.im;
    }
  }
  return 0;
}

}  // namespace orvx
