// Temperature update of the inductors: the IND model's temperature factor,
// whether the inductance depends on the current, and the cores' constants.
#include "devices/common/temperature_functions.h"
#include "devices/inductor/inductor.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

CInductorRecord* AsInductor(CDevice* d) { return static_cast<CInductorRecord*>(d); }

}  // namespace

void InductorUpdateTemperature(LoadContext& t, double T) {
  for (CDevice* d = t.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d)) {
    CInductorRecord* l = AsInductor(d);
    if (l->core) PrepareCore(*static_cast<CCoreRecord*>(l->core));
    ModelRecord* model = l->model;
    if (!model || model->ModelValues.size() <= kIndRs) {
      l->tempFactor = 1;
      l->tc1 = l->tc2 = 0;
      l->linear = 1;
    } else {
      const double il1 = DefaultIfNotGiven(*model, kIndIl1, 0), il2 = DefaultIfNotGiven(*model, kIndIl2, 0);
      ReactiveTemperatureFactor(t, *model, T, l->instance, *l);
      // Either coefficient alone makes the inductance current-dependent.
      l->linear = il1 == 0 && il2 == 0 ? 1 : 0;
    }
    if (HasCompanion(*l) || l->fluxExpression.compiled) l->linear = 1;
    WarnTemperatureCoefficients(t, l);
  }
}

}  // namespace orvx
