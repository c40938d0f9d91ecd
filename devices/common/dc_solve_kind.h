// The DC solution a MOS load pass is part of.
#pragma once

#include "engine/devices/modes.h"

namespace orvx {

// An operating point, the operating point of a transient run with initial
// conditions, or a DC sweep point; kDcNone outside a DC solution. Context:
// the load context, or the whole context of a caller that holds it.
template <class Context>
int DcSolveKind(const Context& t) {
  if (t.analysisMode == kModeDc)
    return t.useInitialConditions && t.analysisKind == kAnalysisDC ? kDcTransientOperatingPoint
           : t.operatingPoint                                      ? kDcOperatingPoint
                                                                   : kDcSweep;
  return kDcNone;
}

}  // namespace orvx
