// The frequency-domain sources in the small-signal analysis: each stamps
// its response at the point's frequency as a complex controlled source
// (the Laplace source H(j 2 pi f), the frequency table its interpolated
// row), and the value pass gives their generated power. N-ports stamp
// through the small-signal routines of devices/nport.
#include <algorithm>

#include "devices/common/small_signal.h"
#include "devices/convolution/convolution.h"
#include "devices/ftable/table3_source.h"
#include "devices/laplace/laplace_source.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "expr/eval/eval_context.h"

namespace orvx {
namespace {

template <class Record>
ControlledPins PinsOf(const Record& s, int firstKind) {
  return {s.recordKind - firstKind, s.branch, s.node1, s.node2, s.outputPlus, s.outputMinus};
}

}  // namespace

int LaplaceAC(SmallSignalContext& t, int flag) {
  // S = j 2 pi f: the expressions see the point's frequency.
  double& F = t.expression.F;
  const double saved = F;
  F = t.ac.frequency;
  int code = 0;
  for (CDevice* d = t.families[kFamLaplaceSource].First(); d && !code; d = CDeviceHeader::Next(d)) {
    auto& s = *static_cast<CLaplaceSourceRecord*>(d);
    ComplexValue H;
    if (!(code = LaplaceTransferAt(t.loadContext, s, &H)))
      code = StampControlledGain(t, PinsOf(s, kLaplaceKindFirst), H, flag, &s);
  }
  F = saved;
  return code;
}

int Table3AC(SmallSignalContext& t, int flag) {
  const double f = t.ac.frequency;
  for (CDevice* d = t.families[kFamTable3Source].First(); d; d = CDeviceHeader::Next(d)) {
    auto& s = *static_cast<CTable3SourceRecord*>(d);
    if (const int code = StampControlledGain(t, PinsOf(s, kTable3KindFirst),
                                             Table3ResponseAt(s, FrequencyTableRow(s, f), f), flag, &s))
      return code;
  }
  return 0;
}

int StampControlledGain(SmallSignalContext& t, const ControlledPins& p, ComplexValue gain, int flag,
                        CGeneratedFields* keep) {
  const int outBranch = p.kind == 3 ? p.branch + 1 : p.branch;
  if (flag == 0)
    return StampControlledSource(t, 1, 1, p.kind, p.branch, outBranch, p.controlPlus, p.controlMinus,
                                 p.outputPlus, p.outputMinus, gain.re, gain.im);
  ComplexValue power, current;
  ControlledSourcePower(t, gain, p.kind, p.branch, outBranch, power, current, p.controlPlus, p.controlMinus,
                        p.outputPlus, p.outputMinus);
  if (keep) KeepSourceValues(*keep, current, power);
  return 0;
}

}  // namespace orvx
