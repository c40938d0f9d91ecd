// The Opamp family: set-up and load of the ideal (level 1) and three-stage
// (level 2) op-amps, and the op-amp step of the model check for levels 1 to
// 3 (level 3 is the expansion generation made; it loads nothing here).
#pragma once

namespace orvx {

struct SmallSignalContext;

class CDeviceHeader;
class CThread;
struct LoadContext;
class OperatingPointListing;

int OpampSetup(CDeviceHeader& header);
int OpampLoad(CDeviceHeader& header);
// The small-signal routine of levels 1 and 2: flag 0 stamps every op-amp
// at the point's omega, flag 1 fills its currents and complex power.
int OpampsAC(SmallSignalContext& context, int flag);
// 0, or 15055 after a reported problem.
int CheckOpamps(LoadContext& context, double T);

// The operating-point listing of the family's devices: their state only
// (left out in dynamic AC mode).
void ListOpamps(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
