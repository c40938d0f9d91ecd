// AC routines of the switch families (the voltage- or current-controlled
// switch and the S and W devices): the conductance of the resistance the
// operating point left, or the switch's current and dissipated power.
#include "devices/common/passive_small_signal.h"
#include "devices/switches/switches.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

// The switch's current and dissipated power of the point are kept in its
// record.
template <class Switch>
int StampOrPowerConductance(SmallSignalContext& context, int flag, int a, int b, double R, Switch& s) {
  if (R == 0) R = context.options.RMIN;  // a switch the operating point never loaded
  const double G = R != 0 ? 1 / R : 0;
  if (flag == 0) return StampConductance(context, a, b, G);
  s.dissipatedAc = ComplexValue{};
  ConductancePower(context, s.dissipatedAc, s.currentAc, G, a, b);
  return 0;
}

int SwitchSWAC(SmallSignalContext& context, int family, int flag) {
  return ForEachDevice(context, family, [&](CDevice* d) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    return StampOrPowerConductance(context, flag, s->nodePlus, s->nodeMinus, s->previousResistance, *s);
  });
}

}  // namespace

int SwitchAC(SmallSignalContext& context, int flag) {
  return ForEachDevice(context, kFamSwitch, [&](CDevice* d) {
    auto* s = static_cast<CSwitchRecord*>(d);
    return StampOrPowerConductance(context, flag, s->node1, s->node2, s->resistance, *s);
  });
}

int SDeviceAC(SmallSignalContext& context, int flag) { return SwitchSWAC(context, kFamSDevice, flag); }
int WDeviceAC(SmallSignalContext& context, int flag) { return SwitchSWAC(context, kFamWDevice, flag); }

}  // namespace orvx
