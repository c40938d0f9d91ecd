/*
 * Checks setup, hold, width and frequency limits as primitive pins change and writes a warning
 * when one is broken. ConvertCheckTimes turns the limits from seconds into steps, and the resets
 * then put rules and pin records into their starting state. RunTimingCheck passes a change to the
 * check for the rule's type, which compares step counts and keeps edge times for the next call.
 * Pin records hold a present and a previous change: UpdatePinRecords sets the present one,
 * PinDelayOf reads it, and ShiftPinRecords turns it into the previous one.
 */
#include "digital/timing_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "digital/digital_network.h"
#include "digital/digital_state.h"
#include "digital/digital_types.h"
#include "digital/primitive_texts.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/digital_expressions.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

// Without a positive minimum frequency a period is never too long within
// this many steps.
constexpr std::int32_t kDefaultLongestPeriod = 1000000000;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Gives the node wired to a pin, or 0 when the offset falls outside the pin table; the checks take
// 0 as no pin. The sign of an entry is dropped, so -7 and 7 both mean node 7.
int PinNode(const DigitalNetwork& net, int pinBase, int offset) {
  const int at = pinBase + offset;
  if (offset < 0 || at < 0 || At(at) >= net.GatePins.size()) return 0;
  const int node = net.GatePins[At(at)];
  return node < 0 ? -node : node;
}

// The level array the rule's expressions read: that of the primitive.
const std::vector<std::uint8_t>* RuleData(const DigitalNetwork& net, int gate) {
  // A gate without an object ends in the null return too, since dynamic_cast of a null pointer
  // yields null.
  const GateRecord* object = net.GateObject[At(gate)].get();
  if (const auto* c = dynamic_cast<const ConstraintRecord*>(object)) return &c->data;
  if (const auto* p = dynamic_cast<const PinDelayRecord*>(object)) return &p->data;
  return nullptr;
}

// The WHEN condition: true without one; else a nonzero level.
bool ConditionHolds(const DigitalNetwork& net, const PrimitiveRule& rule, int gate) {
  if (!rule.expression) return true;
  const std::vector<std::uint8_t>* data = RuleData(net, gate);
  // With no levels to read the condition counts as true, so the check still runs.
  if (!data || data->empty()) return true;
  // Only the low three bits decide: a result of 8 would count as false.
  return (rule.expression->Evaluate(data->data()) & 7) != 0;
}

int Settled(const DigitalNetwork& net, int node) { return SettledLevel(net.NodeState[At(node)]); }

// The first lines of a warning: its header and the violation line.
void Begin(DigitalNetwork& net, const char* violation, int now, int gate) {
  net.PrintDigitalWarningHeader();
  // The violation text is itself the format string, so it must contain exactly one conversion, for
  // the time in seconds.
  net.WriteWarning(violation, net.Seconds(now));
  net.PrintDeviceLine(gate);
}

// Closes a warning and counts it for the rule and for the network. The rule's message is an
// argument of %s, so a percent sign in it prints as it stands.
void Tail(DigitalNetwork& net, PrimitiveRule& rule) {
  ++rule.reportCount;
  ++net.ViolationCount;
  if (!rule.message.empty()) net.WriteWarning("%s\n", rule.message.c_str());
  net.WriteWarning("\n");
}

// One limit violation: the violation line, the device, the limit (in
// seconds) and what was measured (in steps).
void Report(DigitalNetwork& net, PrimitiveRule& rule, int gate, int now, const char* violation,
            const char* limitLine, PrimitiveRule::CheckTime limit, int node, const char* quantity,
            std::int64_t measured) {
  Begin(net, violation, now, gate);
  net.WriteWarning(limitLine, rule.times[limit]);
  net.PrintMeasuredLine(node, quantity, net.Seconds(measured));
  Tail(net, rule);
}

// A limit of 0 steps means no limit. The comparison is strict: with a limit of 1000, a distance of
// 1000 passes and 999 is reported.
bool Below(std::int64_t d, const PrimitiveRule& rule, PrimitiveRule::CheckTime limit) {
  return rule.steps[limit] != 0 && d < rule.steps[limit];
}

// Clears what a rule remembers of earlier changes. The checks read time 0 as no edge seen yet, so
// the first edge after a reset is measured against nothing.
void ResetRule(PrimitiveRule& rule) {
  switch (rule.type) {
    case PrimitiveRule::kSetupHold:
      rule.watch.pins.clear();
      for (int offset : rule.dataNames) rule.watch.pins.push_back({offset});
      rule.watch.ownLevel = -1;
      rule.watch.ownChangeTime = 0;
      break;
    case PrimitiveRule::kWidth:
      rule.lastRiseTime = rule.lastFallTime = 0;
      break;
    case PrimitiveRule::kFrequency:
      rule.maxFreqArmed = rule.minFreqArmed = true;
      rule.lastHighEdgeTime = rule.lastLowEdgeTime = 0;
      // ConvertCheckTimes writes this step count too and turns a limit of 0 seconds into 0 steps.
      // The reset therefore has to follow the conversion; otherwise a longest period of 0 would
      // make each measured period too long.
      if (!(rule.times[PrimitiveRule::kMinFrequency] > 0))
        rule.steps[PrimitiveRule::kLongestPeriod] = kDefaultLongestPeriod;
      break;
    default:
      break;
  }
}

// The context counts unsigned units while the records hold signed ones, so a larger value is held
// at the int32 maximum instead of turning negative.
std::int32_t LastAcceptedUnits(const DigitalNetwork& net) {
  std::uint32_t units = 0;
  net.context.TimeToUnits(net.context.lastTimePoint, &units);
  return units > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(units);
}

// Present and previous change start out equal, so a pin that has not moved since shows no
// difference from its accepted level.
void StartRecord(PinTransitionRecord& r, std::int32_t time, int word) {
  r.time = r.previousTime = time;
  r.word = r.previousWord = static_cast<std::int16_t>(word);
  r.kind = r.previousKind = 4;
}

void Shift(PinTransitionRecord& r) {
  r.previousTime = r.time;
  r.previousWord = r.word;
  r.previousKind = r.kind;
}

// Rounds to the nearest step and saturates at the int32 maximum; zero, negative and NaN times give
// 0. With a step of 1e-12, 2.6e-12 becomes 3. A setup or hold limit below half a step becomes 0
// and so is no longer checked.
std::int32_t ToSteps(double seconds, double step) {
  if (!(step > 0) || !(seconds > 0)) return 0;
  const double steps = std::trunc(seconds / step + 0.5);
  return steps >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(steps);
}

}  // namespace

// Checks setup when the changed node is the clock and hold when it is a data pin, in both cases
// only while the clock's settled level is the active one. For example, data that changed at 4200
// before a clock edge at 5000 was stable for 800 steps, which breaks a setup limit of 1000.
void CheckSetupHold(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now) {
  const bool condition = ConditionHolds(net, rule, gate);
  const int clock = PinNode(net, pinBase, rule.clock);
  if (clock == 0) return;
  const int c = Settled(net, clock);
  const bool active = rule.clockRising ? c == kLevel1 : c == kLevel0;
  if (condition && active) {
    if (node == clock) {
      // Setup: how long each data pin had been stable at the clock's edge.
      for (const ConstraintWatch::Pin& pin : rule.watch.pins) {
        const int data = PinNode(net, pinBase, pin.offset);
        // A lastChange of 0 means no change is on record, so there is no stable time to measure.
        if (data == 0 || pin.lastChange == 0) continue;
        // The level from before this event is the one that was set up. The present state may
        // already show a value that arrived together with the clock.
        const int before = SettledLevel(net.NodePrevious[At(data)]);
        if (before == kLevelX) continue;
        std::int64_t d = static_cast<std::int64_t>(now) - pin.lastChange;
        // Data changing at the very edge with no hold time is measured
        // from the change before it.
        if (d == 0 && rule.steps[PrimitiveRule::kHold] == 0)
          d = static_cast<std::int64_t>(now) - pin.changeBefore;
        // The general limit and the one for the data's level are tested independently, so one
        // clock edge can write two warnings for a pin.
        if (Below(d, rule, PrimitiveRule::kSetup))
          Report(net, rule, gate, now, "Setup time violation at t=%g\n", "Minimum setup time is %g\n",
                 PrimitiveRule::kSetup, data, "setup time", d);
        if (before == kLevel0 && Below(d, rule, PrimitiveRule::kSetupLow))
          Report(net, rule, gate, now, "Setup time low violation at t=%g\n", "Minimum setup time low is %g\n",
                 PrimitiveRule::kSetupLow, data, "setup time", d);
        if (before == kLevel1 && Below(d, rule, PrimitiveRule::kSetupHigh))
          Report(net, rule, gate, now, "Setup time high violation at t=%g\n",
                 "Minimum setup time high is %g\n", PrimitiveRule::kSetupHigh, data, "setup time", d);
      }
    } else {
      // Hold: a data pin changed while the clock is still at its level.
      for (const ConstraintWatch::Pin& pin : rule.watch.pins) {
        if (PinNode(net, pinBase, pin.offset) != node) continue;
        const int level = Settled(net, node);
        // An unknown level cannot be checked, but leaving the loop instead of the function keeps
        // the tracking at the end running.
        if (level == kLevelX) break;
        const std::int64_t d = static_cast<std::int64_t>(now) - rule.watch.ownChangeTime;
        if (Below(d, rule, PrimitiveRule::kHold))
          Report(net, rule, gate, now, "*Hold time violation at t=%g\n", "Minimum hold time is %g\n",
                 PrimitiveRule::kHold, node, "hold time", d);
        // The level is the new one, so the value that had to be held is its opposite: a pin now at
        // 1 has broken the hold of a low.
        if (level == kLevel1 && Below(d, rule, PrimitiveRule::kHoldLow))
          Report(net, rule, gate, now, "Hold time low violation at t=%g\n", "Minimum hold time low is %g\n",
                 PrimitiveRule::kHoldLow, node, "hold time", d);
        if (level == kLevel0 && Below(d, rule, PrimitiveRule::kHoldHigh))
          Report(net, rule, gate, now, "Hold time high violation at t=%g\n", "Minimum hold time high is %g\n",
                 PrimitiveRule::kHoldHigh, node, "hold time", d);
        // The first matching pin is enough; a node wired to two data pins is not checked twice for
        // one change.
        break;
      }
    }
  }
  // The tracking goes on whatever the condition.
  net.TrackConstraintPins(node, clock, c, now, pinBase, rule.watch);
}

// Tests the pulse that the present change ends. A fall at 2000 followed by a rise at 2600 is a low
// pulse of 600 steps, which is reported when the low limit is 1000.
void CheckWidth(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now) {
  const int watched = PinNode(net, pinBase, rule.node);
  if (watched == 0 || node != watched) return;
  const int settled = Settled(net, node);
  if (settled == kLevelX) return;
  const bool condition = ConditionHolds(net, rule, gate);
  // The settled level decides which pulse has ended, the raw level whether a new one starts. When
  // the settled level is 1 but the raw one is not, the low pulse is checked and lastRiseTime stays
  // as it was.
  const int level = net.Level(node);
  if (settled == kLevel1) {
    // A low pulse ended.
    if (condition && rule.lastFallTime != 0 && rule.lastFallTime != now) {
      const std::int64_t d = static_cast<std::int64_t>(now) - rule.lastFallTime;
      if (d < rule.steps[PrimitiveRule::kMinLow])
        Report(net, rule, gate, now, "Width low violation at t=%g\n", "Minimum low width is %g\n",
               PrimitiveRule::kMinLow, node, "width", d);
    }
    // The time is stored even when the condition is false, so a later pulse is measured from its
    // real start.
    if (level == kLevel1) rule.lastRiseTime = now;
  } else {
    if (condition && rule.lastRiseTime != 0 && rule.lastRiseTime != now) {
      const std::int64_t d = static_cast<std::int64_t>(now) - rule.lastRiseTime;
      if (d < rule.steps[PrimitiveRule::kMinHigh])
        Report(net, rule, gate, now, "Width high violation at t=%g\n", "Minimum high width is %g\n",
               PrimitiveRule::kMinHigh, node, "width", d);
    }
    if (level == kLevel0) rule.lastFallTime = now;
  }
}

void CheckFrequency(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now) {
  const int watched = PinNode(net, pinBase, rule.node);
  if (watched == 0 || node != watched) return;
  const int level = net.Level(node);
  if (level == kLevelX) return;
  const bool condition = ConditionHolds(net, rule, gate);
  // kLevelFall is counted with 1 and the remaining levels with 0, so a period runs between two
  // changes of the same group. The reference makes the assignment at the end update the time
  // chosen here.
  std::int32_t& edge = level == kLevel1 || level == kLevelFall ? rule.lastHighEdgeTime : rule.lastLowEdgeTime;
  const std::int32_t p = edge;
  // p is 0 before the group's first edge and equals now on a repeated call at the same time;
  // neither gives a period.
  if (condition && p != 0 && p < now) {
    const std::int64_t d = static_cast<std::int64_t>(now) - p;
    // A lasting violation is reported once. With a shortest period of 1000 and edges at 1000,
    // 1800, 2600 and 4000, the first 800 warns and disarms, the second stays silent, and 1400 arms
    // the check again.
    if (d < rule.steps[PrimitiveRule::kShortestPeriod]) {
      if (rule.maxFreqArmed) {
        Report(net, rule, gate, now, "Maximum frequency violation at t=%g\n", "Minimum period is %g\n",
               PrimitiveRule::kShortestPeriod, node, "period", d);
        rule.maxFreqArmed = false;
      }
    } else {
      rule.maxFreqArmed = true;
    }
    // The longest period has its own flag, so a clock that turns from too fast to too slow is
    // reported for both.
    if (rule.steps[PrimitiveRule::kLongestPeriod] < d) {
      if (rule.minFreqArmed) {
        Report(net, rule, gate, now, "Minimum frequency violation at t=%g\n", "Maximum period is %g\n",
               PrimitiveRule::kLongestPeriod, node, "period", d);
        rule.minFreqArmed = false;
      }
    } else {
      rule.minFreqArmed = true;
    }
  }
  // Runs whatever the condition, so that the next period starts at this edge and does not span the
  // time the condition was false.
  edge = now;
}

// There is no limit to compare with: the condition being true at the change is itself the
// violation. Without a condition, each call reports.
void CheckGeneral(DigitalNetwork& net, PrimitiveRule& rule, int gate, int now) {
  if (!ConditionHolds(net, rule, gate)) return;
  Begin(net, "General violation at t=%g\n", now, gate);
  Tail(net, rule);
}

void RunTimingCheck(DigitalNetwork& net, PrimitiveRule& rule, int pinBase, int node, int gate, int now) {
  switch (rule.type) {
    case PrimitiveRule::kSetupHold:
      CheckSetupHold(net, rule, pinBase, node, gate, now);
      break;
    case PrimitiveRule::kWidth:
      CheckWidth(net, rule, pinBase, node, gate, now);
      break;
    case PrimitiveRule::kFrequency:
      CheckFrequency(net, rule, pinBase, node, gate, now);
      break;
    case PrimitiveRule::kGeneral:
      CheckGeneral(net, rule, gate, now);
      break;
    default:
      break;
  }
}

void UpdatePinRecords(DigitalNetwork& net, int gate, int now) {
  if (auto* pins = dynamic_cast<PinDelayRecord*>(net.GateObject[At(gate)].get())) {
    // A PINDLY input keeps its last change: a level that differs from the
    // one accepted at the last time point is a change at `now`; otherwise
    // the accepted change stands.
    const int base = net.PinStart(gate);
    for (std::size_t k = 0; k < pins->inputs.size(); ++k) {
      PinTransitionRecord& r = pins->inputs[k];
      const int word = net.NodeState[At(PinNode(net, base, static_cast<int>(k)))];
      // The comparison is with previousWord, not word, so repeated calls before the next shift
      // start from the same accepted state. If the accepted change was at 500, a different level
      // at 900 sets the time to 900, and a further call with the level back again restores 500.
      if (LevelOf(word) != LevelOf(r.previousWord)) {
        r.time = now;
        r.word = static_cast<std::int16_t>(word);
        r.kind = static_cast<std::int16_t>(TransitionKind(word, r.previousWord));
      } else {
        r.time = r.previousTime;
        r.word = r.previousWord;
        r.kind = r.previousKind;
      }
    }
    return;
  }
  auto* rec = dynamic_cast<ConstraintRecord*>(net.GateObject[At(gate)].get());
  if (!rec) return;
  const int base = net.PinStart(gate);
  for (std::size_t k = 0; k < rec->pins.size(); ++k) {
    PinTransitionRecord& r = rec->pins[k];
    const int node = PinNode(net, base, static_cast<int>(k));
    // Unlike a PINDLY input, a constraint pin gets the present time even if its level did not
    // move; the kind, taken against the previous word, tells the two cases apart.
    r.time = now;
    r.word = net.NodeState[At(node)];
    r.kind = static_cast<std::int16_t>(TransitionKind(r.word, r.previousWord));
  }
}

void ResetConstraints(DigitalNetwork& net) {
  const std::int32_t time = LastAcceptedUnits(net);
  for (int gate = 1; gate <= net.GateCount; ++gate) {
    auto* rec = dynamic_cast<ConstraintRecord*>(net.GateObject[At(gate)].get());
    if (!rec) continue;
    const int base = net.PinStart(gate);
    for (std::size_t k = 0; k < rec->pins.size(); ++k)
      StartRecord(rec->pins[k], time, net.NodeState[At(PinNode(net, base, static_cast<int>(k)))]);
    for (PrimitiveRule& rule : rec->rules) {
      rule.reportCount = 0;
      ResetRule(rule);
    }
  }
}

void ResetPinDelays(DigitalNetwork& net) {
  const std::int32_t time = LastAcceptedUnits(net);
  for (int gate = 1; gate <= net.GateCount; ++gate) {
    auto* rec = dynamic_cast<PinDelayRecord*>(net.GateObject[At(gate)].get());
    if (!rec) continue;
    const int base = net.PinStart(gate);
    // Pins are laid out as paths, enables, references and then outputs, so this sum is both the
    // number of input records and the offset of the first output.
    const int firstOutput = rec->paths + rec->enables + rec->references;
    for (PrimitiveRule& rule : rec->rules) {
      if (rule.type == PrimitiveRule::kPinDelay || rule.type == PrimitiveRule::kTristate) {
        // The outputs the rule names carry their full word while enabled,
        // the bare level otherwise.
        bool enabled = true;
        // A negative enablePin means the rule has no enable. With one, a level that is neither 0
        // nor 1 counts as not enabled.
        if (rule.enablePin >= 0)
          enabled = net.Level(PinNode(net, base, rule.enablePin)) == (rule.enableHigh ? kLevel1 : kLevel0);
        for (int k : rule.outputs) {
          if (k < 0 || At(k) >= rec->outputs.size()) continue;
          PinTransitionRecord& r = rec->outputs[At(k)].transition;
          const int word = net.NodeState[At(PinNode(net, base, firstOutput + k))];
          r.time = time;
          r.word = static_cast<std::int16_t>(enabled ? word : MakeWord(LevelOf(word), 0));
          r.kind = static_cast<std::int16_t>(TransitionKind(r.word, r.previousWord));
        }
      }
      ResetRule(rule);
    }
    // The word is passed by value before the record is overwritten, so it becomes the present and
    // the previous word alike. An output that no rule names keeps the word it had.
    for (PinDelayRecord::Output& out : rec->outputs) StartRecord(out.transition, time, out.transition.word);
    // The size matters beyond this loop, since UpdatePinRecords walks as many inputs as the vector
    // holds.
    rec->inputs.resize(At(firstOutput));
    for (std::size_t k = 0; k < rec->inputs.size(); ++k)
      StartRecord(rec->inputs[k], time, net.NodeState[At(PinNode(net, base, static_cast<int>(k)))]);
  }
}

// UpdatePinRecords measures against the previous word, so a shift in the middle of a time point
// would make a change not yet accepted look like the old level.
void ShiftPinRecords(DigitalNetwork& net) {
  for (int gate = 1; gate <= net.GateCount; ++gate) {
    GateRecord* object = net.GateObject[At(gate)].get();
    if (auto* c = dynamic_cast<ConstraintRecord*>(object))
      for (PinTransitionRecord& r : c->pins) Shift(r);
    else if (auto* p = dynamic_cast<PinDelayRecord*>(object)) {
      for (PinDelayRecord::Output& out : p->outputs) Shift(out.transition);
      for (PinTransitionRecord& r : p->inputs) Shift(r);
    }
  }
}

// Rebuilds the compiled expression with its times in steps, adds the change records and lets
// GetTotalPinDly choose the triple. UpdatePinRecords must have run for the same now, because an
// input counts as changing only when its record's time equals now.
void PinDelayOf(DigitalNetwork& net, const PinDelayRecord& rec, const PrimitiveRule& rule, int, int newWord,
                int oldWord, int now, std::int32_t delay[3]) {
  const auto* compiled = dynamic_cast<const CompiledDigitalExpression*>(rule.expression.get());
  if (!compiled || rec.data.size() < At(compiled->nameCount)) return;
  // The text's numbers are times in seconds (the delays, and the windows
  // of the CHANGED tests); the evaluator pushes them in steps.
  const double step = net.context.digitalTimeStep;
  std::vector<DigitalItem> items;
  items.reserve(compiled->items.size());
  for (const CompiledDigitalExpression::Item& item : compiled->items) {
    if (item.op != kOpDelayConstant && item.op != kOpConstant) {
      items.push_back({item.op, item.arg});
      continue;
    }
    // ToSteps gives 0 for a negative time, so the sign is taken off first and put back afterwards:
    // with a step of 1e-12, -2e-9 becomes -2000.
    const std::int32_t steps = item.value < 0 ? -ToSteps(-item.value, step) : ToSteps(item.value, step);
    items.push_back({kOpDelayConstant, steps});
  }
  // The change records by name: an input's own, no change for the others.
  std::vector<DigitalPinRecord> pins(At(compiled->nameCount));
  for (std::size_t k = 0; k < pins.size(); ++k) {
    DigitalPinRecord& p = pins[k];
    p.now = now;
    p.changeState = p.state = kStateUnknown;
    // Names beyond the inputs keep the unknown states set just above.
    if (k >= rec.inputs.size()) continue;
    const PinTransitionRecord& r = rec.inputs[k];
    p.changeTime = r.time;
    p.changeState = r.kind;
    p.state = r.time == now ? r.kind : kStateUnknown;
  }
  DigitalExpressionRecord record;
  record.kind = rule.type == PrimitiveRule::kTristate ? 7 : 6;
  record.count = static_cast<std::int32_t>(items.size());
  // The record borrows the local vectors, so they must not grow from here on, and the record must
  // not be used after this function returns.
  record.items = items.data();
  record.pinStates = rec.data.data();
  record.pins = pins.data();
  record.pinCount = compiled->nameCount;
  DigitalDelay chosen;
  if (GetTotalPinDly(record, newWord, oldWord, &chosen, nullptr) != 0) return;
  delay[0] = std::max(chosen.min, 0);
  delay[1] = std::max(chosen.typ, 0);
  delay[2] = std::max(chosen.max, 0);
}

// A limit that is zero or negative becomes 0 steps. The times in seconds stay untouched, so the
// conversion can be repeated with another step.
void ConvertCheckTimes(DigitalNetwork& net) {
  const double step = net.context.digitalTimeStep;
  for (int gate = 1; gate <= net.GateCount; ++gate) {
    GateRecord* object = net.GateObject[At(gate)].get();
    std::vector<PrimitiveRule>* rules = nullptr;
    if (auto* c = dynamic_cast<ConstraintRecord*>(object))
      rules = &c->rules;
    else if (auto* p = dynamic_cast<PinDelayRecord*>(object))
      rules = &p->rules;
    if (!rules) continue;
    for (PrimitiveRule& rule : *rules)
      for (int k = 0; k < PrimitiveRule::kCheckTimeCount; ++k) {
        // Frequencies stay in hertz; their periods are converted.
        if (k == PrimitiveRule::kMinFrequency || k == PrimitiveRule::kMaxFrequency) continue;
        rule.steps[k] = ToSteps(rule.times[k], step);
      }
  }
}

}  // namespace orvx
