// The timer family: each timer counts the rising events of its input
// expression and drives three of its pins, through its own voltage
// sources, with the time since the last event, the count and the time of
// the last event; its fourth pin resets the count. The count and the event
// time change only at accepted time points, so a rejected step never
// counts an event twice; the elapsed time follows every Newton iteration.
#pragma once

namespace orvx {

struct LoadContext;
class CDeviceHeader;
class CTimerRecord;

// The input expression's value; 0 or the evaluator's code (15060 reported
// first, naming the device).
int TimerEvaluateTrigger(LoadContext& t, CTimerRecord& timer, double* value);

// The family's load: every timer's input evaluated (a failure ends the
// load with its code) and its elapsed source set from the analog time.
int TimerLoadDevices(CDeviceHeader& header);
// At every accepted time point: events counted, the reset input applied.
void AcceptTimers(LoadContext& t);
// At a case start that does not continue the states of a previous case:
// every timer starts afresh at the start time.
void ResetTimers(LoadContext& t);

}  // namespace orvx
