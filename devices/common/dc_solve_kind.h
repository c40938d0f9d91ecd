// The DC solution a MOS load pass is part of.
#pragma once

#include "engine/context/modes.h"
#include "engine/context/thread.h"

namespace orvx {

// An operating point, the operating point of a transient run with initial
// conditions, or a DC sweep point; kDcNone outside a DC solution.
inline int DcSolveKind(const CThread& t) {
  if (t.analysisMode == kModeDc)
    return t.useInitialConditions && t.analysisKind == kAnalysisDC ? kDcTransientOperatingPoint
           : t.operatingPoint                                      ? kDcOperatingPoint
                                                                   : kDcSweep;
  return kDcNone;
}

}  // namespace orvx
