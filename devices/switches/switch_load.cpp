// Loads of the switch families. A voltage or current switch is closed or
// open by its thresholds and stamps that conductance; an S or W switch
// follows its model: fixed on and off resistances beyond the thresholds,
// between them the last resistance (hysteresis) or a smooth logarithmic
// transition stamped with its slope. A change of state is a
// non-convergence listed against the device.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/switches/switch_stamps.h"
#include "devices/switches/switches.h"
#include "engine/solve/guarded_load.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

double V(const LoadContext& t, int node) { return SwitchNodeVoltage(t, node); }

// The resistance of an S or W switch at control value u and the parts of
// its stamp: conductance b, transconductance F and equivalent current a.
struct SwitchStamp {
  double R = 0, b = 0, F = 0, a = 0, c = 0;
  int state = 0;
};

SwitchStamp EvaluateSwitch(const LoadContext& t, const CSwitchSWRecord& s, double u, double m) {
  const SwitchModel& model = s.switchModel;
  const double on = model.hysteresis ? model.VT + model.VH : model.VON;
  const double off = model.hysteresis ? model.VT - model.VH : model.VOFF;
  const double rmin = t.options.RMIN;
  SwitchStamp r;
  auto fixed = [&](double R, int state) {
    r.R = R;
    r.state = state;
    r.b = 1 / R;
    r.c = r.b * m;
  };
  if ((on < off && u <= on) || (on > off && u >= on)) {
    fixed(model.RON, kSwitchClosed);
  } else if ((on < off && u >= off) || (on > off && u <= off)) {
    fixed(model.ROFF, kSwitchOpen);
  } else if (model.hysteresis) {
    double R = s.previousResistance;
    if (model.ROFF > model.RON && R > model.ROFF) R = model.ROFF;
    if (model.RON < model.ROFF && R < model.RON) R = model.RON;
    fixed(R, kSwitchTransition);
  } else {
    auto resistance = [&](double x) {
      const double w = (x - s.Vm) / (on - off);
      return std::max(limited_exp(s.Lm + 1.5 * s.Lr * w - 2 * s.Lr * w * w * w), rmin);
    };
    r.state = kSwitchTransition;
    r.R = resistance(u);
    r.b = 1 / r.R;
    r.c = r.b * m;
    r.F = (m / resistance(u + 1e-12) - r.c) * 1e12;
    r.a = r.c - r.F * u - m * r.b;
  }
  if (r.R < rmin) r.R = rmin;
  return r;
}

void NoteSwitchChange(LoadContext& t, CSwitchSWRecord& s, const SwitchStamp& r) {
  const bool apart = t.VoltageConverged(r.R, s.previousResistance) == 0;
  if (apart || r.state != s.state) {
    ++t.nonConverged;
    t.RecordDeviceFailure(&s, kFailSwitch, 0);
    s.state = r.state;
  }
}

int LoadSwitchSW(LoadContext& t, CSwitchSWRecord& s, double u, bool voltageControlled) {
  const double m = V(t, s.nodePlus) - V(t, s.nodeMinus);
  const SwitchStamp r = EvaluateSwitch(t, s, u, m);
  NoteSwitchChange(t, s, r);
  if (s.switchModel.hysteresis) {
    const double g = 1 / r.R;
    for (double v : {-g, -g, g, g}) t.Stamp(v);
  } else {
    if (voltageControlled) {
      t.StampDependentSource(0, r.F);
    } else {
      t.Stamp(r.F);
      t.Stamp(-r.F);
    }
    t.StampDependentSource(0, r.b);
    t.rhs[static_cast<std::size_t>(s.nodePlus)] -= r.a;
    t.rhs[static_cast<std::size_t>(s.nodeMinus)] += r.a;
  }
  s.previousResistance = r.R;
  if (s.valueMark || s.variableMark) {
    s.current = s.switchModel.hysteresis ? m / r.R : r.c;
    s.power = s.current * m;
    t.powerTotals[1] += s.power;
  }
  return 0;
}

}  // namespace

int SwitchLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  return GuardedLoad(header, "CSwitchHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CSwitchRecord*>(d);
    double c = 0;
    switch (s->controlKind) {
      case 1:
        c = t.time;
        break;
      case 2:
        c = V(t, s->controlPlus) - V(t, s->controlMinus);
        break;
      case 3:
        c = V(t, ControlBranchOf(s->controlInductor));
        break;
      default:
        break;
    }
    const double a = s->thresholdA, b = s->thresholdB;
    const bool closed = a < b ? (a <= c && c <= b) : a > b ? (c <= b || c >= a) : false;
    const double g = closed ? s->closedConductance : s->openConductance;
    const int state = closed ? kSwitchClosed : kSwitchOpen;
    if (state != s->state) {
      t.RecordDeviceFailure(s, kFailSwitch, 0);
      ++t.nonConverged;
    }
    s->state = state;
    s->resistance = 1 / g;
    for (double v : {-g, -g, g, g}) t.Stamp(v);
    if (s->valueMark || s->variableMark) {
      const double v = V(t, s->node1) - V(t, s->node2);
      s->current = v * g;
      s->power = s->current * v;
    }
    return 0;
  });
}

int SSwitchLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  return GuardedLoad(header, "CSHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    return LoadSwitchSW(t, *s, V(t, s->controlPlus) - V(t, s->controlMinus), true);
  });
}

int WSwitchLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  return GuardedLoad(header, "CWHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    const int k = ControlBranchOf(s->controlSource);
    return LoadSwitchSW(t, *s, V(t, k), false);
  });
}

}  // namespace orvx
