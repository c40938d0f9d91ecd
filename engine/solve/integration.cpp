// Integration of charge and flux states: the coefficients of the chosen
// method, the currents of the states, the next step from the local
// truncation error, and the histories moved back when a point is accepted.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/math/guarded_math.h"
#include "engine/devices/device.h"
#include "engine/solve/solve_types.h"
#include "engine/solve/solver_state.h"
#include "engine/solve/state_integration.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr double kBdfFactors[6] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};
constexpr double kTrapezoidalFactors[2] = {0.5, 0.08333333333};

// Families whose states limit the step, in the order they are visited.
constexpr int kTruncationFamilies[] = {2, 3,  23, 37, 8,  17, 18, 19, 20, 21, 22, 65,
                                       9, 10, 11, 12, 13, 14, 15, 16, 4,  5,  1};
constexpr int kMosHistoryFamilies[] = {17, 18, 19, 20, 21, 22, 65};

}  // namespace

void CSolverState::ComputeIntegrationCoefficients() {
  const int method = Options().integrationMethod;
  const int order = integrationOrder;
  if (method < 0) return;
  if (method == kMethodTrapezoidal) {
    if (order == 1) {
      ag[0] = 1 / dt;
      ag[1] = -1 / dt;
    } else if (order == 2) {
      ag[0] = 2 / dt;
      ag[1] = 1;
    }
  } else {
    // Backward differentiation: the coefficients make the formula exact
    // for polynomials up to the order over the previous steps (newest
    // first, the newest being the present step).
    const int k = std::clamp(order, 1, 6);
    const int n = k + 1;
    double a[7][7] = {};
    double b[7] = {};
    for (double& v : ag) v = 0;
    ag[1] = -1 / dt;
    for (int i = 0; i < n; ++i) a[0][i] = 1;
    double span = 0;
    for (int i = 1; i < n; ++i) {
      span += stepSizes[i - 1];
      double power = 1;
      for (int j = 1; j < n; ++j) {
        power *= span / dt;
        a[j][i] = power;
      }
    }
    b[1] = -1 / dt;
    // LU without pivoting (row 0 is all ones, column 0 below it zero).
    for (int p = 0; p < n; ++p)
      for (int r = p + 1; r < n; ++r) {
        const double f = a[r][p] / a[p][p];
        if (f == 0) continue;
        for (int c = p; c < n; ++c) a[r][c] -= f * a[p][c];
        b[r] -= f * b[p];
      }
    for (int r = n - 1; r >= 0; --r) {
      double sum = b[r];
      for (int c = r + 1; c < n; ++c) sum -= a[r][c] * ag[c];
      ag[r] = sum / a[r][r];
    }
  }
  ag0 = ag[0];
  ag1 = ag[1];
}

void CSolverState::IntegrateState(int k) {
  const std::size_t s = 4 * static_cast<std::size_t>(k);
  IntegrateStateSlots(Options().integrationMethod, integrationOrder, ag, &state[s], &stateDerivative[s]);
}

void CSolverState::IntegrateStateInit(int k) {
  const std::size_t s = 4 * static_cast<std::size_t>(k);
  if (initMode == kInitTransientStart) state[s + 1] = state[s];
  IntegrateState(k);
  if (initMode == kInitTransientStart)
    stateDerivative[s + 1] = stateDerivative[s + 2] = stateDerivative[s + 3] = stateDerivative[s];
}

CSolverState::TruncationTerms CSolverState::TruncationTermsNow(double trtol) const {
  TruncationTerms terms;
  // Divided differences over the order + 2 newest points; the four history
  // slots bound the order they can serve. The spans of each pass are the
  // same for every state.
  const int order = std::clamp(integrationOrder, 1, 2);
  double span[4] = {};
  for (int j = 0; j <= order; ++j) span[j] = stepSizes[j];
  for (int pass = 0, j = order; pass <= order; ++pass, --j) {
    for (int m = 0; m <= j; ++m) terms.span[pass][m] = span[m];
    for (int m = 0; m < j; ++m) span[m] = span[m + 1] + stepSizes[m];
  }
  terms.order = order;
  terms.fullOrder = std::clamp(integrationOrder, 1, 6);
  terms.factor = Options().integrationMethod == kMethodTrapezoidal
                     ? kTrapezoidalFactors[std::min(terms.fullOrder, 2) - 1]
                     : kBdfFactors[terms.fullOrder - 1];
  terms.trtol = trtol >= 0 ? trtol : Options().TRTOL;
  terms.reltol = Options().RELTOL;
  terms.abstol = Options().ABSTOL;
  terms.chgtol = Options().CHGTOL;
  terms.dt = dt;
  return terms;
}

namespace {

// The step the truncation error of one state allows (q and i its charge and
// current slots), lowering running.
[[gnu::always_inline]] inline double StateStep(const CSolverState::TruncationTerms& terms, const double* q,
                                               const double* i, double running) {
  const double reltol = terms.reltol, abstol = terms.abstol;
  const double currentTol = reltol * std::max(std::fabs(i[0]), std::fabs(i[1])) + abstol;
  const double chargeTol = reltol * std::max({std::fabs(q[0]), std::fabs(q[1]), terms.chgtol}) / terms.dt;
  const double tol = std::max(currentTol, chargeTol);

  double d0 = q[0], d1 = q[1], d2 = q[2];
  const auto& sp = terms.span;
  if (terms.order == 2) {
    const double d3 = q[3];
    d0 = (d0 - d1) / sp[0][0];
    d1 = (d1 - d2) / sp[0][1];
    d2 = (d2 - d3) / sp[0][2];
    d0 = (d0 - d1) / sp[1][0];
    d1 = (d1 - d2) / sp[1][1];
    d0 = (d0 - d1) / sp[2][0];
  } else {
    d0 = (d0 - d1) / sp[0][0];
    d1 = (d1 - d2) / sp[0][1];
    d0 = (d0 - d1) / sp[1][0];
  }
  double h = terms.trtol * tol / std::max(abstol, terms.factor * std::fabs(d0));
  if (terms.fullOrder == 2)
    h = std::sqrt(h);
  else if (terms.fullOrder > 2)
    h = limited_exp(std::log(h) / terms.fullOrder);
  return std::min(running, h * h);
}

#if defined(__SSE2__)
// std::max(a, b) and std::fabs lane by lane (max_pd gives its second operand
// unless the first is the larger: so NaNs and signed zeros come out as
// std::max gives them).
inline __m128d MaxOf(__m128d a, __m128d b) { return _mm_max_pd(b, a); }
inline __m128d AbsOf(__m128d x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }

// StateStep of two states at once (a in the low lane, b in the high), then
// running lowered by a's step and then by b's. Each lane takes the scalar
// form's operations in its order, and the divisions and the square root are
// rounded lane by lane as their scalar forms are, so the steps are the
// scalar ones to the bit: only the divider works on two states at a time,
// and it is what the truncation pass waits on.
[[gnu::always_inline]] inline double StatePairStep(const CSolverState::TruncationTerms& terms,
                                                   const double* qa, const double* ia, const double* qb,
                                                   const double* ib, double running) {
  const __m128d reltol = _mm_set1_pd(terms.reltol), abstol = _mm_set1_pd(terms.abstol);
  const __m128d qa01 = _mm_loadu_pd(qa), qb01 = _mm_loadu_pd(qb);
  const __m128d qa23 = _mm_loadu_pd(qa + 2), qb23 = _mm_loadu_pd(qb + 2);
  const __m128d ia01 = _mm_loadu_pd(ia), ib01 = _mm_loadu_pd(ib);
  const __m128d q0 = _mm_unpacklo_pd(qa01, qb01), q1 = _mm_unpackhi_pd(qa01, qb01);
  const __m128d q2 = _mm_unpacklo_pd(qa23, qb23), q3 = _mm_unpackhi_pd(qa23, qb23);
  const __m128d i0 = _mm_unpacklo_pd(ia01, ib01), i1 = _mm_unpackhi_pd(ia01, ib01);

  const __m128d currentTol = _mm_add_pd(_mm_mul_pd(reltol, MaxOf(AbsOf(i0), AbsOf(i1))), abstol);
  const __m128d charge = MaxOf(MaxOf(AbsOf(q0), AbsOf(q1)), _mm_set1_pd(terms.chgtol));
  const __m128d chargeTol = _mm_div_pd(_mm_mul_pd(reltol, charge), _mm_set1_pd(terms.dt));
  const __m128d tol = MaxOf(currentTol, chargeTol);

  const auto& sp = terms.span;
  auto difference = [](__m128d x, __m128d y, double span) {
    return _mm_div_pd(_mm_sub_pd(x, y), _mm_set1_pd(span));
  };
  __m128d d0 = q0, d1 = q1, d2 = q2;
  if (terms.order == 2) {
    d0 = difference(d0, d1, sp[0][0]);
    d1 = difference(d1, d2, sp[0][1]);
    d2 = difference(d2, q3, sp[0][2]);
    d0 = difference(d0, d1, sp[1][0]);
    d1 = difference(d1, d2, sp[1][1]);
    d0 = difference(d0, d1, sp[2][0]);
  } else {
    d0 = difference(d0, d1, sp[0][0]);
    d1 = difference(d1, d2, sp[0][1]);
    d0 = difference(d0, d1, sp[1][0]);
  }
  const __m128d bound = MaxOf(abstol, _mm_mul_pd(_mm_set1_pd(terms.factor), AbsOf(d0)));
  __m128d h = _mm_div_pd(_mm_mul_pd(_mm_set1_pd(terms.trtol), tol), bound);
  double lanes[2];
  if (terms.fullOrder == 2) {
    h = _mm_sqrt_pd(h);
  } else if (terms.fullOrder > 2) {
    _mm_storeu_pd(lanes, h);
    for (double& lane : lanes) lane = limited_exp(std::log(lane) / terms.fullOrder);
    h = _mm_loadu_pd(lanes);
  }
  _mm_storeu_pd(lanes, _mm_mul_pd(h, h));
  return std::min(std::min(running, lanes[0]), lanes[1]);
}
#else
inline double StatePairStep(const CSolverState::TruncationTerms& terms, const double* qa, const double* ia,
                            const double* qb, const double* ib, double running) {
  return StateStep(terms, qb, ib, StateStep(terms, qa, ia, running));
}
#endif

}  // namespace

double CSolverState::TruncationStep(const TruncationTerms& terms, int k, double running) const {
  const std::size_t s = 4 * static_cast<std::size_t>(k);
  return StateStep(terms, &state[s], &stateDerivative[s], running);
}

double CSolverState::LeadingStatesStep(const CDeviceHeader& header, int count, double running) const {
  const TruncationTerms terms = TruncationTermsNow();
  const std::size_t slots = std::min(state.size(), stateDerivative.size());
  // The states are taken in pairs in their order; the last of an odd count
  // alone.
  bool waiting = false;
  std::size_t waitingSlot = 0;
  for (const CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    if (d->firstState < 0) continue;
    for (int k = 0; k < count; ++k) {
      const std::size_t s = 4 * static_cast<std::size_t>((d->firstState + 4 * k) / 4);
      if (static_cast<std::size_t>(d->firstState + 4 * k) + 3 >= slots) continue;
      if (!waiting) {
        waiting = true;
        waitingSlot = s;
        continue;
      }
      running = StatePairStep(terms, &state[waitingSlot], &stateDerivative[waitingSlot], &state[s],
                              &stateDerivative[s], running);
      waiting = false;
    }
  }
  if (waiting) running = StateStep(terms, &state[waitingSlot], &stateDerivative[waitingSlot], running);
  return running;
}

double CSolverState::TruncationStep(int k, double running, double trtol) {
  return TruncationStep(TruncationTermsNow(trtol), k, running);
}

double CSolverState::TruncationTimeStep(int limitToTwiceStep) {
  const std::uint64_t start = sys::CoarseTickMilliseconds();
  double running = 1e20;
  for (int family : kTruncationFamilies) {
    auto hook = SolveHooks().familyTruncation[family];
    if (hook && load_->families[family].count != 0) running = hook(*load_, load_->families[family], running);
  }
  double step = std::min(std::sqrt(running), TMAX);
  if (limitToTwiceStep) step = std::min(step, 2 * dt);
  truncationTime += static_cast<double>(sys::CoarseTickMilliseconds() - start);
  return step;
}

void CSolverState::ShiftStateHistory() {
  // Each state's four slots move one back (the newest stays): the whole run
  // of complete states moves one place in one copy, and the newest slot of
  // each state but the first, which took its neighbour's oldest, is given
  // back from where the copy put it.
  for (std::vector<double>* v : {&state, &stateDerivative}) {
    const std::size_t n = v->size() / 4 * 4;
    if (n == 0) continue;
    double* slot = v->data();
    std::memmove(slot + 1, slot, (n - 1) * sizeof(double));
    for (std::size_t s = 4; s < n; s += 4) slot[s] = slot[s + 1];
  }
}

void CSolverState::SpreadStateHistory() {
  for (std::vector<double>* v : {&state, &stateDerivative})
    for (std::size_t s = 0; s + 3 < v->size(); s += 4) (*v)[s + 2] = (*v)[s + 3] = (*v)[s + 1];
}

void CSolverState::ClearStateHistory() {
  std::fill(state.begin(), state.end(), 0.0);
  std::fill(stateDerivative.begin(), stateDerivative.end(), 0.0);
}

void CSolverState::ResizeStates(int count) {
  stateCount = count;
  state.assign(4 * static_cast<std::size_t>(count), 0.0);
  stateDerivative.assign(4 * static_cast<std::size_t>(count), 0.0);
}

void CSolverState::SetAcceptedSolution() {
  acceptedSolution[0] = solution;
  previousSolution = solution;
  previousDigitalStates = digitalStates;
}

void CSolverState::PushAcceptedSolution() {
  std::swap(acceptedSolution[0], acceptedSolution[1]);
  SetAcceptedSolution();
}

void CSolverState::ShiftMosHistory() {
  for (int family : kMosHistoryFamilies)
    if (auto hook = SolveHooks().familyHistoryShift[family]; hook && load_->families[family].count != 0)
      hook(*load_, load_->families[family]);
}

void CSolverState::ShiftBSIM4History() {
  if (auto hook = SolveHooks().familyHistoryShift[kFamBsim4]; hook && load_->families[kFamBsim4].count != 0)
    hook(*load_, load_->families[kFamBsim4]);
}

void CSolverState::ShiftGaAsFetHistory() {
  if (auto hook = SolveHooks().familyHistoryShift[kFamGaAsFet];
      hook && load_->families[kFamGaAsFet].count != 0)
    hook(*load_, load_->families[kFamGaAsFet]);
}

}  // namespace orvx
