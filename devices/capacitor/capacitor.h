// The Capacitor family: set-up, the load with charge integration (linear,
// voltage-dependent and carried capacitors), the temperature update from
// the CAP model, the AC stamps, and the shunt capacitors of the CSHUNT
// option.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CDeviceHeader;
class CThread;
struct LoadContext;
class OperatingPointListing;

// Slots of the CAP model.
enum CapacitorSlot : int {
  kCapC = 0,
  kCapVc1,
  kCapVc2,
  kCapTc1,
  kCapTc2,
  kCapTMeasured,
  kCapTAbs,
  kCapTRelGlobal,
  kCapTRelLocal,
  kCapLs,
  kCapRp,
  kCapRs
};

int CapacitorSetup(CDeviceHeader& header);
int CapacitorLoad(CDeviceHeader& header);
void CapacitorUpdateTemperature(CDeviceHeader& header, double T);
// Flag 0 stamps the susceptances at the point's omega, flag 1 adds each
// capacitor's complex power to the point's totals.
int CapacitorAC(SmallSignalContext& context, int flag);

// The operating-point listing of the family's devices.
void ListCapacitors(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
