// The plot rows of a stability run: the open-loop Bode pair and the
// Nyquist plot of the loop gain.
#pragma once

namespace orvx {

class CAnalysisLimitsDoc;

// A document with two rows or fewer gets three; otherwise only the
// expressions of the first three rows are set. 0 or 15002.
int SetupStabilityPlots(CAnalysisLimitsDoc& document);
// Registers it with the stability run.
void InstallStabilityPlots();

}  // namespace orvx
