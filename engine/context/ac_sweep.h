// The frequency sweep of AC and loop-gain runs: the sweep record of the
// plot document (a base of CG2DDoc) with the markers of the last operating
// point, reading and checking the frequency limits, the four methods (auto,
// linear, logarithmic, list), the next-frequency rule, the end test and
// the screen-driven step control of the auto method.
//
// Limit fields: 0 the frequency range, written upper first ("1E8,1Meg"),
// or a list; 1 the number of points; 3 the maximum change in percent.
#pragma once

#include "engine/devices/modes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/context/dc_sweep_settings.h"  // the sweep methods kSweepAuto .. kSweepList

namespace orvx {

class CThread;
class CG2DDoc;

// Messages of the frequency limits.
inline constexpr int kMsgNoiseMixed = 13575;      // noise functions with quantities a noise run lacks
inline constexpr int kMsgLogZeroBound = 13577;    // logarithmic sweep with a zero bound
inline constexpr int kMsgUpperBelowLower = 13578;  // or an upper frequency of 1e30 or more
inline constexpr int kMsgLowerNotPositive = 13579;
inline constexpr int kMsgLowerNotPositiveThd = 13580;
inline constexpr int kMsgLogZeroBoundThd = 14000;
inline constexpr int kMsgEmptyFrequencyList = 13576;

inline constexpr double kTwoPi = 6.283185307179586;

struct ACSweepLimits {
  ACSweepLimits() = default;
  virtual ~ACSweepLimits() = default;

  std::int32_t chosenMethod = kSweepLog;  // chosen in the limits dialog
  std::vector<double> frequencyList;      // method 3, replaced on every read
  std::int32_t frequencyListCount = 0;
  double dynamicFrequency = 0;            // the dynamic AC display's single frequency (0: none)
  std::string dynamicFrequencyText;
  double endTolerance = 0;  // upper x 1e-10
  double lower = 0, upper = 0, span = 0;
  std::int32_t points = 0;
  double maxChange = 0;     // fraction
  double lowerChange = 0;   // 0.4 x maxChange
  double step = 0;          // linear step (method 1) or ratio (method 2)
  double initialAutoStep = 0;
  std::int32_t activeMethod = 0;

  // ---- markers of the last operating point
  std::int32_t operatingPointStepCases = -1;
  std::int32_t operatingPointMonteCarloRuns = -1;
  std::int32_t operatingPointStepping = 0;  // stepping was on at the last operating point
  std::int32_t limitsChanged = 0;           // set when the limits are edited, cleared after every AC run

  // ---- noise and run flags of the document
  std::int32_t noiseFlag = 0;        // a plotted curve uses a noise function
  std::int32_t runNoiseFlag = 0;     // copy taken when the sweep is prepared
  std::int32_t storedNoiseFlag = 0;  // the noise flag the state file was written under
  std::int32_t thdnFlag = 0;         // the distortion analysis runs its AC pre-run
  std::int32_t zeroFrequencyFlag = 0;  // a frequency of 0 stays 0
  std::int32_t operatingPointOption = 1;  // the case computes its operating point (0: a Newton solve from the initial conditions)
  std::int32_t stateVariablesOption = kStatesZero;
  std::int32_t steppingFlag = 0;  // a stepping run is active
  // A failing case stops its siblings through this flag; readers never clear
  // it, and it is kept apart from the user's Esc so that the failure, not a
  // stop, is what the run reports.
  std::atomic<int> abortAll{0};

  // Reads and checks the range, list and point count (UI thread, once per
  // run); 0 or 15055 (reported on field 0).
  int Read(CThread& context0);
  // 1 while the sweep has points left.
  int MorePoints(const CThread& context) const;
};

// Keeps a frequency inside 1e-30..1e30 in magnitude; 0 becomes 1e-30
// unless the document's zero-frequency flag is set.
void ClampFrequency(const CG2DDoc& document, double& f);

// Sweep start in a context: the previous frequency is set so that the first
// point lands on the lower frequency.
void StartFrequencySweep(CG2DDoc& document, CThread& context);

// The document's operations of the sweep are members of CG2DDoc
// (PrepareFrequencySweep, NextFrequency, FrequencyFieldText) and the step
// control one of CThread (AutoFrequencyStep); see documents.h and thread.h.

}  // namespace orvx
