// The AC and loop-gain run: the entry of the plot document with its case
// loops (CG2DDoc::ACAnalysis), the per-context set-up and case body
// (CThread::ACSetup, CThread::ACThread), point output, abort and break
// checks, the noise-curve check, the operating-point reuse and its markers.
// The members are declared with their classes (documents.h, thread.h);
// this header holds the services of neighbours the run calls through.
#pragma once

#include <functional>
#include <string>

#include "circuit/file/settings_keys.h"

namespace orvx {

class CThread;
class CG2DDoc;

// Analysis types: kAnalysisAC (1) and the loop-gain run kAnalysisStability (5).

inline constexpr int kPromptACRun = 13992;
inline constexpr int kPromptLoopGainRun = 13996;
inline constexpr int kMsgACNotConverged = 14191;
// Bit 15 of an expression's used-quantity word: a noise function (ONOISE,
// INOISE); the mask: quantities a noise run does not produce.
inline constexpr unsigned long long kQuantityNoise = 1ULL << 15;
inline constexpr unsigned long long kQuantitiesWithoutNoise = 0x003D3F3CD3DB46FFULL;
// Bit 17: a power quantity (a device's or the circuit's totals), which the
// point's value pass computes.
inline constexpr unsigned long long kQuantityPower = 1ULL << 17;

// Services the run calls of subsystems that register them (noise analysis,
// the stability run, stepping and Monte Carlo, the transient driver's
// operating-point run, the frequency-domain sources). An empty member has
// the headless behaviour given with it.
struct ACRunHooks {
  // The operating-point-only run on the DC matrix (set up already); empty:
  // the operating-point methods (OPMethod).
  std::function<int(CThread&)> operatingPoint;
  // Mutual inductances of magnetic cores updated before an operating point.
  std::function<int(CThread&)> updateCoreMutuals;
  // Noise: input and output nodes of the run (into ac.noiseOut* and
  // acRun.noiseInputNodes), tables sized, sources at a point, totals, and
  // the noise table line of an accepted point. Empty: no noise analysis.
  std::function<int(CThread&)> resolveNoiseNodes;
  std::function<int(CThread&)> allocateNoiseTables;
  std::function<int(CThread&)> setupNoiseSources;
  std::function<int(CThread&)> computeNoiseTotals;
  std::function<int(CThread&)> writeNoiseLine;
  // Loop gain: the stability set-up of the run (finds the probe) and the
  // probe of each context. Empty: nothing to set up.
  std::function<int(CG2DDoc&)> stabilitySetup;
  std::function<int(CThread&)> loopGainProbe;
  // The probe's values at every solved point, and the margins at the end
  // of a run that succeeded.
  std::function<int(CThread&)> loopGainPoint;
  std::function<int(CG2DDoc&, CThread&)> finishStability;
  // Case values: stepped values and Monte Carlo deviates applied to the
  // context before its case, restored after the batch. Empty: none.
  std::function<int(CG2DDoc&, CThread&)> prepareCase;
  std::function<void(CG2DDoc&, CThread&)> restoreCase;
  // Laplace and Table3 source states and N-port histories reset before a sweep.
  std::function<void(CThread&)> resetFrequencySources;
};
ACRunHooks& ACHooks();

// Noise input and output of the context (through the hook); 0 without one.
int ResolveNoiseNodes(CThread& context);

// The largest value of a comma-separated number list; 0 for an empty or
// unreadable list.
double MaxOfValueList(CThread& context, const char* list);

}  // namespace orvx
