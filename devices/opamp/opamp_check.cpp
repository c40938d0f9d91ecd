#include <cmath>
#include <numbers>
#include <string>

#include "catalog/param_arrays.h"
#include "circuit/attributes.h"
#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "devices/common/family_load.h"
#include "devices/opamp/opamp.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/opamp_level3.h"
#include "engine/devices/opamp_record.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Slots of the models the level-3 expansion makes.
constexpr int kDiodeTMeasured = 27;
constexpr int kBipolarIs = 1, kBipolarBf = 2, kBipolarTMeasured = 52;
constexpr int kJfetVto = 0, kJfetBeta = 1, kJfetIs = 3, kJfetTMeasured = 16;

int Fail(LoadContext& t, const COpampRecord& o, int message, const std::string& detail = {}) {
  ReportMessage(t.owner, 0, "NE", o.part, message, DevicePartName(&o), detail.c_str());
  return kErrAlreadyReported;
}

// Value, nominal value and the derived values of a generated R or C.
void SetPassive(CDevice* d, double value) {
  if (!d) return;
  if (CPassiveValue* p = PassiveOf(d)) p->value = p->nominalValue = value;
  if (auto* v = dynamic_cast<ValuedDevice*>(d)) v->baseValue = v->effectiveValue = value;
  if (auto* r = dynamic_cast<CResistorRecord*>(d)) r->resistance = value;
  if (auto* c = dynamic_cast<CCapacitorRecord*>(d)) c->capacitance = value;
}

void SetSource(CDevice* d, double value) {
  if (auto* s = dynamic_cast<CSpiceSourceRecord*>(d)) s->value = value;
}

void SetLinear(CSpicePolyRecord* p, double gain) {
  if (p) p->coefficients = {0, gain};
}

void CopyTemperatures(const ModelRecord& from, ModelRecord* to, int firstSlot) {
  if (!to) return;
  for (int i = 0; i < 4; ++i) {
    const auto src = static_cast<std::size_t>(kOpaTMeasured + i),
               dst = static_cast<std::size_t>(firstSlot + i);
    if (dst >= to->ModelValues.size()) return;
    to->ModelValues[dst] = from.ModelValues[src];
    if (dst < to->ModelGiven.size() && src < from.ModelGiven.size())
      to->ModelGiven[dst] = from.ModelGiven[src];
  }
}

void SetSlot(ModelRecord* m, int slot, double value) {
  if (m && static_cast<std::size_t>(slot) < m->ModelValues.size())
    m->ModelValues[static_cast<std::size_t>(slot)] = value;
}

int CheckLevel3(LoadContext& t, COpampRecord& o, ModelRecord& model, double T) {
  double* v = model.ModelValues.data();
  if (v[kOpaTMeasured] == kNotGiven) v[kOpaTMeasured] = t.options.TNOM;
  OpampExpansion& x = o.expansion;
  // The expansion's own models start each check from their made values,
  // as the bound models start from theirs.
  for (ModelRecord* m : {x.diodeModel, x.inputModels[0], x.inputModels[1]})
    if (m && m->ModelSnapshot && m->ModelSnapshot->size() == m->ModelValues.size())
      m->ModelValues = *m->ModelSnapshot;
  const double vt = kBoltzmann * (T + kCelsiusToKelvin) / kCharge;
  const int type = static_cast<int>(v[kOpaType]);
  const double inputIs = x.inputIs > 0 ? x.inputIs : g_bipolarParams[kBipolarIs].Default(type == 2 ? 1 : 0);
  const OpampLevel3Values r = ComputeOpampLevel3(v, vt, inputIs, t.options.GMIN);
  if (r.message) return Fail(t, o, r.message, r.detail);

  SetSource(x.iee, r.IEE);
  SetSource(x.vc, r.VC);
  SetSource(x.ve, r.VE);
  SetSource(x.vlp, std::fabs(r.VLP));
  SetSource(x.vln, std::fabs(r.VLN));
  if (x.i3) x.i3->coefficients = {0, r.K, -r.K, r.K, r.K, -r.K};
  SetLinear(x.i1, r.Gcm);
  SetLinear(x.i2, r.Ga);
  SetPassive(x.c1, r.C1);
  SetPassive(x.ce, r.Ce);
  SetPassive(x.c3, r.C3);
  SetPassive(x.rc1, r.Rc);
  SetPassive(x.rc2, r.Rc);
  SetPassive(x.re1, r.Re1);
  SetPassive(x.re2, r.Re1);
  SetPassive(x.re, r.Re);
  SetPassive(x.rp, r.Rp);
  SetPassive(x.r2, r.R2);
  SetPassive(x.ro2, r.Ro2);
  SetPassive(x.routac, r.RoutAC);

  CopyTemperatures(model, x.diodeModel, kDiodeTMeasured);
  if (type == 3) {
    for (int i = 0; i < 2; ++i) CopyTemperatures(model, x.inputModels[i], kJfetTMeasured);
    SetSlot(x.inputModels[0], kJfetBeta, r.beta1);
    if (x.inputModels[0] && x.inputModels[0]->ModelValues.size() > kJfetVto)
      x.inputModels[0]->ModelValues[kJfetVto] += v[kOpaVoff];
    SetSlot(x.inputModels[0], kJfetIs, (std::fabs(v[kOpaIbias]) - std::fabs(v[kOpaIoff]) / 2) / 2);
    SetSlot(x.inputModels[1], kJfetBeta, r.beta2);
    SetSlot(x.inputModels[1], kJfetIs, (std::fabs(v[kOpaIbias]) + std::fabs(v[kOpaIoff]) / 2) / 2);
  } else {
    CopyTemperatures(model, x.inputModels[0], kBipolarTMeasured);
    SetSlot(x.inputModels[0], kBipolarBf, r.beta1);
    SetSlot(x.inputModels[0], kBipolarIs, r.IS);
    // The second input device's model carries the second gain.
    CopyTemperatures(model, x.inputModels[1], kBipolarTMeasured);
    SetSlot(x.inputModels[1], kBipolarBf, r.beta2);
    SetSlot(x.inputModels[1], kBipolarIs, r.IS);
  }
  return 0;
}

int CheckOpamp(LoadContext& t, COpampRecord& o, double T) {
  if (!o.model || o.model->ModelValues.size() <= kOpaTRelLocal) return 0;
  ModelRecord& model = *o.model;
  const double* v = model.ModelValues.data();
  const double R = v[kOpaRoutAC] + v[kOpaRoutDC];
  o.outputResistance = R;
  // Levels 1 and 2 divide by A, GBW and the output resistance; level 3 by
  // GBW and C: a value that is not positive cannot make a working model.
  const bool degenerate = !(v[kOpaA] > 0) || (o.level == 1 && !(R > 0)) ||
                          (o.level == 2 && (!(R > 0) || !(v[kOpaGbw] > 0))) ||
                          (o.level == 3 && (!(v[kOpaGbw] > 0) || !(v[kOpaC] > 0)));
  if (degenerate) return Fail(t, o, kMsgOpampDegenerate);

  if (o.level == 1) {
    o.gm = v[kOpaA] / R;
    SetPassive(o.r1, R);
  } else if (o.level == 2) {
    const double A = v[kOpaA], GBW = v[kOpaGbw];
    const double c1 = A / (kTwoPi * GBW * R);
    const double h = std::tan(std::numbers::pi - std::atan(A) - v[kOpaPm] / kDegreesPerRadian);
    const double c2 = h / (kTwoPi * GBW * R);
    SetPassive(o.c1, c1);
    SetPassive(o.c2, c2);
    SetPassive(o.r1, R);
    SetPassive(o.r2, R);
    SetPassive(o.rout, R);
    o.gm = std::pow(A, 0.3333333333333) / R;
    if (!(c2 > 0)) return Fail(t, o, kMsgOpampSecondCap);
  } else if (o.level == 3) {
    return CheckLevel3(t, o, model, T);
  }
  return 0;
}

}  // namespace

int CheckOpamps(LoadContext& context, double T) {
  for (CDevice* d = context.families[kFamOpamp].First(); d; d = CDeviceHeader::Next(d))
    if (const int code = CheckOpamp(context, *static_cast<COpampRecord*>(d), T)) return code;
  return 0;
}

}  // namespace orvx
