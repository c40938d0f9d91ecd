/*
 * Couples pairs of inductor windings through a coupling factor K. SetupMutuals reserves two
 * off-diagonal elements per pair and marks the record. LoadTheMutuals then fills them in the order
 * they were reserved. UpdateLinearMutuals takes a different path: it adds each linear winding's
 * partner flux straight to its state, so MutualFluxTerm returns zero for such windings and the
 * flux is not counted twice. Both loads get K from EvaluateCoupling, which also enforces its
 * range.
 */
#include <cmath>
#include <cstddef>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "devices/common/family_load.h"
#include "devices/inductor/inductor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

CInductorRecord* First(const CMutualInductorRecord& m) { return static_cast<CInductorRecord*>(m.primary); }
CInductorRecord* Second(const CMutualInductorRecord& m) { return static_cast<CInductorRecord*>(m.secondary); }

bool CouplingsLeftOut(const LoadContext& t) { return t.analysisMode == kModeDc || t.pseudoTransient; }

// An inductance with its magnitude raised to at least 1e-30, sign kept.
double Floored(double L) {
  // Keeps the ratios L1/L2 and L2/L1 finite: an inductance of 0 becomes 1e-30, and -1e-40 becomes
  // -1e-30.
  if (std::fabs(L) >= 1e-30) return L;
  return L < 0 ? -1e-30 : 1e-30;
}

int UpdateLinearMutual(LoadContext& t, CDevice* d) {
  auto& m = *static_cast<CMutualInductorRecord*>(d);
  CInductorRecord *w1 = First(m), *w2 = Second(m);
  // A core on either winding leaves the whole pair out of the linear update.
  if (!w1 || !w2 || w1->core || w2->core) return 0;
  const double L1 = Floored(w1->effectiveValue), L2 = Floored(w2->effectiveValue);
  double K = 0;
  if (const int code = EvaluateCoupling(t, m, &K)) return code;
  // Magnitudes under the roots: windings of opposite sign give no NaN.
  const std::size_t h1 = static_cast<std::size_t>(w1->firstState),
                    h2 = static_cast<std::size_t>(w2->firstState);
  // With flux = L*i this equals K*sqrt(L1*L2)*i2. For L1 = 4, L2 = 1, K = 0.5 and i2 = 3, the flux
  // of 3 gives 2*0.5*3 = 3. The sums go to the states and read the flux fields, so the second line
  // does not see the first one's result. A negative first state turns into a huge index and fails
  // the bound.
  if (h1 < t.state.size()) t.state[h1] += std::sqrt(std::fabs(L1 / L2)) * K * w2->flux;
  if (h2 < t.state.size()) t.state[h2] += std::sqrt(std::fabs(L2 / L1)) * K * w1->flux;
  return 0;
}

int LoadMutual(LoadContext& t, CDevice* d) {
  auto& m = *static_cast<CMutualInductorRecord*>(d);
  if (!m.reserved) return 0;
  CInductorRecord *w1 = First(m), *w2 = Second(m);
  // Stamp takes no position, so a reserved device must make exactly two calls here too, or later
  // devices would write into the wrong elements.
  if (!w1 || !w2 || CouplingsLeftOut(t)) {
    // Reserved while the couplings were in: the handles are used all the same.
    t.Stamp(0);
    t.Stamp(0);
    return 0;
  }
  double K = 0;
  if (const int code = EvaluateCoupling(t, m, &K)) return code;
  const double x = std::sqrt(std::fabs(w2->effectiveValue * w1->effectiveValue)) * K * t.ag[0];
  // The terms cross over: t2 comes from the second winding and goes to the first one's row, t1 the
  // other way round.
  const double t2 = MutualFluxTerm(t, *w2, x), t1 = MutualFluxTerm(t, *w1, x);
  t.Stamp(-x);
  t.Stamp(-x);
  // The coupled flux part of the branch rows, for the steady-state search.
  if (t.collectAuxMatrix && w1->branch > 0 && w2->branch > 0 && SolveHooks().addAuxiliaryElement) {
    t.services.AddAuxiliaryElement(w1->branch, w2->branch, -x);
    t.services.AddAuxiliaryElement(w2->branch, w1->branch, -x);
  }
  t.rhs[static_cast<std::size_t>(w1->branch)] -= t2;
  t.rhs[static_cast<std::size_t>(w2->branch)] -= t1;
  return 0;
}

}  // namespace

int EvaluateCoupling(LoadContext& t, CMutualInductorRecord& m, double* K) {
  double k = m.couplingValue;
  if (!m.constant) {
    const RecordExpression& e = m.couplingExpression ? *m.couplingExpression : m.ownExpression;
    if (!e.compiled) {
      if (m.core) k = static_cast<CCoreRecord*>(m.core)->storedCoupling;
    } else {
      if (const int code = EvaluateRecordExpression(t, &m, e, &k)) return code;
      m.couplingValue = k;
    }
  }
  // A NaN fails both comparisons, so it is reported like a value out of range, and *K stays
  // unwritten.
  if (k >= -1 && k <= 1) {
    // At exactly 1 or -1 the pair's determinant L1*L2 - M*M would be zero, so K stops just short
    // of it.
    if (k == 1) k = 0.999999999999999;
    if (k == -1) k = -0.999999999999999;
    *K = k;
    return 0;
  }
  ReportMessage(t.owner, 0, "PNE", Services::ReportHost().MainWindow(), m.part, kMsgCouplingRange, k);
  return kErrAlreadyReported;
}

double MutualFluxTerm(const LoadContext& t, const CInductorRecord& w, double x) {
  // A plain linear winding already holds its partner's flux in its state.
  if (w.linear && !w.core && !w.fluxExpression.compiled) return 0;
  if (t.pseudoTransient || (t.useInitialConditions && t.initMode == kInitTransientStart))
    return x * w.instance.Get(PassiveInstance::kInitial);
  const std::size_t b = static_cast<std::size_t>(w.branch);
  return w.branch > 0 && b < t.solution.size() ? x * t.solution[b] : 0;
}

int SetupMutuals(LoadContext& t) {
  for (CDevice* d = t.families[kFamMutualInductor].First(); d; d = CDeviceHeader::Next(d)) {
    auto& m = *static_cast<CMutualInductorRecord*>(d);
    // Cleared before the tests, so a mark from an earlier set-up cannot outlive a pair that is now
    // left out.
    m.reserved = 0;
    CInductorRecord *w1 = First(m), *w2 = Second(m);
    if (CouplingsLeftOut(t) || !w1 || !w2) continue;
    if (const int code = t.AllocMatrixElement(w1->branch, w2->branch)) return code;
    if (const int code = t.AllocMatrixElement(w2->branch, w1->branch)) return code;
    m.reserved = 1;
  }
  return 0;
}

int UpdateLinearMutuals(LoadContext& t) {
  return GuardedFamilyLoad(t.families[kFamMutualInductor], "CMutualInductorHeader::UpdateLinearMutuals",
                           UpdateLinearMutual);
}

int LoadTheMutuals(LoadContext& t) {
  return GuardedFamilyLoad(t.families[kFamMutualInductor], "CMutualInductorHeader::LoadTheMutuals",
                           LoadMutual);
}

}  // namespace orvx
