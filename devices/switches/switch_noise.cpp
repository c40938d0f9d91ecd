// Thermal noise of the switch families: sqrt(4kT/R) of the present
// resistance between the two nodes of each.
#include "devices/common/passive_small_signal.h"
#include "devices/switches/switches.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"

namespace orvx {

int SwitchNoise(SmallSignalContext& context, double) {
  ForEach(context, kFamSwitch, [&context](CDevice* d) {
    auto* s = static_cast<CSwitchRecord*>(d);
    s->noiseIndex = ThermalSource(context, s->node1, s->node2, context.temperature, s->resistance, 1);
  });
  return 0;
}

namespace {

int SwitchSWNoise(SmallSignalContext& context, int family) {
  ForEach(context, family, [&context](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    s->noiseIndex =
        ThermalSource(context, s->nodePlus, s->nodeMinus, context.temperature, s->previousResistance, 1);
  });
  return 0;
}

}  // namespace

int SDeviceNoise(SmallSignalContext& context, double) { return SwitchSWNoise(context, kFamSDevice); }
int WDeviceNoise(SmallSignalContext& context, double) { return SwitchSWNoise(context, kFamWDevice); }

}  // namespace orvx
