#include "circuit/live_states.h"
#include "digital/digital_network.h"
#include "digital/stimulus.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"

namespace orvx {

bool ScheduleDigitalSwitchEvent(CThread& context, const DrawingItem* part, int word, int strength) {
  DigitalNetwork* network = context.digitalNetwork.get();
  if (!network || !part || !context.KeepsBreakpoints()) return false;
  for (int gate = 1; gate <= network->GateCount; ++gate) {
    const auto g = static_cast<std::size_t>(gate);
    if (g >= network->GatePart.size() || network->GatePart[g] != part ||
        network->GateComponentType[g] != kTypeDigitalSwitch || network->OutputCount(gate) < 1)
      continue;
    std::uint32_t units = 0;
    if (!context.TimeToUnits(context.time, &units)) return false;
    // The run settles events of the step it reaches, not of steps behind
    // it: a flip at a step already settled comes at the next one.
    if (network->DigitalTime >= 0 && units <= static_cast<std::uint32_t>(network->DigitalTime))
      units = static_cast<std::uint32_t>(network->DigitalTime) + 1;
    const int node = network->OutputNode(gate, 1);
    // What the switch was still to drive later (its start-up level) gives
    // way to the user's level.
    for (TimeBreakpoint* b = context.breakpoints.First(); b;) {
      TimeBreakpoint* next = BreakpointList::Next(b);
      if (b->breakKind == kBreakDigitalEvent && b->firstId == node && b->secondId == gate && b->time >= units) {
        if (context.breakpoints.cursor == b) context.breakpoints.cursor = nullptr;
        context.breakpoints.list.RemoveAndFree(b);
      }
      b = next;
    }
    const auto drive = static_cast<std::uint8_t>(strength);
    return context.AddBreakpoint(units, drive, drive, kBreakDigitalEvent, node, gate, word) == 0;
  }
  return false;
}

}  // namespace orvx
