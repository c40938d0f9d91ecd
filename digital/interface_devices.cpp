/*
 * Couples the analog solution to the digital network in both directions. Towards the digital side,
 * a watched voltage is matched to the voltage ranges of the model's named states: the step control
 * asks for a shorter step at a crossing, and EvaluateAtoD commits states and starts the gate
 * evaluation. Towards the analog side, a node's state letter selects two resistances, between
 * which LoadDtoA ramps over the switching time. The Init functions must run first, since the
 * searches depend on lastState and presentState. Flags and step limits shared by the devices are
 * kept in the network's InterfaceRunState.
 */
#include "digital/interface_devices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "catalog/model_parameter.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "digital/digital_run.h"
#include "digital/digital_state.h"
#include "engine/context/thread.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kErrDtoAState = 15032, kErrAtoDNoStart = 15033, kErrDtoANoStart = 15034;
constexpr int kErrAtoDLetter = 15035;
constexpr double kVoltageLimit = 100;
// Stands in for a switching time of 0, by which the ramp in LoadDtoA would otherwise divide.
constexpr double kShortestSwitch = 1e-11;
// Sets bits 3 to 8 and leaves the low three for the level: level 3 gives the word 0x1fb.
constexpr int kFullStrength = 0x1f8;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// A missing model or an index past its values reads as 0, so callers need not check the length of
// the list.
double Value(const CDevice& d, int index) {
  if (!d.model || index < 0 || At(index) >= d.model->ModelValues.size()) return 0;
  return d.model->ModelValues[At(index)];
}

double Voltage(const std::vector<double>& x, int node) {
  return node > 0 && At(node) < x.size() ? x[At(node)] : 0;
}

// Visits the devices of a family that are of the Record type. A nonzero code from the visitor ends
// the walk and is returned, so devices after a failing one are not touched.
template <class Record, class Visit>
int EachOf(CThread& t, int family, Visit visit) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
    if (auto* r = DeviceCast<Record>(d))
      if (const int code = visit(*r)) return code;
  return 0;
}

std::int32_t Units(const CThread& t, double time) {
  std::uint32_t units = 0;
  t.TimeToUnits(time, &units);
  // Limited to the largest positive 32-bit value, or the cast would turn late times negative.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(units, 0x7fffffff));
}

bool AtFirstPoint(const CThread& t) { return t.transient.accepted == 0; }

// A state name is kept as a state-character slot (the letter in the low
// byte of the value's bits), as the model reader stores it.
int LetterAt(const CDevice& d, int index) { return StateCharOf(Value(d, index)); }

// ---- DOUTPUT states
int AtoDLetter(const AtoDInterfaceDevice& d, int offset) {
  // A state takes three values from index 3 on, and its offset is a multiple of 3: offset 6 has
  // its name at 9, low limit at 10 and high limit at 11. The SX state has only a name, at 63.
  return LetterAt(d, offset == kSxState ? 63 : 3 + offset);
}
double Low(const AtoDInterfaceDevice& d, int offset) { return Value(d, 4 + offset); }
double High(const AtoDInterfaceDevice& d, int offset) { return Value(d, 5 + offset); }

// The last named state's offset (states end at the first without a name).
int LastState(const CDevice& d, int first, int stride) {
  int count = 0;
  while (count < kMaxInterfaceStates && LetterAt(d, first + stride * count) != 0) ++count;
  // Three states with stride 3 give 6. With no state the result is negative, which makes the
  // searches up to it empty and serves as a mark for "no states".
  return count > 0 ? stride * (count - 1) : -stride;
}

// Where a letter is named twice, the state with the lower offset is found.
int FindLetter(const CDevice& d, int first, int stride, int last, char letter) {
  for (int off = 0; off <= last; off += stride)
    if (LetterAt(d, first + off) == letter) return off;
  return -1;
}

double WatchedVoltage(const std::vector<double>& x, const AtoDInterfaceDevice& d) {
  const double v = Voltage(x, d.analogNode) - Voltage(x, d.referenceNode);
  // A NaN fails every comparison and would match no range, so it is replaced by a definite
  // voltage.
  if (std::isnan(v)) return -kVoltageLimit;
  return std::clamp(v, -kVoltageLimit, kVoltageLimit);
}

void PrintHazard(CThread& t, DigitalNetwork& net, AtoDInterfaceDevice& d, double v) {
  // The violation is counted only when the warning is printed.
  if (!DigitalMessagePrefs().digitalMessages || !net.MayReportDigitalWarning()) return;
  net.PrintDigitalWarningHeader();
  net.WriteWarning("Input voltage hazard on ATOD interface device ");
  net.PrintDeviceNameLine(d.gate);
  const std::string name = SolveHooks().nodeName ? SolveHooks().nodeName(t, d.analogNode) : std::string();
  net.WriteWarning("Analog input node %s is at %3.3e volts at T=%3.3e\n", name.c_str(), v, t.time);
  ++net.ViolationCount;
}

int BadLetter(CThread& t, const AtoDInterfaceDevice& d, int offset) {
  // Without a model entry to name, the plain code goes back for the caller to handle. Otherwise
  // the message names the parameter, such as S2NAME for offset 6, and the code says it has been
  // reported.
  if (!d.model || d.model->entryIndex < 0) return kErrAtoDLetter;
  const std::string parameter =
      offset == kSxState ? std::string("SXNAME:") : "S" + std::to_string(offset / 3) + "NAME:";
  const char letter[2] = {static_cast<char>(AtoDLetter(d, offset)), 0};
  const DigitalServices& hooks = DigitalHooks();
  const std::string file = hooks.modelSourceName ? hooks.modelSourceName(t, d.model) : std::string();
  ReportMessage(&t, 0, "MMME", parameter.c_str(), letter, "Model:", d.model->scopedName.c_str(),
                "File:", file.c_str(), kErrAtoDLetter);
  return kErrAlreadyReported;
}

// ---- DINPUT states
double SwitchTimeOf(const DtoAInterfaceDevice& d, int offset) {
  // These states take four values from index 2 on: name, switching time, low and high resistance.
  // Offset 4 thus has its name at 6 and its time at 7.
  const double tsw = Value(d, 3 + offset);
  return tsw == 0 ? kShortestSwitch : tsw;
}

// The state the device's node asks for (algorithm of the lookup): its
// offset, or the last state's when the letter has none (-1 then when the
// solve is past ITL4 iterations).
int LookUpDtoA(CThread& t, DigitalNetwork& net, DtoAInterfaceDevice& d, int* code, bool* matched = nullptr) {
  *code = 0;
  if (matched) *matched = false;
  const int word =
      d.digitalNode > 0 && At(d.digitalNode) < net.NodeState.size() ? net.NodeState[At(d.digitalNode)] : 0;
  const char letter = DigitalStateChar(word);
  const int found = FindLetter(d, 2, 4, d.lastState, letter);
  if (found >= 0) {
    // presentState changes only on a match. Without one it keeps the last state found, although
    // the last state in the table is returned.
    d.presentState = found;
    if (matched) *matched = true;
    return found;
  }
  // The error is held back while the solve is still iterating, since the node may yet settle to a
  // letter the model has.
  if (t.iteration > t.options.ITL4) *code = kErrDtoAState;
  return d.lastState;
}

void Take(const DtoAInterfaceDevice& d, int offset, double* rlo, double* rhi) {
  *rlo = Value(d, 4 + offset);
  *rhi = Value(d, 5 + offset);
}

}  // namespace

InterfaceRunState& InterfaceStateOf(CThread& t) {
  if (DigitalNetwork* net = NetworkOf(t)) return net->Interfaces;
  // Without a network, callers still get an object to write to; it is separate for each thread and
  // no network reads it.
  static thread_local InterfaceRunState none;
  return none;
}

double DtoAStepFactorFor(double reltol) {
  const double lg = reltol == 0 ? -50 : std::log10(std::fabs(reltol));
  // A RELTOL of 1e-3 gives 6 * 3 + 2 = 20 and a factor of 0.05; 1e-6 gives 1 / 38. Looser
  // tolerances stay at 0.05, and 0 is treated as 1e-50, as its logarithm is not finite.
  return 1 / std::max(20.0, 6 * std::fabs(lg) + 2);
}

// Maps a state letter to the level stored in a node word. Other characters, lower case included,
// give -1, which callers treat as an error.
int AtoDLevelOfLetter(int letter) {
  static const std::array<signed char, 256> table = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    t['0'] = 0;
    t['R'] = 1;
    t['F'] = 2;
    t['1'] = 3;
    t['X'] = 4;
    t['?'] = 5;
    return t;
  }();
  return letter >= 0 && letter < 256 ? table[At(letter)] : -1;
}

// Sets newState but leaves presentState, so it can be called for trial points. With report false
// the hazard flag is untouched and nothing is printed.
int QuantizeAtoD(CThread& t, AtoDInterfaceDevice& d, bool report) {
  const double v = WatchedVoltage(t.solution, d);
  const int last = d.lastState;
  if (last < 0) return d.newState = 0;
  // The search starts at the state now held, which gives hysteresis: with ranges 0 to 2 V and 1 to
  // 5 V, an input of 1.5 V stays in whichever of the two it is in.
  const int start = d.presentState % (last + 3);
  int best = -1;
  double distance = 0;
  for (int step = 0, off = start; step <= last / 3; ++step, off = off >= last ? 0 : off + 3) {
    const double lo = Low(d, off), hi = High(d, off);
    if (lo <= v && v < hi) {
      // Back inside a range, the flag is cleared, so each excursion outside the ranges can be
      // reported once.
      if (report) d.hazardReported = 0;
      return d.newState = off;
    }
    // Kept for an input that fits no range: the state whose midpoint is nearest is the fallback.
    const double gap = std::fabs((lo + hi) / 2 - v);
    if (best < 0 || gap < distance) {
      best = off;
      distance = gap;
    }
  }
  // A model that names an SX state uses it for a voltage outside the ranges, in preference to the
  // nearest state.
  const int result = Value(d, 63) != 0 ? kSxState : best;
  if (report && !d.hazardReported) {
    d.hazardReported = 1;
    if (DigitalNetwork* net = NetworkOf(t)) PrintHazard(t, *net, d, v);
  }
  return d.newState = result;
}

// Judges the trial solution before it is accepted. Outside the operating point it leaves
// presentState and the nodes alone, because the step may be repeated with a shorter length.
int AtoDStepControl(CThread& t) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return 0;
  InterfaceRunState& s = net->Interfaces;
  s.AtoDCrossingPending = s.AtoDStateChanging = 0;
  s.AtoDCrossingFraction = 1e30;
  const double reltol = t.options.RELTOL;
  // Before there is an accepted solution the present one is used, so the change is 0 and no
  // crossing is found.
  const std::vector<double>& before = t.acceptedSolution[0].empty() ? t.solution : t.acceptedSolution[0];
  const int code = EachOf<AtoDInterfaceDevice>(t, kFamAtoD, [&](AtoDInterfaceDevice& d) {
    const int off = QuantizeAtoD(t, d, false);
    const int letter = AtoDLetter(d, off);
    const int level = AtoDLevelOfLetter(letter);
    if (level < 0) return BadLetter(t, d, off);
    if (t.operatingPoint) {
      if (d.digitalNode > 0 && d.digitalNode <= net->NodeCount)
        net->NodeState[At(d.digitalNode)] = static_cast<std::int16_t>(level | kFullStrength);
      d.presentState = d.newState = off;
      return 0;
    }
    // Letters are compared, not offsets: moving between two states of the same letter changes
    // nothing on the digital side.
    if (letter == AtoDLetter(d, d.presentState)) return 0;
    s.AtoDStateChanging = 1;
    // The SX state has no range of its own to cross.
    if (d.presentState == kSxState) return 0;
    const double v = WatchedVoltage(t.solution, d), v0 = WatchedVoltage(before, d);
    const double delta = v - v0;
    if (delta == 0) return 0;
    const double boundary = delta > 0 ? High(d, d.presentState) : Low(d, d.presentState);
    // The fraction of the step at which the voltage meets the boundary, set slightly beyond it.
    // From 0.5 V to 2.5 V with a limit of 1.5 V and RELTOL 1e-3 it is 1.002 * 1 / 2 = 0.501. The
    // floor keeps a cut from going below a hundredth.
    const double f = std::max((1 + 2 * reltol) * (boundary - v0) / delta, 0.01);
    if (f >= 1 - reltol) return 0;
    const double overshoot = delta > 0 ? v - boundary : boundary - v;
    // An overshoot within the relative tolerance needs no shorter step. The divisor is at least 1,
    // so boundaries near 0 V do not make the test too strict.
    if (!(overshoot / std::max(std::fabs(boundary), 1.0) > reltol)) return 0;
    s.AtoDCrossingPending = 1;
    s.AtoDCrossingFraction = std::min(s.AtoDCrossingFraction, f);
    return 0;
  });
  // The step is cut back to the earliest crossing.
  if (s.AtoDCrossingPending) t.loadStepLimit[1] = std::min(t.loadStepLimit[1], s.AtoDCrossingFraction);
  return code;
}

// Commits the states of an accepted point. The changed nodes of all devices are gathered first and
// the network is evaluated once, so that gates see simultaneous changes together.
int EvaluateAtoD(CThread& t) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return 0;
  net->Interfaces.AtoDCrossingFraction = 1e30;
  net->ChangedLast = -1;
  const bool first = AtFirstPoint(t);
  if (const int code = EachOf<AtoDInterfaceDevice>(t, kFamAtoD, [&](AtoDInterfaceDevice& d) {
        const int off = QuantizeAtoD(t, d, true);
        const int level = AtoDLevelOfLetter(AtoDLetter(d, off));
        if (level < 0) return kErrAtoDLetter;
        // At the first point the node is written even if its letter is unchanged, which gives the
        // network its starting values.
        if ((first || AtoDLetter(d, off) != AtoDLetter(d, d.presentState)) && d.digitalNode > 0 &&
            d.digitalNode <= net->NodeCount) {
          if (const int code = net->AppendChangedNode(d.digitalNode)) return code;
          net->NodeState[At(d.digitalNode)] = net->NodeProjected[At(d.digitalNode)] =
              static_cast<std::int16_t>(level | kFullStrength);
        }
        d.presentState = d.newState;
        return 0;
      }))
    return code;
  int result = 0;
  if (net->ChangedLast >= 0) result = net->evaluate(Units(t, t.time));
  net->SavePreviousStates();
  // The point is accepted: a later rejection undoes nothing before it.
  net->ChangeLog.clear();
  net->ApplyLog.clear();
  return result;
}

int InitAtoD(CThread& t, int freshStart) {
  return EachOf<AtoDInterfaceDevice>(t, kFamAtoD, [&](AtoDInterfaceDevice& d) {
    d.hazardReported = 0;
    // A continued run keeps its states; only the hazard flag starts afresh.
    if (!freshStart) return 0;
    d.lastState = LastState(d, 3, 3);
    // X is the preferred starting state, then 0; a model with neither cannot start.
    int start = FindLetter(d, 3, 3, d.lastState, 'X');
    if (start < 0) start = FindLetter(d, 3, 3, d.lastState, '0');
    if (start < 0) return kErrAtoDNoStart;
    d.presentState = d.newState = start;
    return 0;
  });
}

int InitDtoA(CThread& t, int freshStart) {
  const double last = t.lastTimePoint;
  InterfaceStateOf(t).DtoAStepFactor = DtoAStepFactorFor(t.options.RELTOL);
  return EachOf<DtoAInterfaceDevice>(t, kFamDtoA, [&](DtoAInterfaceDevice& d) {
    d.lastState = LastState(d, 2, 4);
    if (freshStart) {
      int start = FindLetter(d, 2, 4, d.lastState, 'X');
      if (start < 0) start = FindLetter(d, 2, 4, d.lastState, '0');
      if (start < 0) return kErrDtoANoStart;
      d.presentState = d.appliedState = start;
      d.switchTime = SwitchTimeOf(d, start);
      Take(d, start, &d.rlowNew, &d.rhighNew);
      // Equal old and new values make the ramp flat, so the start state applies in full at once.
      d.rlowOld = d.rlowNew;
      d.rhighOld = d.rhighNew;
    }
    d.switchStart = last;
    return 0;
  });
}

int DtoANodeChanged(CThread& t, int node) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return 0;
  const bool op = t.operatingPoint != 0;
  return EachOf<DtoAInterfaceDevice>(t, kFamDtoA, [&](DtoAInterfaceDevice& d) {
    if (d.digitalNode != node || d.lastState < 0) return 0;
    int code = 0;
    const int used = LookUpDtoA(t, *net, d, &code);
    if (code) return code;
    if (used != d.appliedState || op) net->Interfaces.DtoAStateChanged = 1;
    // At the operating point and the first time point the new resistances hold without a ramp.
    // Later changes only raise the flag here; DtoAStepControl starts their ramp.
    if (op || AtFirstPoint(t)) {
      d.switchStart = t.lastTimePoint;
      d.switchTime = SwitchTimeOf(d, used);
      Take(d, used, &d.rlowNew, &d.rhighNew);
      d.rlowOld = d.rlowNew;
      d.rhighOld = d.rhighNew;
    }
    return 0;
  });
}

void LoadDtoA(CThread& t) {
  const bool op = t.operatingPoint != 0;
  EachOf<DtoAInterfaceDevice>(t, kFamDtoA, [&](DtoAInterfaceDevice& d) {
    double a = 0;
    if (!op) {
      const double tsw = d.switchTime == 0 ? kShortestSwitch : d.switchTime;
      // a is the share of the old resistance still present. 4 ns into a 10 ns switch it is 0.6, so
      // a change from 100 to 20 ohms stands at 20 + 80 * 0.6 = 68. At the operating point it is 0
      // and the new value holds.
      a = 1 - (t.time - d.switchStart) / tsw;
      if (a > 1) a = 1;
      // Written as a negated test so that a NaN also ends as 0.
      if (!(a > 0)) a = 0;
    }
    // The resistor's load takes its value afresh from `value` each pass.
    if (d.rlow) d.rlow->value = d.rlow->baseValue = d.rlowNew + (d.rlowOld - d.rlowNew) * a;
    if (d.rhigh) d.rhigh->value = d.rhigh->baseValue = d.rhighNew + (d.rhighOld - d.rhighNew) * a;
    return 0;
  });
}

int DtoAStepControl(CThread& t) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return 0;
  InterfaceRunState& s = net->Interfaces;
  s.DtoASwitching = 0;
  s.DtoAStepLimit = 1e30;
  const bool op = t.operatingPoint != 0, first = AtFirstPoint(t);
  return EachOf<DtoAInterfaceDevice>(t, kFamDtoA, [&](DtoAInterfaceDevice& d) {
    if (d.lastState < 0) return 0;
    int code = 0;
    bool matched = false;
    const int used = LookUpDtoA(t, *net, d, &code, &matched);
    if (code) return code;
    // A state the model does not have keeps the resistances in force once
    // the run is under way.
    if ((matched && used != d.appliedState) || op || first) {
      // The former target must be saved before Take overwrites it, as it is the starting value of
      // the new ramp.
      d.rlowOld = d.rlowNew;
      d.rhighOld = d.rhighNew;
      d.switchStart = t.time;
      d.switchTime = SwitchTimeOf(d, used);
      Take(d, used, &d.rlowNew, &d.rhighNew);
      d.appliedState = d.presentState;
    }
    // A finished ramp no longer limits the step.
    if (t.time - d.switchStart >= d.switchTime || (first && t.stateVariablesMode == kStatesRead)) return 0;
    s.DtoASwitching = 1;
    // The tightest ramp sets the limit: a 10 ns switch with a factor of 0.05 allows steps of 0.5
    // ns, about twenty across the ramp.
    s.DtoAStepLimit = std::min(s.DtoAStepLimit, d.switchTime * s.DtoAStepFactor);
    return 0;
  });
}

}  // namespace orvx
