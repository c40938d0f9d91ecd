// Load of the inductors: the inductance at the present current (IND model,
// flux expression, cores), the branch rows with the flux integration, the
// companion sources, and the couplings' load after the windings'.
#include <cmath>
#include <cstddef>

#include "devices/common/device_constants.h"
#include "devices/common/family_load.h"
#include "devices/common/temperature_functions.h"
#include "devices/inductor/inductor.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

CInductorRecord* AsInductor(CDevice* d) { return static_cast<CInductorRecord*>(d); }

// A missing model or a row too short for the slot reads as 0, which for IL1 and IL2 means no
// current dependence.
double ModelSlot(const CInductorRecord& l, int slot) {
  return l.model && l.model->ModelValues.size() > static_cast<std::size_t>(slot)
             ? l.model->ModelValues[static_cast<std::size_t>(slot)]
             : 0;
}

// Initial conditions apply: the pseudo-transient phase, or the first
// transient step of a run that uses them.
bool ApplyInitialConditions(const LoadContext& t) {
  return t.pseudoTransient || (t.useInitialConditions && t.initMode == kInitTransientStart);
}

// An inductor owns a block of four consecutive state slots, so the last one, h + 3, must fit in
// both arrays; a negative h means no block.
bool HasState(const LoadContext& t, int h) {
  return h >= 0 && static_cast<std::size_t>(h) + 3 < t.state.size() &&
         static_cast<std::size_t>(h) + 3 < t.stateDerivative.size();
}

double BranchCurrent(const LoadContext& t, const CInductorRecord& l) {
  const std::size_t b = static_cast<std::size_t>(l.branch);
  return l.branch > 0 && b < t.solution.size() ? t.solution[b] : 0;
}

// Leaves the inductance in effectiveValue and the flux in both the record and the first state
// slot, where LoadInductor picks them up. A winding on a core keeps the effectiveValue it already
// has.
int UpdateInductance(LoadContext& t, CInductorRecord* l) {
  const double I = BranchCurrent(t, *l);
  const int h = l->firstState;
  const double il1 = ModelSlot(*l, kIndIl1), il2 = ModelSlot(*l, kIndIl2);
  // Without a model the factor has to be 1, since ModelSlot's 0 would wipe out the inductance.
  const double multiplier = l->model ? ModelSlot(*l, kIndL) : 1;
  double fluxValue = 0;
  double L = l->effectiveValue;
  if (!l->core) {
    if (const int code = RefreshValue(t, l, *l, [](const LoadContext&, double& v) { ClampTinyValue(v); }))
      return code;
    if (const int code = EvaluateRecordExpression(t, l, l->fluxExpression, &fluxValue)) return code;
    L = l->baseValue * multiplier * l->tempFactor;
    // This is the derivative of the flux polynomial below with respect to I. With a base of 1e-3,
    // IL1 = 0.1, IL2 = 0 and I = 2, L is 1.2e-3 while the flux is 2.2e-3, so the two must be
    // changed together.
    if (!l->linear) L *= 1 + il1 * I + il2 * I * I;
    l->effectiveValue = L;
  }
  bool write = true;
  double flux = l->flux;
  // The first matching case wins. A flux expression is reached because the temperature update
  // marks such inductors linear, and an initial condition overrides it while initial conditions
  // apply.
  if (!l->linear)
    flux = l->baseValue * multiplier * l->tempFactor * (I + il1 * I * I / 2 + il2 * I * I * I / 3);
  else if (ApplyInitialConditions(t) && l->instance.initialGiven)
    flux = l->instance.Get(PassiveInstance::kInitial) * L;
  else if (l->core)
    write = false;  // the core gives the flux
  else if (l->fluxExpression.compiled)
    flux = fluxValue;
  else
    flux = I * L;
  if (write) {
    l->flux = flux;
    if (HasState(t, h)) t.state[static_cast<std::size_t>(h)] = flux;
  }
  if (l->expression.compiled && !l->core && t.TestAndStoreValue(L, l->lastValue))
    t.RecordDeviceFailure(l, kFailInductance, L);
  if (l->fluxExpression.compiled && t.TestAndStoreValue(flux, l->fluxMemory))
    t.RecordDeviceFailure(l, kFailFlux, flux);
  return 0;
}

// Current, stored and dissipated power of an inductor with its RS and CP.
void AccountInductor(LoadContext& t, CInductorRecord& l, double I) {
  double stored = VoltageAcross(t, l.node1, l.node2) * I, dissipated = 0, current = I;
  if (auto* rs = static_cast<CResistorRecord*>(l.seriesRes)) {
    // A series resistance of 0 carries no loss (and divides by nothing).
    const double v = VoltageAcross(t, rs->node1, rs->node2);
    if (rs->effectiveValue != 0) {
      const double u = v / rs->effectiveValue;
      dissipated = u * v;
      current = u;
    }
  }
  if (auto* cp = static_cast<CCapacitorRecord*>(l.parallelCap)) {
    const std::size_t hc = static_cast<std::size_t>(cp->firstState);
    const double ic = hc < t.stateDerivative.size() ? t.stateDerivative[hc] : 0;
    stored += ic * VoltageAcross(t, cp->node1, cp->node2);
    // The test needs the previous pass's current, so the memory is overwritten only afterwards.
    t.TestCurrentConvergence(ic, l.capacitorCurrentMemory);
    l.capacitorCurrentMemory = ic;
    if (!l.seriesRes) current += ic;
  }
  l.current = current;
  // The current above is kept even then; only the power fields and the totals are left alone.
  if (l.powerInternal) return;
  l.reactivePower = stored;
  l.powerDissipated = dissipated;
  t.powerTotals[kTotalStored] += stored;
  t.powerTotals[kTotalDissipated] += dissipated;
}

int LoadInductor(LoadContext& t, CDevice* d) {
  CInductorRecord* l = AsInductor(d);
  const double I = BranchCurrent(t, *l);
  // The handles set-up reserved are always used, so that a change of the
  // run flags between set-up and load cannot shift later stamps.
  if (l->reserved) {
    // Both stay 0 in DC, so the branch row reduces to V(a) - V(b) = 0, a short circuit.
    double req = 0, veq = 0;
    const int h = l->firstState;
    const std::size_t s = static_cast<std::size_t>(h);
    if (t.analysisMode != kModeDc && !HeldByInitialCondition(t, *l) && HasState(t, h)) {
      // Prediction starts from the flux of the last accepted point. The first transient step
      // instead copies the present flux into the history, so that the integration sees no flux
      // change from before the start.
      if (t.initMode == kInitPredict)
        t.state[s] = t.state[s + 1];
      else if (t.initMode == kInitTransientStart)
        t.state[s + 1] = t.state[s];
      const double L = l->effectiveValue;
      if (l->fluxExpression.compiled) {
        IntegrateChargeConductance(t, &req, L, h);
        veq = t.stateDerivative[s] - req * I;
      } else {
        double history = 0;
        IntegrateCharge(t, &req, &history, L, h);
        veq = !l->linear || l->core ? history - req * I + t.ag[0] * l->flux : history;
      }
      // The derivative exists only after the integration, so its history is seeded here and not
      // with the flux above.
      if (t.initMode == kInitTransientStart) t.stateDerivative[s + 1] = t.stateDerivative[s];
    }
    const bool stamp = !HeldByInitialCondition(t, *l);
    t.rhs[static_cast<std::size_t>(l->branch)] += veq;
    // Stamps consume the reserved handles in sequence, so these five must follow SetupInductors'
    // order: (br,br), (a,br), (br,a), (br,b), (b,br). A held inductor stamps zeros to keep that
    // sequence in step.
    t.Stamp(-req);
    for (double v : {1.0, 1.0, -1.0, -1.0}) t.Stamp(stamp ? v : 0.0);
    // The flux part of the branch row, for the steady-state search.
    if (t.collectAuxMatrix && req != 0 && l->branch > 0 && SolveHooks().addAuxiliaryElement)
      t.services.AddAuxiliaryElement(l->branch, l->branch, -req);
  }
  if (l->powerWanted && (l->valueMark || l->variableMark)) AccountInductor(t, *l, I);
  return 0;
}

}  // namespace

bool HasCompanion(const CInductorRecord& l) { return l.companion || l.linkedFunctionSource; }

bool HeldByInitialCondition(const LoadContext& t, const CInductorRecord& l) {
  return l.instance.initialGiven && (t.analysisMode == kModeDc || t.pseudoTransient);
}

CInductorRecord* FindInductor(LoadContext& context, int n) {
  if (n < 1) return nullptr;
  CDevice* d = context.families[kFamInductor].First();
  for (int i = 1; d && i < n; ++i) d = CDeviceHeader::Next(d);
  return d ? AsInductor(d) : nullptr;
}

// Passes the running step through each inductor that has state; the others leave it unchanged.
// Dividing by 4 turns the first slot into a block number, so slot 8 is block 2.
double InductorTruncation(LoadContext& context, CDeviceHeader& header, double running) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    if (HasState(context, d->firstState)) running = context.TruncationStep(d->firstState / 4, running);
  return running;
}

int UpdateInductances(LoadContext& t) {
  for (CDevice* d = t.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d))
    if (const int code = UpdateInductance(t, AsInductor(d))) return code;
  return 0;
}

int LoadTheInductors(LoadContext& t) {
  return GuardedFamilyLoad(t.families[kFamInductor], "CInductorHeader::LoadTheInductors", LoadInductor);
}

// Inductances and fluxes come first because the stamps read them, and the couplings and cores are
// updated before any winding is stamped. The first nonzero code ends the load.
int InductorLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  if (const int code = UpdateInductances(t)) return code;
  const bool mutuals = t.families[kFamMutualInductor].First() != nullptr;
  if (mutuals) {
    if (const int code = UpdateLinearMutuals(t)) return code;
    if (const int code = UpdateCoreMutuals(*header.load)) return code;
  }
  if (const int code = LoadTheInductors(t)) return code;
  // The mutuals' stamps come last because set-up reserved their elements after those of the
  // windings.
  return mutuals ? LoadTheMutuals(t) : 0;
}

}  // namespace orvx
