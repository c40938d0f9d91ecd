// Independent sources in the small-signal analysis: sine and pulse sources
// excite with 1 V at 0 degrees (nothing in a loop-gain run), SPICE sources
// with their AC magnitude and phase (in a loop-gain run the probe's driven
// injection alone, with 1); each voltage source keeps its branch
// even at magnitude 0. The value pass gives their generated power.
#include <cmath>

#include "devices/common/small_signal.h"
#include "devices/sources/independent_sources.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_run_state.h"
#include "engine/context/ac_system.h"
#include "engine/context/stability_probe.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr int kSourceCurrentKind = 11;

void AddToRhs(SmallSignalContext& t, int unknown, ComplexValue value) {
  const std::size_t k = 2 * static_cast<std::size_t>(unknown);
  if (unknown <= 0 || k + 1 >= t.rhs.size()) return;
  t.rhs[k] += value.re;
  t.rhs[k + 1] += value.im;
}

// A voltage source of value v in branch br between p and n.
int StampVoltage(SmallSignalContext& t, int br, int p, int n, ComplexValue v) {
  AddToRhs(t, br, v);
  return StampBranch(t, br, p, n);
}

template <class Record>
int UnitVoltageSources(SmallSignalContext& t, int family, int flag) {
  const double value = t.analysisKind == kAnalysisStability ? 0 : 1;
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<Record*>(d);
    if (!s) continue;
    if (flag == 0) {
      if (const int code = StampVoltage(t, s->branch, s->node1, s->node2, ComplexValue{value, 0}))
        return code;
    } else {
      ComplexValue power, current;
      VoltageSourcePower(t, power, current, s->node1, s->node2, s->branch);
      KeepSourceValues(*s, current, power);
    }
  }
  return 0;
}

// In a stability run only the loop-gain probe's injection sources excite,
// and only one of them per run: Tian drives the voltage injection in run 1,
// Middlebrook the current injection; the other run drives the other.
bool DrivenInStability(const SmallSignalContext& t, const CSpiceSourceRecord& s) {
  if (!s.injection) return false;
  const int firstKind = t.loopGain.tian ? kSourceVoltageKind : kSourceCurrentKind;
  const bool first = t.loopGain.value == 1;
  return first == (s.sourceKind == firstKind);
}

ComplexValue SpiceValue(const CSpiceSourceRecord& s) {
  const auto* full = dynamic_cast<const CIndependentSourceRecord*>(&s);
  if (!full) return {};  // an auxiliary zero-volt source
  const double m = full->description.acMagnitude, phase = full->description.acPhase / kDegreesPerRadian;
  return {m * std::cos(phase), m * std::sin(phase)};
}

}  // namespace

int SineSourcesAC(SmallSignalContext& context, int flag) {
  return UnitVoltageSources<CSineSourceRecord>(context, kFamSineSource, flag);
}

int PulseSourcesAC(SmallSignalContext& context, int flag) {
  return UnitVoltageSources<CPulseSourceRecord>(context, kFamPulseSource, flag);
}

int IndependentSourcesAC(SmallSignalContext& context, int flag) {
  ACSystem& ac = context.ac;
  const int* in = context.acRun.noiseInputNodes;
  for (CDevice* d = context.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CSpiceSourceRecord*>(d);
    if (!s) continue;
    const int p = s->node1, n = s->node2;
    const ComplexValue value = context.analysisKind != kAnalysisStability ? SpiceValue(*s)
                               : DrivenInStability(context, *s)           ? ComplexValue{1, 0}
                                                                          : ComplexValue{0, 0};
    if (flag == 0) {
      // The noise gain is taken per unit of the input source's value.
      if (ac.noise && ((p == in[0] && n == in[1]) || (p == in[1] && n == in[0]) ||
                       (in[1] == 0 && ((p == in[0] && n == 0) || (n == in[0] && p == 0)))))
        ac.noiseTable.inputScale = std::hypot(value.re, value.im);
      if (s->sourceKind == kSourceVoltageKind) {
        if (const int code = StampVoltage(context, s->branch, p, n, value)) return code;
      } else {
        AddToRhs(context, p, ComplexValue{-value.re, -value.im});
        AddToRhs(context, n, value);
      }
      continue;
    }
    ComplexValue power, current;
    if (s->sourceKind == kSourceVoltageKind) {
      VoltageSourcePower(context, power, current, p, n, s->branch);
    } else {
      // -1/2 V conj(I) with I the source's value leaving p through it.
      const ComplexValue vp = SolutionValue(context, p), vn = SolutionValue(context, n);
      const ComplexValue v{vp.re - vn.re, vp.im - vn.im};
      current = value;
      power = {-0.5 * (v.re * value.re + v.im * value.im), -0.5 * (v.im * value.re - v.re * value.im)};
      ac.PGT.re += power.re;
      ac.PGT.im += power.im;
    }
    KeepSourceValues(*s, current, power);
  }
  return 0;
}

}  // namespace orvx
