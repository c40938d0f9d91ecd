// The dependent sources (kinds 26 to 29: VCCS, CCCS, VCVS, CCVS) in the
// small-signal analysis: their gain as a controlled source; the value pass
// gives their generated power.
#include "devices/sources/dependent_sources.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// The output branch of a voltage output: b for VCVS, the second branch
// (b + 1) for CCVS.
int OutputBranch(int type, const CBranchRecord& b) { return type == kCcvs ? b.branch2 : b.branch; }

}  // namespace

int DependentSourcesAC(SmallSignalContext& context, int flag) {
  for (CDevice* d = context.families[kFamDependentSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CDependentSourceRecord*>(d);
    if (!s) continue;
    const int type = s->recordKind - 26;
    if (type < kVccs || type > kCcvs) continue;
    const int out = OutputBranch(type, *s);
    if (flag == 0) {
      if (const int code = StampControlledSource(context, 1, 1, type, s->branch, out, s->controlPlus,
                                                 s->controlMinus, s->outputPlus, s->outputMinus, s->gain, 0))
        return code;
      continue;
    }
    ControlledSourcePower(context, ComplexValue{s->gain, 0}, type, s->branch, out, s->generatedAc,
                          s->currentAc, s->controlPlus, s->controlMinus, s->outputPlus, s->outputMinus);
  }
  return 0;
}

}  // namespace orvx
