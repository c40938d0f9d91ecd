/*
 * Runs state passes over a compiled expression, redraws the random values kept in its nodes, and
 * answers lookups on its node list. Feature flags gate the passes and the random services, so an
 * expression without the matching nodes costs no walk. Interval randoms take two steps: collection
 * gathers the node pointers, with breakpoints in a transient run, and the refresh later redraws
 * those whose interval divides the time. The pointers stay usable only while the expression's
 * nodes exist.
 */
#include "expr/eval/run_services.h"

#include <cmath>

#include "core/math/guarded_math.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/expr_opcodes.h"

namespace orvx {

// Two int32, two doubles and three int32 take 36 bytes, padded to exactly 40; a further double
// would not fit.
static_assert(sizeof(AddState) <= 40, "an ADD node's running-state block holds the record");

uint64_t RandomKindFlag(int kind) {
  switch (kind) {
    case kRandomPoint:
      return kFeatureRandom;
    case kRandomRun:
      return kFeatureRandomRun;
    default:
      return kFeatureRandomInterval;
  }
}

int CRPNHeader::UpdateState(int pass, ExprPointCache* cache) {
  switch (pass) {
    case kPassBreakpoint:
      if (!(featureFlags & (kFeatureHistory | kFeatureRunningState))) return 0;
      return RunExprPass(*this, ExprPass::Breakpoint, nullptr);
    case kPassReset:
      if (!(featureFlags & kFeatureStatePasses)) return 0;
      return RunExprPass(*this, ExprPass::Reset, cache);
    case kPassHistory:
      if (!(featureFlags & kFeatureHistory)) return 0;
      return RunExprPass(*this, ExprPass::History, nullptr);
    // Commit and any pass number without a case of its own end up here.
    default:
      if (!(featureFlags & kFeatureStatePasses)) return 0;
      return RunExprPass(*this, ExprPass::Commit, cache);
  }
}

void CRPNHeader::RefreshRandoms(int kind) {
  if (!(featureFlags & RandomKindFlag(kind))) return;
  RandomContext& generator = CircuitOfContext(thread).Random();
  for (RPNNode* n = first; n; n = n->next) {
    RPNNode* second = n->next;
    if (second && second->next && (second->next->op == kOpGauss || second->next->op == kOpAgauss)) {
      // The last two operands of GAUSS or AGAUSS take a pair of deviates
      // inside the unit disk.
      if (n->op == kind) {
        double u1 = 0, u2 = 0;
        draw_polar_pair(generator, u1, u2);
        n->value = {u1, 0};
        second->value = {u2, 0};
      }
      // Stepping onto the second operand makes the loop go on at the GAUSS node; otherwise that
      // operand could be redrawn on its own and lose its deviate.
      n = second;
      continue;
    }
    if (n->op == kind) n->value = {NextRandom(generator), 0};
  }
}

namespace {

// The interval of an RNDI node: the value of its argument's node.
double IntervalOf(const RPNNode* node) { return node->prev ? node->prev->value.re : 0.0; }

void RegisterIntervalBreakpoints(double d, IntervalRandomRun& run) {
  if (!(d > 0) || !(run.end >= run.start)) return;
  const double unit = run.unit > 0 ? run.unit : 1e-15;
  for (int64_t k = 0;; ++k) {
    // The cut is only marked in truncated; breakpoints already added stay.
    if (k >= run.limit) {
      run.truncated = 1;
      return;
    }
    // Multiplying instead of adding up d keeps rounding from building up. For 0 to 1 with d = 0.4
    // the times are 0, 0.4, 0.8 and 1.2: the first one past the end is still registered.
    const double t = run.start + static_cast<double>(k) * d;
    const double units = std::trunc(t / unit + 0.5);
    // A time beyond the integer range cannot be a breakpoint.
    if (!(std::fabs(units) < 9.0e18)) return;
    if (run.breakpoints && run.breakpoints->AddBreakpoint(static_cast<int64_t>(units)) != 0) return;
    if (t > run.end) return;
  }
}

}  // namespace

void CRPNHeader::CollectIntervalRandoms(std::vector<RPNNode*>& list, IntervalRandomRun& run) {
  if (!(featureFlags & kFeatureRandomInterval)) return;
  for (RPNNode* n = first; n; n = n->next) {
    if (n->op != kOpRndi) continue;
    list.push_back(n);
    if (run.transient) RegisterIntervalBreakpoints(IntervalOf(n), run);
  }
}

int CountIntervalRandoms(const CRPNHeader& header) {
  if (!(header.featureFlags & kFeatureRandomInterval)) return 0;
  int count = 0;
  for (const RPNNode* n = header.first; n; n = n->next)
    if (n->op == kOpRndi) ++count;
  return count;
}

void RefreshIntervalRandomNodes(const std::vector<RPNNode*>& list, double time, RandomContext& generator) {
  for (RPNNode* n : list) {
    const double d = IntervalOf(n);
    if (!(d > 0)) continue;
    const double r = std::fmod(time, d);
    // Rounding can leave the remainder just under d instead of at 0: fmod(0.3, 0.1) gives
    // 0.09999999999999998, which must count as a multiple.
    if (r < 1e-14 || d - r < 1e-14) n->value = {NextRandom(generator), 0};
  }
}

RPNNode* FindAddNode(const CRPNHeader& header) {
  for (RPNNode* n = header.first; n; n = n->next)
    if (n->op == kOpAddCurves) return n;
  return nullptr;
}

bool DigitalDifferenceTolerance(const CRPNHeader& header, double& tolerance) {
  for (const RPNNode* n = header.first; n; n = n->next) {
    if (n->op != kOpDifd) continue;
    if (!n->prev) return false;
    tolerance = n->prev->value.re;
    return true;
  }
  return false;
}

void CopyRunRandoms(CRPNHeader& to, const CRPNHeader& from) {
  if (to.nodeCount != from.nodeCount) return;
  if (!(to.featureFlags & kFeatureRandomRun) || !(from.featureFlags & kFeatureRandomRun)) return;
  const RPNNode* source = from.first;
  for (RPNNode* n = to.first; n && source; n = n->next, source = source->next)
    if (n->op == kRandomRun && source->op == kRandomRun) n->value = source->value;
}

}  // namespace orvx
