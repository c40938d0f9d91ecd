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
    const auto drive = static_cast<std::uint8_t>(strength);
    return context.AddBreakpoint(units, drive, drive, kBreakDigitalEvent, network->OutputNode(gate, 1), gate,
                                 word) == 0;
  }
  return false;
}

}  // namespace orvx
