// The lookups behind a DC sweep's names in a generated circuit (a part's
// swept value, a .PARAM, a model parameter) and the definition override
// that gives a swept .PARAM its present value when the circuit is
// generated again.
#pragma once

namespace orvx {

// Registers the lookups with the sweep and the override with the
// definition tables (keeping an override registered before).
void InstallDCSweepServices();

}  // namespace orvx
