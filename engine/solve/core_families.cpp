// Set-up and load of the families whose load code belongs to the engine
// core: dependent sources (G, F, E, H), switches, and the S and W switches.
#include <cmath>
#include <exception>
#include <initializer_list>
#include <utility>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/math/guarded_math.h"
#include "circuit/drawing_item.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/solve/guarded_load.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

double V(const CThread& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

// Allocates the matrix elements at the (row, column) places given, in order.
int AllocElements(CThread& t, std::initializer_list<std::pair<int, int>> places) {
  // The order of the places is a contract with the load: Stamp receives a value but no row or
  // column, so values must be stamped in the order in which their elements were allocated here.
  // The first nonzero code ends the allocation and is passed up.
  for (auto [r, c] : places)
    if (int code = t.AllocMatrixElement(r, c)) return code;
  return 0;
}

int BranchOfRecord(CDevice* d) {
  CBranchRecord* b = d ? BranchOf(d) : nullptr;
  // Without a device or a branch record the index is 0, and a load then reads its control from
  // solution[0].
  return b ? b->branch : 0;
}

}  // namespace

// Prepares the constants of the smooth curve that EvaluateSwitch uses between the on and off
// levels, so it must run before such a load and again after a change of the model. Vm is the
// middle of the control range, Lr the logarithm of the resistance ratio and Lm that of the
// geometric mean. RON and ROFF must be positive for the logarithms.
void CSwitchSWRecord::PrepareTransition() {
  const SwitchModel& m = switchModel;
  const double on = m.hysteresis ? m.VT + m.VH : m.VON;
  const double off = m.hysteresis ? m.VT - m.VH : m.VOFF;
  Vm = 0.5 * (on + off);
  Lr = std::log(m.RON / m.ROFF);
  Lm = std::log(std::sqrt(m.RON * m.ROFF));
}

// ---- dependent sources

int DependentSourceSetup(CDeviceHeader& header) {
  CThread& t = *header.owner;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CDependentSourceRecord*>(d);
    // Record kinds 26 to 29 map to the selector 0 to 3; the load subtracts the same 26 when it
    // stamps.
    if (int code = t.AllocDependentSourceElements(s->recordKind - 26, s->branch, s->controlPlus,
                                                  s->controlMinus, s->outputPlus, s->outputMinus))
      return code;
    // The shunt elements come after the source's own, as in the load, which stamps the source
    // first and the shunt second.
    if ((s->recordKind == 26 || s->recordKind == 27) && t.shuntsAllocated)
      if (int code = t.AllocPairElements(s->outputPlus, s->outputMinus)) return code;
  }
  return 0;
}

int DependentSourceLoad(CDeviceHeader& header) {
  CThread& t = *header.owner;
  return GuardedLoad(header, "CDependentSourceHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CDependentSourceRecord*>(d);
    t.StampDependentSource(s->recordKind - 26, s->gain);
    if (s->recordKind == 26 || s->recordKind == 27) {
      // Kind 26 is controlled by a voltage difference, kind 27 by the solution value at its
      // branch; gain times that is the output.
      const double control =
          s->recordKind == 26 ? V(t, s->controlPlus) - V(t, s->controlMinus) : V(t, s->branch);
      s->outputValue = s->gain * control;
      t.LoadDependentSourceShunt();
    }
    if (s->valueMark || s->variableMark) {
      // Kinds 28 and 29 have their current in the solution, at branch and branch2, while the other
      // two use the output value just computed.
      s->current = s->recordKind == 28   ? V(t, s->branch)
                   : s->recordKind == 29 ? V(t, s->branch2)
                                         : s->outputValue;
      if (s->variableMark) {
        s->power = -(V(t, s->outputPlus) - V(t, s->outputMinus)) * s->current;
        t.powerTotals[0] += s->power;
      }
    }
    return 0;
  });
}

// ---- switches

int SwitchSetup(CDeviceHeader& header) {
  CThread& t = *header.owner;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSwitchRecord*>(d);
    const int a = s->node1, b = s->node2;
    // Matches the -g, -g, g, g that SwitchLoad stamps: the two mixed places first, then the
    // diagonal.
    if (int code = AllocElements(t, {{b, a}, {a, b}, {b, b}, {a, a}})) return code;
  }
  return 0;
}

int SwitchLoad(CDeviceHeader& header) {
  CThread& t = *header.owner;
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
        c = V(t, BranchOfRecord(s->controlInductor));
        break;
      default:
        break;
    }
    const double a = s->thresholdA, b = s->thresholdB;
    // The order of the thresholds chooses the sense. With 1 and 2 the switch is closed from 1 to
    // 2, ends included; with 2 and 1 it is open strictly between them, so 1.5 opens it and 0.5
    // closes it. Equal thresholds leave it open.
    const bool closed = a < b ? (a <= c && c <= b) : a > b ? (c <= b || c >= a) : false;
    const double g = closed ? s->closedConductance : s->openConductance;
    const int state = closed ? kSwitchClosed : kSwitchOpen;
    // A change of state counts against convergence, because the solution this load read was found
    // with the other conductance.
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

// ---- S and W switches

namespace {

// With hysteresis the resistance is constant on either side of a threshold, so no element in a
// control column is needed and S and W switches share these four places.
int SwitchSWHysteresisSetup(CThread& t, const CSwitchSWRecord& s) {
  const int p = s.nodePlus, m = s.nodeMinus;
  return AllocElements(t, {{p, m}, {m, p}, {p, p}, {m, m}});
}

// The resistance of an S or W switch at control value u and the parts of
// its stamp: conductance b, transconductance F and equivalent current a.
struct SwitchStamp {
  double R = 0, b = 0, F = 0, a = 0, c = 0;
  int state = 0;
};

SwitchStamp EvaluateSwitch(const CThread& t, const CSwitchSWRecord& s, double u, double m) {
  const SwitchModel& model = s.switchModel;
  const double on = model.hysteresis ? model.VT + model.VH : model.VON;
  const double off = model.hysteresis ? model.VT - model.VH : model.VOFF;
  const double rmin = t.options.RMIN;
  SwitchStamp r;
  // A fixed resistance does not vary with the control, so F and a keep their zeros.
  auto fixed = [&](double R, int state) {
    r.R = R;
    r.state = state;
    r.b = 1 / R;
    r.c = r.b * m;
  };
  // Both senses are handled: with on above off the switch closes at or above on, otherwise at or
  // below it.
  if ((on < off && u <= on) || (on > off && u >= on)) {
    fixed(model.RON, kSwitchClosed);
  } else if ((on < off && u >= off) || (on > off && u <= off)) {
    fixed(model.ROFF, kSwitchOpen);
  } else if (model.hysteresis) {
    // Between the levels the switch keeps its last resistance, limited to RON..ROFF when ROFF is
    // the larger. With VT = 2 and VH = 0.5 the levels are 2.5 and 1.5, so a control of 2 changes
    // nothing.
    double R = s.previousResistance;
    if (model.ROFF > model.RON && R > model.ROFF) R = model.ROFF;
    if (model.RON < model.ROFF && R < model.RON) R = model.RON;
    fixed(R, kSwitchTransition);
  } else {
    // A cubic in the logarithm of the resistance that meets both ends. For VON = 1, VOFF = 0, RON
    // = 1 and ROFF = 1e6, a control of 1 gives w = 0.5 and an exponent of Lm + 0.5 Lr = 0, hence 1
    // ohm; at 0, w = -0.5 gives 1e6.
    auto resistance = [&](double x) {
      const double w = (x - s.Vm) / (on - off);
      return std::max(limited_exp(s.Lm + 1.5 * s.Lr * w - 2 * s.Lr * w * w * w), rmin);
    };
    r.state = kSwitchTransition;
    r.R = resistance(u);
    r.b = 1 / r.R;
    r.c = r.b * m;
    // F is the slope of the current over the control, taken as a forward difference over 1e-12
    // with the switch voltage held. The constant a then makes b times the voltage plus F times the
    // control plus a equal to the present current.
    r.F = (m / resistance(u + 1e-12) - r.c) * 1e12;
    r.a = r.c - r.F * u - m * r.b;
  }
  if (r.R < rmin) r.R = rmin;
  return r;
}

void NoteSwitchChange(CThread& t, CSwitchSWRecord& s, const SwitchStamp& r) {
  // Compares with the resistance of the load before, so LoadSwitchSW must call this before it
  // stores the new one.
  const bool apart = t.VoltageConverged(r.R, s.previousResistance) == 0;
  if (apart || r.state != s.state) {
    ++t.nonConverged;
    t.RecordDeviceFailure(&s, kFailSwitch, 0);
    s.state = r.state;
  }
}

int LoadSwitchSW(CThread& t, CSwitchSWRecord& s, double u, bool voltageControlled) {
  const double m = V(t, s.nodePlus) - V(t, s.nodeMinus);
  const SwitchStamp r = EvaluateSwitch(t, s, u, m);
  NoteSwitchChange(t, s, r);
  if (s.switchModel.hysteresis) {
    const double g = 1 / r.R;
    for (double v : {-g, -g, g, g}) t.Stamp(v);
  } else {
    // The control terms go first because setup allocated them first: four places for a control
    // voltage, two for a control branch. They are stamped even when F is 0, so that the order of
    // elements holds.
    if (voltageControlled) {
      t.StampDependentSource(0, r.F);
    } else {
      t.Stamp(r.F);
      t.Stamp(-r.F);
    }
    t.StampDependentSource(0, r.b);
    // The constant part of the current moves to the right-hand side, so its sign is reversed at
    // nodePlus.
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

int SSwitchSetup(CDeviceHeader& header) {
  CThread& t = *header.owner;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    if (s->switchModel.hysteresis) {
      if (int code = SwitchSWHysteresisSetup(t, *s)) return code;
      continue;
    }
    const int p = s->nodePlus, m = s->nodeMinus, cp = s->controlPlus, cm = s->controlMinus;
    // The first four places take the transconductance, the last four the conductance, matching the
    // two stamps in LoadSwitchSW.
    if (int code = AllocElements(t, {{p, cp}, {p, cm}, {m, cp}, {m, cm}, {p, p}, {p, m}, {m, p}, {m, m}}))
      return code;
  }
  return 0;
}

int SSwitchLoad(CDeviceHeader& header) {
  CThread& t = *header.owner;
  return GuardedLoad(header, "CSHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    return LoadSwitchSW(t, *s, V(t, s->controlPlus) - V(t, s->controlMinus), true);
  });
}

int WSwitchSetup(CDeviceHeader& header) {
  CThread& t = *header.owner;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    if (s->switchModel.hysteresis) {
      if (int code = SwitchSWHysteresisSetup(t, *s)) return code;
      continue;
    }
    // The control is a branch current, so one column k replaces the two control node columns of
    // the S switch.
    const int p = s->nodePlus, m = s->nodeMinus, k = BranchOfRecord(s->controlSource);
    if (int code = AllocElements(t, {{p, k}, {m, k}, {p, p}, {p, m}, {m, p}, {m, m}})) return code;
  }
  return 0;
}

int WSwitchLoad(CDeviceHeader& header) {
  CThread& t = *header.owner;
  return GuardedLoad(header, "CWHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    const int k = BranchOfRecord(s->controlSource);
    return LoadSwitchSW(t, *s, V(t, k), false);
  });
}

}  // namespace orvx
