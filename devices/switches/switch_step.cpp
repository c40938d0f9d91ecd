// The transient rules of the S and W switches with hysteresis. Such a
// switch changes state only when its control passes a threshold, and then
// keeps the state it took, so:
// - a rejected attempt at a point may have changed it: the retry starts
//   again from the state of the last accepted point;
// - a step that carries the control far past the threshold places the
//   change at the step's end, up to a whole step late, and every stage the
//   change sets off inherits the error: while the control moves towards the
//   threshold of the next change, the next step may carry it at most three
//   quarters of the way there (plus a twentieth of the hysteresis band, so
//   that the steps do not shrink without end as it arrives), at the rate of
//   the step just taken;
// - a change is a discontinuity of the circuit, which the transient loop
//   treats as it treats a breakpoint (it asks SwitchesChanged).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "devices/switches/switch_stamps.h"
#include "devices/switches/switches.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

double At(const std::vector<double>& x, int index) {
  return index > 0 && static_cast<std::size_t>(index) < x.size() ? x[static_cast<std::size_t>(index)] : 0.0;
}

// The control of the switch in a solution: the voltage between its control
// nodes (S) or the current of its controlling branch (W).
double Control(const CSwitchSWRecord& s, bool voltage, const std::vector<double>& x) {
  if (voltage) return At(x, s.controlPlus) - At(x, s.controlMinus);
  return At(x, ControlBranchOf(s.controlSource));
}

template <typename Context, typename Action>
void EachSwitch(Context& t, Action action) {
  for (int family : {static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
      action(*static_cast<CSwitchSWRecord*>(d));
}

bool Closed(const SwitchModel& m, double R) { return std::fabs(R - m.RON) < std::fabs(R - m.ROFF); }

}  // namespace

void AcceptSwitchStates(LoadContext& t) {
  EachSwitch(t, [](CSwitchSWRecord& s) {
    s.acceptedState = s.state;
    s.acceptedResistance = s.previousResistance;
  });
}

void RestoreSwitchStates(LoadContext& t) {
  EachSwitch(t, [](CSwitchSWRecord& s) {
    if (std::isnan(s.acceptedResistance)) return;
    s.state = s.acceptedState;
    s.previousResistance = s.acceptedResistance;
  });
}

void ResetSwitchStates(LoadContext& t) {
  EachSwitch(t, [](CSwitchSWRecord& s) { s.acceptedResistance = std::numeric_limits<double>::quiet_NaN(); });
}

bool SwitchesChanged(LoadContext& t) {
  bool changed = false;
  EachSwitch(t, [&changed](CSwitchSWRecord& s) {
    if (!changed && s.switchModel.hysteresis && !std::isnan(s.acceptedResistance))
      changed = Closed(s.switchModel, s.previousResistance) != Closed(s.switchModel, s.acceptedResistance);
  });
  return changed;
}

double SwitchStepLimit(LoadContext& t) {
  double limit = 0;
  const double dt = t.dt;
  if (!(dt > 0)) return 0;
  const std::vector<double>& now = t.solution;
  const std::vector<double>& before = t.acceptedSolution[0];
  for (int family : {static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)}) {
    const bool voltage = family == kFamSDevice;
    for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      const auto& s = *static_cast<const CSwitchSWRecord*>(d);
      const SwitchModel& m = s.switchModel;
      const double on = m.VT + m.VH, off = m.VT - m.VH;
      if (!m.hysteresis || on == off) continue;
      // The sense in which the control closes the switch (+1 when the on
      // threshold lies above the off one).
      const double sense = on > off ? 1.0 : -1.0;
      const double u = Control(s, voltage, now), change = (u - Control(s, voltage, before)) * sense;
      const bool closed = Closed(m, s.previousResistance);
      // Distance still to go to the next change, and the speed towards it.
      const double distance = closed ? (u - off) * sense : (on - u) * sense;
      const double towards = closed ? -change : change;
      if (!(distance > 0) || !(towards > 0)) continue;
      const double margin = 0.05 * std::fabs(on - off);
      const double step = (0.75 * distance + margin) / towards * dt;
      if (std::isfinite(step) && step > 0 && (limit == 0 || step < limit)) limit = step;
    }
  }
  return limit;
}

}  // namespace orvx
