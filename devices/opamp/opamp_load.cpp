#include <cmath>

#include "devices/common/family_load.h"
#include "devices/opamp/opamp.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/opamp_record.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Regions reported with the power.
constexpr int kRegionSaturated = 1;
constexpr int kRegionLinear = 6;
// The exponent as the slew limit has always used it (not exactly 2/3).
constexpr double kSlewExponent = 0.66666666666666;

double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

double DiodeCurrent(CDevice* diode) {
  CDeviceOutputs* out = diode ? OutputsOf(diode) : nullptr;
  return out ? out->current : 0;
}

int LoadOpamp(LoadContext& t, CDevice* d) {
  auto* o = static_cast<COpampRecord*>(d);
  const bool wantPower = o->variableMark != 0;
  const bool wantCurrent = o->valueMark != 0 || wantPower;
  if (wantPower) {
    o->region =
        o->level == 3 && (DiodeCurrent(o->clampDiodeHigh) > 1e-6 || DiodeCurrent(o->clampDiodeLow) > 1e-6)
            ? kRegionSaturated
            : kRegionLinear;
    o->powerGenerated = 0;
  }
  const double vin = V(t, o->inPlus) - V(t, o->inMinus);
  if (o->level == 1) {
    const double g = -o->gm;
    t.Stamp(g);
    t.Stamp(-g);
    t.Stamp(-g);
    t.Stamp(g);
    if (wantCurrent) {
      o->current = g * vin;
      if (wantPower) o->powerGenerated -= o->current * V(t, o->out);
    }
  } else if (o->level == 2) {
    double c = o->gm;
    if (!t.dcForm && o->model && o->c1) {
      const double A = o->model->ModelValues[kOpaA];
      const double k = static_cast<CCapacitorRecord*>(o->c1)->value / std::pow(A, kSlewExponent);
      const double iMax = k * o->model->ModelValues[kOpaSrp];
      const double iMin = -k * o->model->ModelValues[kOpaSrn];
      const double i1 = vin * o->gm;
      double h = 0;
      if (i1 > iMax) h = iMax;
      if (i1 < iMin) h = iMin;
      if (i1 > iMax || i1 < iMin) {
        if (h != 0) t.rhs[static_cast<std::size_t>(o->stage1)] += h;
        if (wantPower) o->powerGenerated += h * V(t, o->stage1);
        c = 1e-50;
      }
    }
    for (double x : {-c, c, c, -c, -o->gm, o->gm, o->gm, -o->gm, -o->gm, o->gm, o->gm, -o->gm}) t.Stamp(x);
    if (wantPower)
      o->powerGenerated += c * vin * V(t, o->stage1) + o->gm * V(t, o->stage1) * V(t, o->stage2) +
                           o->gm * V(t, o->stage2) * V(t, o->out);
    if (o->valueMark) o->current = -o->gm * V(t, o->stage2);
  }
  if (wantPower) t.powerTotals[kTotalGenerated] += o->powerGenerated;
  return 0;
}

}  // namespace

int OpampLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "COpampHeader::LoadDevices", LoadOpamp);
}

}  // namespace orvx
