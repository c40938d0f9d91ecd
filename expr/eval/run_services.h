// What the run-time services need of single compiled expressions: the state
// passes gated by the feature flags, the drawing of random values into the
// nodes that hold them, the collection of interval randoms with their
// breakpoints, and the records ADD and the difference checks read. The walks
// over contexts, devices and curves that use them are the engine's.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/random.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"

namespace orvx {

// Feature flags of a compiled expression that gate the run-time services.
inline constexpr uint64_t kFeatureWholeWaveform = 0x80000;       // FFT and its relatives
inline constexpr uint64_t kFeatureRunningState = 0x200000;       // SUM, AVG, RMS, DEL, SD, DD ...
inline constexpr uint64_t kFeatureDifference = 0x8000000;        // DIFA, DIFD
inline constexpr uint64_t kFeatureRandomInterval = 0x400000000;  // RNDI, RNDC
inline constexpr uint64_t kFeatureRandom = 0x800000000;          // RND
inline constexpr uint64_t kFeatureWholeWaveform2 = 0x4000000000;
inline constexpr uint64_t kFeatureMinMax = 0x8000000000;         // MINR, MAXR
inline constexpr uint64_t kFeatureHistory = 0x10000000000;       // DELAY
inline constexpr uint64_t kFeatureTimeFunction = 0x80000000000;  // the probe's time functions
inline constexpr uint64_t kFeatureRandomRun = 0x200000000000;    // RNDR
inline constexpr uint64_t kFeatureAddCurves = 0x20000000000000;
inline constexpr uint64_t kFeatureStatePasses =
    kFeatureWholeWaveform | kFeatureRunningState | kFeatureWholeWaveform2;

// Random kinds (the ops of the nodes that hold the values).
inline constexpr int kRandomPoint = 99;  // RND
inline constexpr int kRandomRun = 179;   // RNDR
inline constexpr int kRandomCase = 180;  // RNDC

// The state passes by number.
inline constexpr int kPassBreakpoint = 1;
inline constexpr int kPassReset = 2;
inline constexpr int kPassCommit = 3;
inline constexpr int kPassHistory = 4;

// The feature flag that marks an expression holding nodes of the random
// kind: RND, RNDR, and RNDI/RNDC for every other kind.
uint64_t RandomKindFlag(int kind);

// Running state of an ADD node; the services fill it while they drive the
// curve, the evaluator reads it (yielding 0 while it is not active).
struct AddState {
  int32_t curve1;
  int32_t curve2;
  double x1;
  double x2;
  int32_t cursor1;
  int32_t cursor2;
  int32_t active;
};

// The first ADD node of an expression; null when there is none.
RPNNode* FindAddNode(const CRPNHeader& header);

// The tolerance of a digital difference check: the value of the node just
// before the first DIFD node. False when the expression has none.
bool DigitalDifferenceTolerance(const CRPNHeader& header, double& tolerance);

// Copies the RNDR values of one expression into another compiled from the
// same text (equal node counts, both with the RNDR flag); nodes are paired
// in list order and only pairs that are RNDR in both are copied.
void CopyRunRandoms(CRPNHeader& to, const CRPNHeader& from);

// What the collection of interval randoms needs of the run.
struct IntervalRandomRun {
  bool transient = false;                   // breakpoints are registered only in a transient run
  double start = 0;                         // t0
  double end = 0;                           // TMAX, the run's end time
  double unit = 1e-15;                      // seconds per breakpoint time unit
  IExprBreakpoints* breakpoints = nullptr;  // null: breakpoints are dropped
  // Breakpoints asked for one RNDI node at most: an interval tiny against
  // the run would otherwise ask for an unbounded number of them.
  int64_t limit = 1000000;
  int truncated = 0;  // set when a node's breakpoints were cut at the limit
};

// Number of RNDI nodes of an expression that carries the interval flag.
int CountIntervalRandoms(const CRPNHeader& header);

// Draws new values from the generator into every node of the interval
// random list whose interval the time is a multiple of (within 1e-14).
void RefreshIntervalRandomNodes(const std::vector<RPNNode*>& list, double time, RandomContext& generator);

}  // namespace orvx
