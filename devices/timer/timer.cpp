/*
 * Turns each timer's input expression into a count and an elapsed time, handed on as the values of
 * source records that the timer points to. TimerLoadDevices runs with the load and sets only the
 * elapsed source, so repeating it leaves the count unchanged. AcceptTimers moves the count, the
 * last event time and the armed state, and so belongs to accepted points only. ResetTimers puts
 * all of these back to their start values.
 */
#include "devices/timer/timer.h"

#include <cstddef>

#include "devices/common/family_load.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"
#include "engine/solve/guarded_load.h"

namespace orvx {
namespace {

// The input counts an event at or above this value and is armed again at
// or below the second; the reset pin acts at or above the third (volts).
constexpr double kTriggerLevel = 0.99999;
constexpr double kRearmLevel = 1e-6;
constexpr double kResetLevel = 0.9999999;

CTimerRecord& Record(CDevice* d) { return *static_cast<CTimerRecord*>(d); }

// A null pointer or a device of another class fails the cast, and the write is skipped.
void SetSource(CDevice* source, double value) {
  if (auto* s = dynamic_cast<CSpiceSourceRecord*>(source)) s->value = value;
}

double SourceValue(const CDevice* source) {
  const auto* s = dynamic_cast<const CSpiceSourceRecord*>(source);
  return s ? s->value : 0;
}

// Node 0, a negative node and one outside the solution all read as 0 V.
double NodeVoltage(const LoadContext& t, int node) {
  const auto at = static_cast<std::size_t>(node);
  return node > 0 && at < t.solution.size() ? t.solution[at] : 0;
}

template <class Visit>
void Each(LoadContext& t, Visit visit) {
  for (CDevice* d = t.families[kFamTimer].First(); d; d = CDeviceHeader::Next(d)) visit(Record(d));
}

}  // namespace

int TimerEvaluateTrigger(LoadContext& t, CTimerRecord& timer, double* value) {
  *value = 0;
  return EvaluateRecordExpression(t, &timer, timer.expression, value);
}

int TimerLoadDevices(CDeviceHeader& header) {
  return GuardedFamilyLoadWith(header, "CTimerHeader::LoadDevices", [](LoadContext& t, CDevice* d) {
    CTimerRecord& timer = Record(d);
    double value = 0;
    if (const int code = TimerEvaluateTrigger(t, timer, &value)) return code;
    SetSource(timer.elapsedTime, (t.time - SourceValue(timer.lastTime)) * timer.elapsedScale);
    return 0;
  });
}

void AcceptTimers(LoadContext& t) {
  Each(t, [&t](CTimerRecord& timer) {
    double v = 0;
    // A failed evaluation (already reported) skips the event test; the
    // re-arm test then reads the last good value.
    if (TimerEvaluateTrigger(t, timer, &v) == 0) {
      timer.lastInput = v;
      // An input of 1, 0.5, 1 counts once, since 0.5 is above kRearmLevel; 1, 0, 1 counts twice.
      if (!timer.triggered && v >= kTriggerLevel) {
        timer.triggered = 1;
        SetSource(timer.lastTime, t.time);
        timer.countValue += timer.increment;
        if (timer.countValue > timer.maximum) timer.countValue = timer.maximum;
        // Tested last, so the minimum wins if the two limits cross.
        if (timer.countValue < timer.minimum) timer.countValue = timer.minimum;
        SetSource(timer.count, timer.countValue);
      }
    }
    // Written as a negation so that a NaN input re-arms as well.
    if (!(timer.lastInput > kRearmLevel)) timer.triggered = 0;
    // Comes after the counting, so at a point with both an event and a reset the initial count
    // stands.
    if (NodeVoltage(t, timer.pins[3]) >= kResetLevel) {
      timer.countValue = timer.initial;
      SetSource(timer.count, timer.initial);
      SetSource(timer.elapsedTime, 0);
    }
  });
}

void ResetTimers(LoadContext& t) {
  Each(t, [&t](CTimerRecord& timer) {
    SetSource(timer.lastTime, t.caseStartTime);
    timer.countValue = timer.initial;
    SetSource(timer.count, timer.initial);
    SetSource(timer.elapsedTime, 0);
    timer.triggered = 0;
    timer.lastInput = 0;
  });
}

}  // namespace orvx
