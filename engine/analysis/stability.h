// The stability run: an AC run in which the hidden step record LOOP_GAIN
// solves every case twice, once per injection mode of the loop-gain probe.
// Per point the probe's values are kept; after the run the loop gain of
// each case is combined from its two branches (Tian or Middlebrook) and
// its gain and phase margins are found.
//
// The probe (engine/gen/probes.cpp) breaks the loop between pin 1 (the
// returning side) and pin 2 (the side that drives the loop on). Its
// injection node "_ol" joins the voltage injection "Vinj" (from "_ol" to
// pin 1), the current injection "Iinj" (from ground into "_ol") and the
// sense source "Vol" (from "_ol" to pin 2). Electrically its quantities are:
//   unknown A    the voltage of the injection node (= pin 2);
//   unknown B    the voltage at pin 1;
//   first node   the current through Vinj, from "_ol" towards pin 1;
//   second node  the current through Vol, from "_ol" towards pin 2.
// With these, voltage injection (mode 1 of Tian, mode 2 of Middlebrook)
// gives the voltage ratio -B/A and current injection the current ratio
// first/second, and both loop-gain texts give the loop gain G Zi/(Zi+Zo)
// of a loop whose returning side has gain -G and output impedance Zo and
// whose driven side has input impedance Zi.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/math/complex_value.h"
#include "engine/context/plot_states.h"

namespace orvx {

class CThread;
class CG2DDoc;

inline constexpr int kMsgNoProbeName = 11230;
inline constexpr int kMsgProbeNotFound = 11231;
inline constexpr int kLimitFieldProbeName = 3;
inline constexpr int kLimitFieldProbeMethod = 4;
inline constexpr int kLoopGainStepRow = 50;
inline constexpr const char* kLoopGainStepName = "LOOP_GAIN";
inline constexpr std::uint32_t kLoopGainStepFlags = 0x450;  // on, value list, LOOP_GAIN target
inline constexpr const char* kLoopGainStepValues = "1,2";

inline constexpr const char* kTianExpression =
    "-1/(1-1/(2*(LOOPGAIN_I_VINJ@%d*LOOPGAIN_V_OL@%d-LOOPGAIN_V_OL@%d*LOOPGAIN_I_VINJ@%d)+LOOPGAIN_V_OL@%d+"
    "LOOPGAIN_I_VINJ@%d))";
inline constexpr const char* kMiddlebrookExpression =
    "(MIDDLEBROOK@%d*MIDDLEBROOK@%d-1)/(MIDDLEBROOK@%d+MIDDLEBROOK@%d+2)";

// Services of the window layers: the plot rows of a stability run and the
// analysis window. Empty: nothing to set up.
struct StabilityRunHooks {
  std::function<int(CG2DDoc&)> setupPlots;
  std::function<int(CG2DDoc&)> setupAnalysisWindow;
};
StabilityRunHooks& StabilityHooks();

// Step record 50 of the document becomes the LOOP_GAIN record; then the
// plots and the analysis window; the limits open unless it is a probe run.
int SetupStabilityRun(CG2DDoc& document);
// Auto frequency stepping becomes logarithmic, the margin texts are placed
// anew, and the AC entry runs the analysis.
int StabilityAnalysis(CG2DDoc& document);

// Whether the context's circuit has a loop-gain probe.
bool HasLoopGainProbe(CThread& context);
// The probe named in limits field 3 becomes the context's probe: 0, or
// 15055 after message 11230 (no name) or 11231 (no such probe) was shown
// on the field.
int BindLoopGainProbe(CG2DDoc& document, CThread& context);
// The probe's values at the present point into the context's loop-gain
// state and the branch's record in the document; nothing when skip is set.
int LoopGainTian(CG2DDoc& document, CThread& context, bool skip);

// Branch arithmetic. The step records advance the last row first, so the
// LOOP_GAIN record (the last row) is the innermost step loop; only the
// Monte Carlo runs of a step case run inside it. The two injection modes of
// a case therefore lie `stride` branches apart: the number of Monte Carlo
// runs, else 1. h and c are the 1-based branches of modes 1 and 2 of the
// case of the 0-based branch b.
int LoopGainStride(const CG2DDoc& document);
void LoopGainBranches(int branch, double loopGainValue, int stride, int* h, int* c);
// The expression text of a case (h, c as above).
std::string LoopGainExpressionText(bool tian, int h, int c);
// Builds and compiles the loop-gain expression of the context's branch
// into its loop-gain state; the compile's result.
int LoopGainExpression(CThread& context, double loopGainValue);

// The loop gain the two texts give, from the values of the case's two
// branches (mode 1 first).
ComplexValue TianLoopGain(ComplexValue vOl1, ComplexValue iVinj1, ComplexValue vOl2, ComplexValue iVinj2);
ComplexValue MiddlebrookLoopGain(ComplexValue m1, ComplexValue m2);

// The loop gain of a branch's case at the branch's frequencies: false
// when the branch or its partner holds no points.
bool BranchLoopGain(const CG2DDoc& document, int branch, bool tian, std::vector<double>* frequency,
                    std::vector<ComplexValue>* loopGain);

// Where y crosses the level between neighbouring points, x interpolated
// (in log x when logX and both x are positive); false when it never does.
bool FindCrossing(const std::vector<double>& x, const std::vector<double>& y, double level, bool logX,
                  double* at);
// y at x (interpolated as above); false outside the points.
bool ValueAtX(const std::vector<double>& x, const std::vector<double>& y, double at, bool logX, double* value);
// The first crossing of the unit circle along a Nyquist curve: PM_RE,
// PM_IM and the end of the phase-margin ray at radius 2. False when the
// curve never reaches |L| = 1.
bool UnitCircleCrossing(const std::vector<double>& re, const std::vector<double>& im, double* pmRe,
                        double* pmIm, double rayEnd[2]);
// Phases in degrees, continuous along the points, the first in (-180, 180].
std::vector<double> UnwrappedPhase(const std::vector<ComplexValue>& values);

// Compiles the text in a fresh parse context of the current analysis and
// evaluates it once; 0 on any failure.
double EvaluateScalar(CThread& context, const std::string& text, int branch);
// Fills the branch's stability record.
void ComputeStabilityMargins(CG2DDoc& document, int branch);
// End of a stability run: the loop-gain expression and the margins of
// every branch.
int FinishStabilityRun(CG2DDoc& document, CThread& context);

// Branch stepping on stability plots, skipping mode-2 branches; the change
// of the index.
int NextStabilityBranch(const CG2DDoc& document, int* index);
int PreviousStabilityBranch(const CG2DDoc& document, int* index);

// Analysis windows closing: the AC system of the document's first context
// and the probe values the document kept.
void FreeACDataOfDocument(CG2DDoc& document);

// Registers the run's services: the probe set-up and per-point values of
// the AC run, the start precondition and the generation's probe settings.
void InstallStabilityRun();

}  // namespace orvx
