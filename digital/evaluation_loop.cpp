// Moves the network from one digital time point to the next: applies the
// events due, walks the changed nodes through the gates that read them,
// resolves nodes with several drivers by strength, schedules new output
// words after their delays (or applies zero-delay ones at once), settles
// the operating point and undoes a rejected step.
#include <exception>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "digital/digital_network.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"
#include "engine/devices/modes.h"
#include "engine/run/run_utilities.h"

namespace orvx {

namespace {

constexpr int kErrNoDigitalFixedPoint = 14190;
constexpr int kPollSkipBit = 16384;

void RemoveBreakpoint(CThread& t, TimeBreakpoint* b) {
  if (t.breakpoints.cursor == b) t.breakpoints.cursor = nullptr;
  t.breakpoints.list.RemoveAndFree(b);
}

bool IsEvent(const TimeBreakpoint* b) { return b->breakKind == kBreakDigitalEvent; }

}  // namespace

TimeBreakpoint* DigitalNetwork::FirstPendingEvent(int node, int gate) const {
  for (TimeBreakpoint* b = context.breakpoints.First(); b; b = BreakpointList::Next(b))
    if (IsEvent(b) && b->firstId == node && b->secondId == gate) return b;
  return nullptr;
}

int DigitalNetwork::NotifyInterfaces(int node) {
  if (!NodeHasInterface[static_cast<std::size_t>(node)]) return 0;
  const DigitalServices& hooks = DigitalHooks();
  if (hooks.dtoaNodeChanged)
    if (int code = hooks.dtoaNodeChanged(context, node)) return code;
  if (hooks.dacInputsChanged)
    if (int code = hooks.dacInputsChanged(context)) return code;
  return 0;
}

int DigitalNetwork::EvaluateReaders(int node, int time) {
  if (int code = NotifyInterfaces(node)) return code;
  const int from = NodeFanoutStart[static_cast<std::size_t>(node)];
  const int to = NodeFanoutStart[static_cast<std::size_t>(node) + 1];
  for (int slot = from; slot < to; ++slot)
    if (const int gate = FanoutGates[static_cast<std::size_t>(slot)])
      if (int code = EvaluateGateOutputs(node, gate, time)) return code;
  return 0;
}

int DigitalNetwork::evaluate(int time) {
  try {
    for (EvaluationPosition = 0; EvaluationPosition <= ChangedLast; ++EvaluationPosition) {
      if (!(EvaluationPosition & kPollSkipBit)) {
        CheckUserBreak(1);
        RunKeyboardState& keys = RunKeyboard();
        if (keys.lastKey.load() == kKeyEscape || keys.stopFlag.load()) return kErrUserStop;
      }
      const int node = ChangedNodes[static_cast<std::size_t>(EvaluationPosition)];
      if (node <= 0 || node > NodeCount) continue;
      if (int code = EvaluateReaders(node, time)) return code;
    }
    return 0;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::evaluate");
    throw;
  }
}

int DigitalNetwork::ValidateTransition(int node, int word) const {
  const int p = LevelOf(NodeProjected[static_cast<std::size_t>(node)]);
  const int level = LevelOf(word);
  if (level == kLevelRise && (p == kLevelFall || p == kLevel1 || p == kLevelX)) return kBareUnknownWord;
  if (level == kLevelFall && (p == kLevel0 || p == kLevelRise || p == kLevelX)) return kBareUnknownWord;
  return word & kWordMask;
}

int DigitalNetwork::EvaluateGateOutputs(int node, int gate, int time) {
  const DigitalServices& hooks = DigitalHooks();
  const auto g = static_cast<std::size_t>(gate);
  const int n = OutputCount(gate);
  const bool op = context.operatingPoint != 0;
  const int kind = GateModelKind[g];
  for (int i = 1; i <= n; ++i) {
    int out = OutputNode(gate, i);
    if (out < 0 || out > NodeCount) continue;
    OutputOrdinal = i;
    MultiDriverOutput = DriverSlots(out) > 1;
    int word = 0;
    const int from = out > 0 ? NodeDriverStart[static_cast<std::size_t>(out)] : 0;
    const int to = out > 0 ? NodeDriverStart[static_cast<std::size_t>(out) + 1] : 0;
    for (int slot = from; slot < to; ++slot) {
      const int type = DriverTypes[static_cast<std::size_t>(slot)];
      if (DriverGates[static_cast<std::size_t>(slot)] != gate || type == 0) continue;
      DelaySelectInEffect = GateDelaySelect[g];
      int proceed = 1;
      ScheduleResult = 0;
      int low = GateDriveLow[g], high = GateDriveHigh[g];
      switch (kind) {
        case kKindAdc:
          if (hooks.adcConvertEdge) hooks.adcConvertEdge(context, gate);
          continue;
        case kKindGate:
        case kKindTristate:
        case kKindDelayLine:
        case kKindProgrammable:
        case kKindNone:
          word = newstate_ugate(kind, node, gate, type, i - 1, n, time, &out, &low, &high);
          if (ScheduleResult) return ScheduleResult;
          if (type == kTypeConstraint) return 0;  // it only checks
          break;
        case kKindEdgeFlipFlop:
        case kKindGatedFlipFlop:
          word = FlipFlopNextState(node, gate, type, &proceed, time, &low, &high);
          break;
        default:
          word = 0;
          break;
      }
      const auto o = static_cast<std::size_t>(out);
      if (op && out > 0) {
        if (int code = DriveNode(low, high, out, gate, &word, 0)) return code;
        if (int code = NotifyInterfaces(out)) return code;
      }
      if (proceed == kPathNone) continue;
      if (op) {
        NodeProjected[o] = static_cast<std::int16_t>(word);
        continue;
      }
      const int p = NodeProjected[o];
      word = ValidateTransition(out, word);
      OutputChanged = word != p || (MultiDriverOutput && word != GetOutputProjected(gate, out));

      // Inertial cancellation: a change that undoes a pending one removes it.
      const int sel = DelaySelectInEffect;
      if (TimingActive && kind != kKindDelayLine && InertialCancellation &&
          (OutputChanged || (sel == 4 && LevelOf(word) == kLevelX)) && time < GetOutputEventTime(gate, out)) {
        if (LevelOf(word) == kLevelX) {
          MakePendingUnknown(out, gate);
        } else {
          const int present = MultiDriverOutput ? GetOutputDriven(gate, out) : NodeState[o];
          const int projected = MultiDriverOutput ? GetOutputProjected(gate, out) : p;
          const int lw = LevelOf(word), lp = LevelOf(present);
          const bool cancel =
              lp == kLevelX || (SettledLevel(word) != SettledLevel(projected) && IsDriven(word)) ||
              (sel != 4 && ((lw == kLevelFall && lp != kLevel1) || (lw == kLevelRise && lp == kLevel0))) ||
              (!IsDriven(word) && !IsDriven(present));
          if (cancel) {
            NodeProjected[o] = NodeState[o];
            const int before = word;
            word = ValidateTransition(out, word);
            if (MultiDriverOutput) SetOutputProjected(gate, out, present);
            if (LevelOf(before) == lp)
              CancelOutputEventsUntilPresent(out, gate);
            else
              CancelOutputEvents(out, gate);
          }
        }
      }
      if (TimingActive && !OutputChanged) continue;

      switch (kind) {
        case kKindGate:
        case kKindTristate:
        case kKindDelayLine:
        case kKindProgrammable:
        case kKindNone:
          if (type == kTypePindly)
            PinDelaySchedule(time, low, high, out, gate, word);
          else
            GateDelaySchedule(time, low, high, out, gate, word);
          break;
        case kKindEdgeFlipFlop:
          EdgeFlipFlopDelay(time, low, high, out, gate, word, proceed);
          break;
        case kKindGatedFlipFlop:
          GatedLatchDelay(time, low, high, out, gate, word, proceed);
          break;
        default:
          break;
      }
      if (ScheduleResult) return ScheduleResult;
    }
  }
  return 0;
}

int DigitalNetwork::DriveNode(int low, int high, int node, int gate, int* word, int time) {
  if (node <= 0 || node > NodeCount || NodeFixed[static_cast<std::size_t>(node)]) return 0;
  const auto g = static_cast<std::size_t>(gate), nd = static_cast<std::size_t>(node);
  GateLowStrength[g] = static_cast<std::uint8_t>(low);
  GateHighStrength[g] = static_cast<std::uint8_t>(high);
  SetOutputDriven(gate, node, *word);
  int level = 0, strength = 0;
  if (DriverSlots(node) > 1) {
    int s1 = 0, s2 = 0, w1 = *word, w2 = *word;
    const int from = NodeDriverStart[nd], to = NodeDriverStart[nd + 1];
    for (int slot = from; slot < to; ++slot) {
      const int other = DriverGates[static_cast<std::size_t>(slot)];
      const int w = other == gate ? *word : GetOutputDriven(other, node);
      const int s = DriverStrength(slot, node, w, other);
      if (s > s1) {
        s2 = s1;
        w2 = w1;
        s1 = s;
        w1 = w;
      } else if (s > s2) {
        s2 = s;
        w2 = w;
      }
    }
    if (static_cast<double>(s1) - context.options.DIGOVRDRV > static_cast<double>(s2))
      level = LevelOf(w1);
    else
      level = LevelOf(w1) != LevelOf(w2) ? kLevelX : LevelOf(w1);
    strength = s1;
  } else {
    level = LevelOf(*word);
    strength = UsesHighDrive(LevelOf(GetOutputDriven(gate, node))) ? GateHighStrength[g] : GateLowStrength[g];
  }
  *word = MakeWord(level, strength);
  if (*word == NodeState[nd]) return 0;
  SettleStable = 0;
  if (!context.operatingPoint) {
    if (int code = AddChangedNode(node)) return code;
    if (int code = LogAppliedChange(node, gate, time, *word)) return code;
  }
  NodeState[nd] = static_cast<std::int16_t>(*word);
  return 0;
}

int DigitalNetwork::ScheduleOutputChange(int t, int low, int high, int node, int gate, int word) {
  if (t > DigitalTime) {
    const int slot = GateOutputEnd[static_cast<std::size_t>(gate)] - OutputOrdinal;
    if (slot >= 0 && slot < OutputSlotCount + 2)
      t += UsesHighDrive(LevelOf(word)) ? OutputRiseLoadDelay[static_cast<std::size_t>(slot)]
                                        : OutputFallLoadDelay[static_cast<std::size_t>(slot)];
  }
  if (PathDelayMode) return 0;
  const auto nd = static_cast<std::size_t>(node);
  // The undo record is made now but kept only once it has a kind: a
  // record without one would mean nothing to a rollback.
  DigitalChangeRecord record;
  record.node = static_cast<std::int16_t>(node);
  record.gate = static_cast<std::int16_t>(gate);
  record.word = NodeState[nd];
  record.projected = NodeProjected[nd];
  record.previous = NodePrevious[nd];
  record.lowStrength = GateLowStrength[static_cast<std::size_t>(gate)];
  record.highStrength = GateHighStrength[static_cast<std::size_t>(gate)];
  if (t <= DigitalTime && context.analysisMode == kModeTransient) {
    int resolved = word;
    if (int code = DriveNode(low, high, node, gate, &resolved, t)) return code;
    if (TimingActive) {
      record.kind = kLogAppliedAtOnce;
      record.time = t;
      if (int code = AppendChangeRecord(record)) return code;
      NodeProjected[nd] = static_cast<std::int16_t>(resolved);
      SetOutputProjected(gate, node, resolved);
    }
  } else if (TimingActive && (word != NodeProjected[nd] || OutputChanged)) {
    record.kind = kLogScheduled;
    record.time = t;
    if (int code = AppendChangeRecord(record)) return code;
    if (int code =
            context.AddBreakpoint(static_cast<std::uint32_t>(t), static_cast<std::uint8_t>(low),
                                  static_cast<std::uint8_t>(high), kBreakDigitalEvent, node, gate, word))
      return code;
    NodeProjected[nd] = static_cast<std::int16_t>(word);
    SetOutputProjected(gate, node, word);
    SetOutputEventTime(node, gate, t);
  }
  return 0;
}

namespace {
int LastAcceptedUnits(const CThread& t) {
  std::uint32_t units = 0;
  t.TimeToUnits(t.transient.told, &units);
  return static_cast<int>(units);
}
}  // namespace

void DigitalNetwork::CancelOutputEvents(int node, int gate) {
  for (TimeBreakpoint* b = context.breakpoints.First(); b;) {
    TimeBreakpoint* next = BreakpointList::Next(b);
    if (IsEvent(b) && b->firstId == node && b->secondId == gate) RemoveBreakpoint(context, b);
    b = next;
  }
  NodeProjected[static_cast<std::size_t>(node)] = NodeState[static_cast<std::size_t>(node)];
  SetOutputEventTime(node, gate, LastAcceptedUnits(context));
}

void DigitalNetwork::CancelOutputEventsUntilPresent(int node, int gate) {
  const int present = NodeState[static_cast<std::size_t>(node)];
  bool first = true;
  for (TimeBreakpoint* b = context.breakpoints.First(); b;) {
    TimeBreakpoint* next = BreakpointList::Next(b);
    if (IsEvent(b) && b->firstId == node && b->secondId == gate) {
      if (!first && b->value == present) {
        NodeProjected[static_cast<std::size_t>(node)] = static_cast<std::int16_t>(b->value);
        SetOutputProjected(gate, node, b->value);
        SetOutputEventTime(node, gate, static_cast<int>(b->time));
        return;
      }
      first = false;
      RemoveBreakpoint(context, b);
    }
    b = next;
  }
  NodeProjected[static_cast<std::size_t>(node)] = static_cast<std::int16_t>(present);
  SetOutputEventTime(node, gate, LastAcceptedUnits(context));
}

void DigitalNetwork::MakePendingUnknown(int node, int gate) {
  TimeBreakpoint* b = FirstPendingEvent(node, gate);
  if (!b) return;
  b->value = (b->value & kStrengthMask) | kLevelX;
  NodeProjected[static_cast<std::size_t>(node)] = static_cast<std::int16_t>(b->value);
  SetOutputBoth(gate, node, b->value, false);
}

int DigitalNetwork::SettleOperatingPoint() {
  const int limit = context.options.ITL1;
  for (int count = 1;; ++count) {
    SettleStable = 1;
    EvaluationPosition = -1;
    for (int node = 1; node <= NodeCount; ++node) {
      if (int code = EvaluateReaders(node, 0)) return code;
    }
    // A sweep that changed nothing is the fixed point, even the last one
    // allowed.
    if (SettleStable) break;
    if (count >= limit) return kErrNoDigitalFixedPoint;
  }
  for (int node = 0; node <= NodeCount + 1; ++node) {
    const auto nd = static_cast<std::size_t>(node);
    NodePrevious[nd] = NodeState[nd];
    NodeProjected[nd] = NodePrevious[nd];
  }
  return 0;
}

int DigitalNetwork::SettleTimePoint(int t) {
  DigitalTime = t;
  ChangedLast = -1;
  const auto due = [t](const TimeBreakpoint* b) { return b && b->time <= static_cast<std::uint32_t>(t); };
  auto driveEvent = [this, t](const TimeBreakpoint* b) {
    int word = b->value;
    return DriveNode(b->strengthLow, b->strengthHigh, b->firstId, b->secondId, &word, t);
  };
  for (TimeBreakpoint* b = context.breakpoints.First(); due(b); b = BreakpointList::Next(b))
    if (IsEvent(b) && b->time == static_cast<std::uint32_t>(t) && b->firstId > 0)
      if (int code = driveEvent(b)) return code;

  const int m = ChangedLast;
  TimingActive = 0;
  SettleStable = 0;
  for (int passes = 1; !SettleStable; ++passes) {
    SettleStable = 1;
    if (passes > context.options.ITL1) return kErrNoDigitalFixedPoint;
    if (int code = evaluate(t)) return code;
  }

  TimingActive = 1;
  for (int i = m + 1; i <= ChangedLast; ++i) {
    const auto node = static_cast<std::size_t>(ChangedNodes[static_cast<std::size_t>(i)]);
    if (NodeState[node] == NodeProjected[node]) ChangedNodes[static_cast<std::size_t>(i)] = 0;
  }

  // The events due leave the list; the log keeps them for a rollback.
  for (TimeBreakpoint* b = context.breakpoints.First(); due(b);) {
    TimeBreakpoint* next = BreakpointList::Next(b);
    if (IsEvent(b) && b->time == static_cast<std::uint32_t>(t)) {
      if (b->firstId > 0) {
        if (int code = driveEvent(b)) return code;
        const auto nd = static_cast<std::size_t>(b->firstId);
        DigitalChangeRecord record;
        record.time = t;
        record.node = static_cast<std::int16_t>(b->firstId);
        record.gate = static_cast<std::int16_t>(b->secondId);
        record.kind = kLogTakenFromList;
        record.word = static_cast<std::int16_t>(b->value);
        record.projected = NodeProjected[nd];
        record.previous = NodePrevious[nd];
        record.lowStrength = b->strengthLow;
        record.highStrength = b->strengthHigh;
        if (int code = AppendChangeRecord(record)) return code;
      }
      RemoveBreakpoint(context, b);
    }
    b = next;
  }

  const int result = evaluate(t);
  SavePreviousStates();
  return result;
}

void DigitalNetwork::RollBackDigitalStep() {
  auto refreshEventTime = [this](int node, int gate) {
    const TimeBreakpoint* b = FirstPendingEvent(node, gate);
    SetOutputEventTime(node, gate, b ? static_cast<int>(b->time) : 0);
  };
  for (auto r = ChangeLog.rbegin(); r != ChangeLog.rend(); ++r) {
    const auto nd = static_cast<std::size_t>(r->node);
    if (r->node <= 0 || r->node > NodeCount) continue;
    switch (r->kind) {
      case kLogScheduled:
        NodeState[nd] = r->word;
        NodeProjected[nd] = r->projected;
        NodePrevious[nd] = r->previous;
        for (TimeBreakpoint* b = context.breakpoints.First(); b; b = BreakpointList::Next(b))
          if (IsEvent(b) && b->time == static_cast<std::uint32_t>(r->time) && b->firstId == r->node &&
              b->secondId == r->gate) {
            RemoveBreakpoint(context, b);
            break;
          }
        break;
      case kLogTakenFromList:
        context.AddBreakpoint(static_cast<std::uint32_t>(r->time), r->lowStrength, r->highStrength,
                              kBreakDigitalEvent, r->node, r->gate, r->word);
        NodeProjected[nd] = r->projected;
        NodePrevious[nd] = r->previous;
        break;
      case kLogAppliedAtOnce:
        NodeState[nd] = r->word;
        NodeProjected[nd] = r->projected;
        break;
      default:
        break;
    }
    refreshEventTime(r->node, r->gate);
  }
  for (auto r = ApplyLog.rbegin(); r != ApplyLog.rend(); ++r) {
    if (r->node <= 0 || r->node > NodeCount) continue;
    const auto nd = static_cast<std::size_t>(r->node);
    NodeState[nd] = r->stateBefore;
    NodeProjected[nd] = r->projectedBefore;
    refreshEventTime(r->node, r->gate);
  }
}

}  // namespace orvx
