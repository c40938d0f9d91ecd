/*
 * Loads capacitors into the circuit equations for one solver pass. CapacitorLoad hands
 * LoadCapacitor to the guarded family load; it refreshes the part's value, applies the model and
 * temperature factors, turns the charge into a conductance and a current source, and stamps them.
 * Charge is kept in t.state and current in t.stateDerivative, from the record's firstState on.
 * CapacitorSetup must have allocated the matrix elements, and CapacitorUpdateTemperature must have
 * set tempFactor and linear, before this load uses them.
 */
#include <algorithm>
#include <cmath>

#include "devices/capacitor/capacitor.h"
#include "devices/common/family_load.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Gives 0 when there is no model or its table is too short, so a missing voltage coefficient adds
// nothing to the capacitance.
double ModelSlot(const CCapacitorRecord& c, int slot) {
  return c.model && c.model->ModelValues.size() > static_cast<std::size_t>(slot)
             ? c.model->ModelValues[static_cast<std::size_t>(slot)]
             : 0;
}

// Current, stored and dissipated power of a capacitor with its parasitics.
void AccountCapacitor(LoadContext& t, CCapacitorRecord& c, double V, double present) {
  double stored = V * present, dissipated = 0;
  double current = present;
  if (c.seriesInductor) {
    auto* ls = static_cast<CInductorRecord*>(c.seriesInductor);
    const double il = t.solution[static_cast<std::size_t>(ls->branch)];
    stored += il * VoltageAcross(t, ls->node1, ls->node2);
    current = il;
  }
  if (c.parallelRes) {
    auto* rp = static_cast<CResistorRecord*>(c.parallelRes);
    const double v = VoltageAcross(t, rp->node1, rp->node2);
    const double i = v / rp->effectiveValue;
    dissipated = i * v;
    if (!c.seriesInductor) current = i;
  }
  if (c.seriesRes) {
    auto* rs = static_cast<CResistorRecord*>(c.seriesRes);
    const double v = VoltageAcross(t, rs->node1, rs->node2);
    const double i = v / rs->effectiveValue;
    dissipated += i * v;
    if (!c.seriesInductor && !c.parallelRes) current += i;
  }
  c.current = current;
  c.reactivePower = stored;
  c.powerDissipated = dissipated;
  t.powerTotals[kTotalStored] += stored;
  t.powerTotals[kTotalDissipated] += dissipated;
}

int LoadCapacitor(LoadContext& t, CDevice* d) {
  auto* c = static_cast<CCapacitorRecord*>(d);
  const std::size_t h = static_cast<std::size_t>(c->firstState);
  double chargeValue = 0;
  if (const int code = RefreshValue(t, c, *c, [](const LoadContext&, double& v) { ClampTinyValue(v); }))
    return code;
  if (!c->hold)
    if (const int code = EvaluateRecordExpression(t, c, c->chargeExpression.Get(), &chargeValue)) return code;
  const double multiplier = c->model ? ModelSlot(*c, kCapC) : 1;
  const double C0 = multiplier * c->baseValue * c->tempFactor;
  double C = C0;
  c->effectiveValue = C;

  const double V = UseSolutionVoltage(t) ? VoltageAcross(t, c->node1, c->node2)
                                         : c->instance.Get(PassiveInstance::kInitial);
  const double vc1 = ModelSlot(*c, kCapVc1), vc2 = ModelSlot(*c, kCapVc2);
  if (!c->linear) {
    C *= 1 + vc1 * V + vc2 * V * V;
    c->effectiveValue = C;
  }

  double g = 0;
  // CapacitorSetup allocates matrix elements under this same condition; the two must agree, or the
  // Stamp calls below would not match what was allocated.
  const bool stamps = !c->Carried() || c->timeOnly;
  const bool haveStates = h + 3 < t.state.size() && h + 3 < t.stateDerivative.size();
  if (t.analysisMode != kModeDc && haveStates) {
    double& q0 = t.state[h];
    double& i0 = t.stateDerivative[h];
    if (c->Carried() && c->companion && !c->timeOnly) {
      // The companion source carries the current; the capacitor keeps its
      // charge and current for probes and the state file.
      if (CDeviceOutputs* out = OutputsOf(c->companion)) i0 = out->current;
      q0 = c->chargeExpression.Compiled() ? chargeValue : C * V;
    } else {
      if (t.initMode == kInitPredict) {
        q0 = t.state[h + 1];
      } else if (c->linear) {
        if (t.initMode == kInitTransientStart) {
          // The charge of the initial condition, else of the operating
          // point just solved (the DC loads kept the capacitor open and
          // stored none).
          q0 = t.useInitialConditions ? c->instance.Get(PassiveInstance::kInitial) * C : C * V;
          t.state[h + 1] = q0;
        } else {
          q0 = c->chargeExpression.Compiled() ? chargeValue : C * V;
        }
      } else {
        const double v = t.initMode == kInitTransientStart && t.useInitialConditions
                             ? c->instance.Get(PassiveInstance::kInitial)
                             : V;
        // The charge is the integral of C0 * (1 + vc1 * v + vc2 * v * v) from 0 to v, not C * v.
        // With C0 = 1e-6, vc1 = 0.1, vc2 = 0 and v = 2 it is 2.2e-6, whereas the capacitance at
        // that voltage, 1.2e-6, times v would give 2.4e-6.
        q0 = C0 * (v + vc1 * v * v / 2 + vc2 * v * v * v / 3);
        if (t.initMode == kInitTransientStart) t.state[h + 1] = q0;
      }
      double ceq = 0;
      IntegrateCharge(t, &g, &ceq, C, static_cast<int>(h));
      // For a nonlinear part the source is the current left after the conductance's share at V: i0
      // = 2 mA, g = 1 mS and V = 0.5 V give 1.5 mA, so g * V + ceq yields i0 again.
      if (!c->linear) ceq = i0 - g * V;
      ceq = std::clamp(ceq, -1e50, 1e50);
      // Gives the auxiliary matrix a capacitive term when integration left g at 0: C = 1e-9 and dt
      // = 1e-6 make it 1e-3. With dt at 0, g stays 0 and StampAuxMatrix is skipped.
      if (t.collectAuxMatrix && g == 0 && t.dt != 0) g = C / t.dt;
      if (t.initMode == kInitTransientStart) t.stateDerivative[h + 1] = i0;
      t.rhs[static_cast<std::size_t>(c->node1)] -= ceq;
      t.rhs[static_cast<std::size_t>(c->node2)] += ceq;
    }
  }
  if (stamps) {
    // In DC g is still 0, yet the four calls are made all the same, so the number of stamps does
    // not depend on the analysis mode.
    t.Stamp(-g);
    t.Stamp(-g);
    t.Stamp(g);
    t.Stamp(g);
  }
  // The steady-state search carries its sensitivities through this step
  // with the capacitive part of the matrix.
  if (t.collectAuxMatrix && stamps && g != 0) StampAuxMatrix(t, g, c->node1, c->node2);
  if (c->accounted && (c->valueMark || c->variableMark))
    AccountCapacitor(t, *c, V, haveStates ? t.stateDerivative[h] : 0);
  return 0;
}

}  // namespace

int CapacitorLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CCapacitorHeader::LoadDevices", LoadCapacitor);
}

}  // namespace orvx
