// Polynomial sources (kinds 50 to 53) in the small-signal analysis: each
// input's first-order coefficient at the operating point as a controlled
// source; the value pass gives the source's current and generated power.
#include "devices/common/small_signal.h"
#include "devices/poly/poly_source.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/opamp_record.h"

namespace orvx {
namespace {

// A polynomial input's controlling branch: its voltage source's branch.
int ControlBranch(const PolyInput& in) {
  const CBranchRecord* b = in.source ? BranchOf(in.source) : nullptr;
  return b ? b->branch : in.branch;
}

}  // namespace

int SpicePolyAC(SmallSignalContext& context, int flag) {
  for (CDevice* d = context.families[kFamSpicePoly].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CSpicePolyRecord*>(d);
    if (!s) continue;
    const int type = s->recordKind - 50;
    if (type < kVccs || type > kCcvs) continue;
    const bool voltageOutput = type == kVcvs || type == kCcvs;
    if (flag == 0) {
      for (std::size_t i = 0; i < s->inputs.size(); ++i) {
        const PolyInput& in = s->inputs[i];
        if (const int code =
                StampControlledSource(context, 0, i == 0 ? 1 : 0, type, ControlBranch(in), s->branch,
                                      in.nodePlus, in.nodeMinus, s->outPlus, s->outMinus, in.derivative, 0))
          return code;
      }
      continue;
    }
    ComplexValue power, current;
    if (voltageOutput) {
      VoltageSourcePower(context, power, current, s->outPlus, s->outMinus, s->branch);
      KeepSourceValues(*s, current, power);
      continue;
    }
    // Each input drives its share of the output current.
    ComplexValue total{};
    for (const PolyInput& in : s->inputs) {
      if (type == kVccs)
        TransconductancePower(context, power, current, ComplexValue{in.derivative, 0}, in.nodePlus,
                              in.nodeMinus, s->outPlus, s->outMinus);
      else
        CurrentGainPower(context, power, current, ComplexValue{in.derivative, 0}, ControlBranch(in),
                         s->outPlus, s->outMinus);
      total.re += current.re;
      total.im += current.im;
    }
    KeepSourceValues(*s, total, power);
  }
  return 0;
}

}  // namespace orvx
