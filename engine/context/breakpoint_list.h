// The time breakpoints a context keeps for a transient-type run: times the
// time-step loop must hit exactly and times at which digital events fall
// due. Times are unsigned counts of the run's time unit (its end time x
// 1e-9), so nearby requests merge and comparisons are exact. The run's
// breakpoint passes are engine/analysis/time_breakpoints.h.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lists/node_list.h"
#include "expr/eval/eval_context.h"

namespace orvx {

class CThread;

// Unit counts of the run's time base.
inline constexpr std::uint32_t kUnitsAtEnd = 1000000000u;     // the end time of the run
inline constexpr std::uint32_t kUnitsAccepted = 2000000000u;  // the largest breakpoint accepted
inline constexpr std::uint32_t kUnitsSaturated = 0xFFFFFFFFu;
inline constexpr std::uint32_t kMergeDistance = 10;  // requests this close merge

// Kinds of a breakpoint.
inline constexpr std::uint8_t kBreakAnalog = 0;
inline constexpr std::uint8_t kBreakDigitalEvent = 1;
inline constexpr std::uint8_t kBreakNeedsDigital = 2;  // set by the Newton iteration
inline constexpr std::uint8_t kBreakNonAnalog = 3;     // stops the removal of reached breakpoints
inline constexpr std::uint8_t kBreakDelay = 4;

struct TimeBreakpoint : CNode {
  std::uint32_t time;     // units
  std::int32_t firstId;   // digital events: the node
  std::int32_t secondId;  // digital events: the gate
  std::int32_t value;     // digital events: the state word to apply
  std::uint8_t strengthLow;
  std::uint8_t strengthHigh;
  std::uint8_t breakKind;
};

// The breakpoint list of a context with its insertion cursor and what is
// carried from one case to the next.
class BreakpointList {
 public:
  BreakpointList();
  ~BreakpointList();
  BreakpointList(const BreakpointList&) = delete;
  BreakpointList& operator=(const BreakpointList&) = delete;

  CNodeList list;
  TimeBreakpoint* cursor = nullptr;  // the node before the last insertion point
  std::int32_t useCursor = 0;        // set while the list is built in rising order
  double previousEnd = 0;            // end time of the previous case
  double previousUnit = 0;           // time unit of the previous case
  double buildMilliseconds = 0;      // time spent building lists
  std::uint32_t insertions = 0;      // counts calls for the keyboard poll

  TimeBreakpoint* First() const { return static_cast<TimeBreakpoint*>(list.head); }
  static TimeBreakpoint* Next(const TimeBreakpoint* b) { return static_cast<TimeBreakpoint*>(b->next); }
  int Count() const { return list.count; }
  void Clear();  // frees every node, cursor cleared
  // The times of the list in order (for inspection).
  std::vector<std::uint32_t> Times() const;
};

// What the evaluator's running-state functions see of a context's list.
class ContextBreakpointHook : public IExprBreakpoints {
 public:
  explicit ContextBreakpointHook(CThread& context) : context_(context) {}
  int AddBreakpoint(int64_t units) override;
  int AddDelayedBreakpoints(double delay) override;

 private:
  CThread& context_;
};

// A (time, value) pair of an option's time table.
struct TimeValuePair {
  double time;
  double value;
};

}  // namespace orvx
