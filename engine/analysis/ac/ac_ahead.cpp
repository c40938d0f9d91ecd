#include "engine/analysis/ac/ac_ahead.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/sparse/sparse_matrix.h"
#include "core/sys/tick.h"
#include "engine/context/ac_sweep.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

static_assert(kACPointsAhead == SparseMatrix::kComplexLanes - 1);

inline constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID;

// Families whose AC stamps are fixed by the frequency alone when no record
// of theirs has an expression: admittances of fixed values and the sources'
// fixed AC values. Any other family with a device (a semiconductor's
// expression model, a source read from a table by frequency, a Laplace
// source with its state) keeps the sweep to one point at a time.
bool FrequencyAlone(int family) {
  switch (family) {
    case kFamResistor:
    case kFamCapacitor:
    case kFamInductor:
    case kFamMutualInductor:
    case kFamSpiceSource:
    case kFamSineSource:
    case kFamPulseSource:
      return true;
    default:
      return false;
  }
}

bool CircuitDependsOnFrequencyAlone(const CThread& context) {
  for (int family = 0; family < kFamilyCount; ++family) {
    const CFamilyHeader& h = context.families[family];
    if (!h.First()) continue;
    if (!FrequencyAlone(family) || h.expressionDevices || h.secondExpressionDevices || h.randomFunctions)
      return false;
  }
  return true;
}

bool SweepAllowsAhead(CG2DDoc& doc, const CThread& context) {
  const ACSystem& ac = context.ac;
  const ACRunState& run = context.acRun;
  const bool plainMethod =
      doc.activeMethod == kSweepLinear || doc.activeMethod == kSweepLog || doc.activeMethod == kSweepList;
  return plainMethod && !run.firstPoint && context.analysisKind == kAnalysisAC && !ac.noise &&
         !doc.thdnFlag && doc.stateMode != 2 && !doc.DynamicACMode() && ac.aheadRefused != ac.sweep &&
         context.equationCount > 0 && !ac.formulaValues && !ac.iterate && !ac.deviceValues && ac.matrix &&
         ac.matrix->LanesReady() && std::fetestexcept(kFaultFlags) == 0 &&
         CircuitDependsOnFrequencyAlone(context);
}

// A point's omega and frequency as NextFrequency sets them.
struct SweepPoint {
  double omega;
  double frequency;
};

// The points of the sweep after the present one, as far as the sweep goes
// and the sign of the frequency stays (a change of sign reorders the
// pivots): up to kACPointsAhead of them.
int PointsAhead(CG2DDoc& doc, const CThread& context, SweepPoint* points) {
  const ACRunState& run = context.acRun;
  double previous = context.ac.frequency;
  if (!(previous > 0)) return 0;
  int count = 0;
  for (int j = 1; j <= kACPointsAhead; ++j) {
    const int point = run.point + j;
    if (doc.activeMethod == kSweepList ? point >= doc.frequencyListCount
                                       : !(std::fabs(previous - doc.upper) > doc.endTolerance))
      break;
    double f = doc.FrequencyAfter(context, previous, point);
    if (!(f > 0)) break;
    const double omega = kTwoPi * f;
    if (std::fabs(f - doc.upper) <= doc.endTolerance) f = doc.upper;
    points[count++] = {omega, f};
    previous = f;
  }
  return count;
}

// Loads the point at omega and takes it into the matrix's lane.
bool LoadLane(CThread& context, int lane, const SweepPoint& at) {
  ACSystem& ac = context.ac;
  ac.omega = at.omega;
  ac.frequency = at.frequency;
  if (ACLoad(context) || ac.formulaValues || ac.iterate || ac.deviceValues) return false;
  return ac.matrix->TakeComplexLane(lane, context.rhs.data());
}

// Solves the present point and the ones of `ahead` together; false (the
// state of the present point as it was) when it cannot be done.
bool SolveTogether(CThread& context, const SweepPoint* ahead, int count) {
  ACSystem& ac = context.ac;
  const SweepPoint present{ac.omega, ac.frequency};
  bool taken = LoadLane(context, 0, present);
  for (int j = 0; taken && j < count; ++j) taken = LoadLane(context, j + 1, ahead[j]);
  ac.omega = present.omega;
  ac.frequency = present.frequency;
  if (!taken) return false;
  double* solutions[SparseMatrix::kComplexLanes] = {context.solution.data()};
  // A solve writes every unknown's pair and nothing beyond them: the
  // entries there (and ground's, which FinishPoint sets) stay as the
  // sweep's solution has them.
  const std::size_t written =
      std::min(2 * static_cast<std::size_t>(ac.matrix->size) + 2, context.solution.size());
  for (int j = 0; j < count; ++j) {
    std::vector<double>& x = ac.ahead[j].solution;
    if (x.size() != context.solution.size())
      x = context.solution;
    else
      std::copy(context.solution.begin() + static_cast<std::ptrdiff_t>(written), context.solution.end(),
                x.begin() + static_cast<std::ptrdiff_t>(written));
    solutions[j + 1] = x.data();
  }
  const std::uint64_t start = sys::CoarseTickMilliseconds();
  const int code = ac.matrix->SolveComplexLanes(count + 1, solutions);
  context.solveTime += static_cast<double>(sys::CoarseTickMilliseconds() - start);
  if (code) return false;
  for (int j = 0; j < count; ++j) {
    ACPointAhead& a = ac.ahead[j];
    a.sweep = ac.sweep;
    a.point = context.acRun.point + j + 1;
    a.omega = ahead[j].omega;
  }
  ac.aheadCount = count;
  ac.aheadNext = 0;
  return true;
}

// The point's solution as SolveACPoint leaves it.
void FinishPoint(CThread& context) {
  context.solution[0] = 0;
  if (context.solution.size() > 1) context.solution[1] = 0;  // ground, imaginary part
  context.smallSignal = context.solution;
}

}  // namespace

int SolveACPointAhead(CG2DDoc& doc, CThread& context) {
  ACSystem& ac = context.ac;
  if (ac.aheadNext < ac.aheadCount) {
    const ACPointAhead& a = ac.ahead[ac.aheadNext++];
    if (a.sweep == ac.sweep && a.point == context.acRun.point && a.omega == ac.omega &&
        a.solution.size() == context.solution.size()) {
      std::copy(a.solution.begin(), a.solution.end(), context.solution.begin());
      FinishPoint(context);
      ++ac.pointsSolvedAhead;
      return 0;
    }
    ac.aheadCount = ac.aheadNext = 0;  // the sweep went elsewhere
  }
  if (!SweepAllowsAhead(doc, context)) return SolveACPoint(context);
  SweepPoint ahead[kACPointsAhead];
  const int count = PointsAhead(doc, context, ahead);
  if (count == 0) return SolveACPoint(context);
  std::fexcept_t flags{};
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  if (SolveTogether(context, ahead, count) && std::fetestexcept(kFaultFlags) == 0) {
    FinishPoint(context);
    return 0;
  }
  // Whatever was tried is undone: the point is solved alone from its own
  // load, with the flags as they were, and the rest of this sweep too.
  ac.aheadCount = ac.aheadNext = 0;
  ac.aheadRefused = ac.sweep;
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
  return SolveACPoint(context);
}

}  // namespace orvx
