// The switch families (the voltage- or current-controlled switch and the S
// and W devices): matrix set-up and load, and the small-signal routines,
// each the resistance the operating point left, as a conductance and as
// thermal noise.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;

int SwitchSetup(CDeviceHeader& header);
int SwitchLoad(CDeviceHeader& header);
int SSwitchSetup(CDeviceHeader& header);
int SSwitchLoad(CDeviceHeader& header);
int WSwitchSetup(CDeviceHeader& header);
int WSwitchLoad(CDeviceHeader& header);

// Flag 0 stamps the conductances at the point's omega, flag 1 keeps each
// switch's current and dissipated power of the point.
int SwitchAC(SmallSignalContext& context, int flag);
int SDeviceAC(SmallSignalContext& context, int flag);
int WDeviceAC(SmallSignalContext& context, int flag);

// The largest next time step that keeps every S and W switch with
// hysteresis from passing far beyond the threshold of its next change; 0
// when none limits it.
double SwitchStepLimit(LoadContext& t);
// Whether an S or W switch with hysteresis closed or opened at the point
// just solved (against the last accepted one).
bool SwitchesChanged(LoadContext& t);

// At an accepted time point every S and W switch keeps its state and
// resistance; a rejected point's retry starts from them again (a change
// the rejected attempt made is not a change of the circuit); a case that
// starts afresh forgets them.
void AcceptSwitchStates(LoadContext& t);
void RestoreSwitchStates(LoadContext& t);
void ResetSwitchStates(LoadContext& t);

int SwitchNoise(SmallSignalContext& context, double f);
int SDeviceNoise(SmallSignalContext& context, double f);
int WDeviceNoise(SmallSignalContext& context, double f);

// The operating-point listings of the three families.
void ListSwitches(LoadContext& context, OperatingPointListing& listing);
void ListWSwitches(LoadContext& context, OperatingPointListing& listing);
void ListSSwitches(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
