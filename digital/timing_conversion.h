// The conversion of the timing models into whole digital steps at the
// start of a transient case: each gate's delay array from its timing
// model (delay triples completed with the DIGMNTYSCALE and DIGTYMXSCALE
// options, constraint triples without them), the check limits of the
// constraint and pin-delay primitives, and the load delays of every output
// from the drive resistances and the loads of its I/O models.
#pragma once

namespace orvx {

class DigitalNetwork;

void ConvertDigitalTiming(DigitalNetwork& net);
// The rise and fall load delays of every output slot.
void ComputeLoadDelays(DigitalNetwork& net);

}  // namespace orvx
