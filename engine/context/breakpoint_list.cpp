/*
 * Sets up, lists and frees the breakpoint nodes, and passes the evaluator's breakpoint requests on
 * to the context.
 */
#include "engine/context/breakpoint_list.h"

#include "engine/context/thread.h"

namespace orvx {

BreakpointList::BreakpointList() {
  list.Init();
  list.nodeSize = sizeof(TimeBreakpoint);
}

BreakpointList::~BreakpointList() { list.FreeAll(); }

void BreakpointList::Clear() {
  list.FreeAll();
  // The cursor may point at a node just freed, so it is dropped with them.
  cursor = nullptr;
}

std::vector<std::uint32_t> BreakpointList::Times() const {
  std::vector<std::uint32_t> times;
  for (TimeBreakpoint* b = First(); b; b = Next(b)) times.push_back(b->time);
  return times;
}

int ContextBreakpointHook::AddBreakpoint(int64_t units) {
  // Checked before the narrowing cast, which would turn -1 into 4294967295; 2000000000 itself
  // still passes.
  if (units < 0 || units > static_cast<int64_t>(kUnitsAccepted)) return 0;
  return context_.AddBreakpoint(static_cast<std::uint32_t>(units), 0, 0, kBreakAnalog, 0, 0, 0);
}

int ContextBreakpointHook::AddDelayedBreakpoints(double delay) { return context_.AddDelayBreakpoints(delay); }

}  // namespace orvx
