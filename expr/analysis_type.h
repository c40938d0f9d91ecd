// The program's current analysis type (0 transient, 1 AC, 2 DC, 3 harmonic
// distortion, 4 intermodulation distortion, 5 stability, 6 dynamic AC,
// 7 dynamic DC; -1 when no analysis runs) and the double that mirrors it for
// the ANALYSIS variable. The analysis drivers set both together; expression
// queries and menus read them from any thread.
#pragma once

#include "catalog/analysis_kinds.h"

namespace orvx {

int CurrentAnalysisType();
double CurrentAnalysisValue();
void SetCurrentAnalysisType(int type);

// DCMIN and DCMAX: the lower and upper end of the last DC run's first sweep,
// program-wide values the expressions read by address. A DC run sets them
// before its cases start; the optimizer makes equal ones 0 and 1.
double& DcSweepMinimum();
double& DcSweepMaximum();
// Before a DC optimization: equal limits become 0 and 1.
void EqualizeDcSweepLimits();

}  // namespace orvx
