/*
 * Loads each resistor as a conductance and, for marked parts, works out current and power. The
 * resistance comes from the refreshed base value, the temperature factor and the model multiplier;
 * the result is kept in effectiveValue, which the noise routine reads. Links made at set-up bring
 * in a series inductor and a parallel capacitor.
 */
#include <cmath>

#include "devices/common/family_load.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Quantity code of a resistor whose expression value moved.
constexpr int kFailResistorValue = 26;

double InductorCurrent(const LoadContext& t, CDevice* inductor) {
  CBranchRecord* b = BranchOf(inductor);
  return b ? t.solution[static_cast<std::size_t>(b->branch)] : 0;
}

int LoadResistor(LoadContext& t, CDevice* d) {
  auto* r = static_cast<CResistorRecord*>(d);
  if (const int code = RefreshValue(t, r, *r, [](const LoadContext& c, double& v) { c.ClampToRmin(v); }))
    return code;

  // A base value of 1000 with a factor of 1.02 and a model multiplier of 2 gives 2040.
  double R = r->baseValue * r->tempFactor;
  if (r->model && !r->model->ModelValues.empty()) R *= r->model->ModelValues[kResR];
  // A resistance of 0 (a model-less part with value 0, or a temperature
  // factor that reaches 0) would load an infinite conductance: every
  // resistor is held at RMIN in magnitude.
  t.ClampToRmin(R);
  r->effectiveValue = R;

  const double g = 1 / R;
  // Stamp gets a value but no position, so the number and order of these four calls must stay as
  // they are.
  t.Stamp(-g);
  t.Stamp(-g);
  t.Stamp(g);
  t.Stamp(g);

  // Only an expression can move the value between passes, so only then is R tested against the
  // last one.
  if (r->expression.compiled) {
    if (t.TestAndStoreValue(R, r->lastValue)) t.RecordDeviceFailure(r, kFailResistorValue, R);
  } else {
    r->lastValue = R;
  }

  // Parts that LinkPassiveParasitics took out of the accounting stop here, after their stamp.
  if (!r->accounted || !(r->valueMark || r->variableMark)) return 0;
  const double V = VoltageAcross(t, r->node1, r->node2);
  r->current = V / R;
  const double dissipated = V * V / R;
  double stored = 0;
  if (CDevice* series = r->SeriesInductor()) {
    auto* ls = static_cast<CInductorRecord*>(series);
    const double il = InductorCurrent(t, ls);
    // The inductor's branch current replaces V / R, and the capacitor current below is then not
    // added.
    r->current = il;
    stored = il * VoltageAcross(t, ls->node1, ls->node2);
  }
  if (CDevice* parallel = r->ParallelCap()) {
    auto* cp = static_cast<CCapacitorRecord*>(parallel);
    const double ic =
        t.stateDerivative.empty() ? 0 : t.stateDerivative[static_cast<std::size_t>(cp->firstState)];
    double& last = r->MakeParasitics().lastCpCurrent;
    // The test needs the previous current, so it must come before last is overwritten.
    t.TestCurrentConvergence(ic, last);
    last = ic;
    stored += ic * VoltageAcross(t, cp->node1, cp->node2);
    if (!r->SeriesInductor()) r->current += ic;
  }
  r->powerDissipated = dissipated;
  r->reactivePower = stored;
  t.powerTotals[kTotalDissipated] += dissipated;
  t.powerTotals[kTotalStored] += stored;
  return 0;
}

}  // namespace

int ResistorLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CResistorHeader::LoadDevices", LoadResistor);
}

}  // namespace orvx
