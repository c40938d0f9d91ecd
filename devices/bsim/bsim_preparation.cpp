#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "catalog/param_arrays.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim3/bsim3.h"
#include "devices/common/device_constants.h"
#include "devices/common/family_load.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// ---- BSIM1 and BSIM2: shared first slots, binned triples (value, L term,
// W term) from slot 35 with one single value among them.
constexpr int kB12Dl = 32, kB12Dw = 33, kB12Tox = 34, kB12FirstBinned = 35;
constexpr int kB12Rg = 5, kB12Rds = 7, kB12Rd = 3, kB12Rs = 4, kB12Rb = 6;
constexpr int kB12Cgso = 23, kB12Cgdo = 24, kB12Cgbo = 25;
constexpr int kB12Tmeasured = 28, kB12TAbs = 29, kB12TRelGlobal = 30, kB12TRelLocal = 31;
struct Bsim12Table {
  int single, end;  // the unbinned slot among the triples; the first slot after them
  int computed;     // the first computed slot after the parameters
  int slots;        // the slots a model needs, computed ones included
};
constexpr Bsim12Table kBsim1Table{56, 93, 98, 100};
constexpr Bsim12Table kBsim2Table{53, 147, 154, 159};
constexpr int kB1Phi = 38, kB1K1 = 41, kB1K2 = 44, kB1Vfb = 35, kB1Muz = 56, kB1X2mz = 57, kB1Mus = 60,
              kB1X2ms = 63, kB1X3ms = 66;
constexpr int kB2Vdd = 147, kB2Vgg = 148, kB2Vbb = 149, kB2Mu0 = 53, kB2Mus0 = 57, kB2Musb = 60, kB2Mu0b = 54;
constexpr int kB2Vfb = 35, kB2Phi = 38, kB2K1 = 41, kB2K2 = 44, kB2Mu3b = 75, kB2Mu4b = 84, kB2N0 = 111;
// The mobility terms scaled by Cox*Weff/Leff (the MU2 terms are not).
constexpr int kB2ScaledMobility[] = {kB2Mu0, kB2Mu0b, kB2Mus0, kB2Musb, 72, kB2Mu3b, 78, 81, kB2Mu4b, 87};
constexpr double kB2ThermalVoltagePerKelvin = 8.625e-5;
constexpr double kOxidePerCm = 3.453e-13;
constexpr int kB12Pb = 13, kB12Pbsw = 14;
constexpr MosJunctionSlots kBsim12Junction{9, 10, 11, 12, kB12Pb, kB12Pbsw, 15, 16, 17, 18, 19, 20, 21};

double* Values(CMosfetRecord& q) { return q.model->ModelValues.data(); }

}  // namespace

bool IsNChannel(const ModelRecord& m) { return m.modelType % 2 == 0; }

int GeometryFailure(const CMosfetRecord& q, int message, double value) {
  ReportMessage(nullptr, 0, "NE", q.part, message, value);
  return kErrAlreadyReported;
}

namespace {

void LowerConductances(LoadContext& context, double* v) {
  for (int slot : {kB12Rg, kB12Rds, kB12Rd, kB12Rs, kB12Rb})
    if (v[slot] != 0 && v[slot] > context.maxConductance) v[slot] = context.maxConductance;
}

int PrepareBsim12(LoadContext& context, double T, int family, const Bsim12Table& table) {
  int result = 0;
  for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CMosfetRecord*>(d);
    if (!q->model || q->model->ModelValues.size() < static_cast<std::size_t>(table.slots)) continue;
    double* v = Values(*q);
    const double M = q->m;
    q->weff = q->w - 2e-6 * v[kB12Dw] * M;
    q->leff = q->l - 2e-6 * v[kB12Dl];
    if (IsNotGiven(v[kB12Tmeasured])) v[kB12Tmeasured] = context.options.TNOM;
    const double Td =
        GuardedDeviceTemperature(context, *q->model, T, kB12TAbs, kB12TRelGlobal, kB12TRelLocal) +
        kCelsiusToKelvin;
    // Computed slots: BSIM1 keeps the polarity and the device temperature,
    // BSIM2 the device temperature after its four voltage terms.
    if (family == kFamBsim1) {
      v[table.computed] = IsNChannel(*q->model) ? 1 : -1;
      v[table.computed + 1] = Td;
    } else {
      v[table.computed + 4] = Td;
    }
    q->cox = kOxidePerCm / (v[kB12Tox] * 1e-4);
    // Junction values at the device temperature.
    if (v[kB12Pb] < 0.1) v[kB12Pb] = 0.1;
    if (v[kB12Pbsw] < 0.1) v[kB12Pbsw] = 0.1;
    MosJunctionTemperature(*q, v, kBsim12Junction, v[kB12Tmeasured] + kCelsiusToKelvin, Td);
    if (!(q->weff > 0)) {
      result = GeometryFailure(*q, kMsgWeffNotPositive, q->weff);
      continue;
    }
    if (!(q->leff > 0)) {
      result = GeometryFailure(*q, kMsgLeffNotPositive, q->leff);
      continue;
    }
    q->gateSourceOverlapCap = v[kB12Cgso] * q->weff;
    q->gateDrainOverlapCap = v[kB12Cgdo] * q->weff;
    q->gateBulkOverlapCap = v[kB12Cgbo] * q->leff;
    // Size dependence.
    const double l = 1e-6 / q->leff, w = 1e-6 / (q->weff / M);
    q->sizeParams.assign(q->model->ModelValues.begin(), q->model->ModelValues.end());
    double* p = q->sizeParams.data();
    for (int slot = kB12FirstBinned; slot < table.end;) {
      if (slot == table.single) {
        ++slot;
        continue;
      }
      p[slot] = v[slot] + v[slot + 1] * l + v[slot + 2] * w;
      slot += 3;
    }
    const double g = q->weff * q->cox / q->leff;
    if (family == kFamBsim1) {
      if (p[kB1Phi] < 0.1) p[kB1Phi] = 0.1;
      if (p[kB1K1] < 0) p[kB1K1] = 1e-50;
      if (p[kB1K2] < 0) p[kB1K2] = 1e-50;
      for (int slot : {kB1Muz, kB1X2mz, kB1Mus, kB1X2ms}) p[slot] *= g;
      p[kB1X3ms] = std::max(p[kB1X3ms] * g, 0.0);
      q->threshold = p[kB1Vfb] + p[kB1Phi] +
                     p[kB1K1] * SafeSqrt(context, p[kB1Phi], Td, q->model->entryIndex) - p[kB1K2] * p[kB1Phi];
      q->derived.assign(kB2DerivedCount, 0.0);
    } else {
      // Computed slots: the doubled supply voltages and the thermal voltage.
      // VBB bounds the reverse body bias: a positive value (the table's
      // default is 5) is taken as its magnitude, so the lowest vbs
      // evaluated is -2·|VBB| and never lies above a reverse-biased body.
      const double vbb = -std::fabs(v[kB2Vbb]);
      v[table.computed] = 2 * v[kB2Vdd];
      v[table.computed + 1] = 2 * v[kB2Vgg];
      v[table.computed + 2] = 2 * vbb;
      v[table.computed + 3] = kB2ThermalVoltagePerKelvin * Td;
      if (p[kB2Mus0] < 1.01 * p[kB2Mu0]) p[kB2Mus0] = 1.01 * p[kB2Mu0];
      if (p[kB2Mus0] - p[kB2Mu0] - vbb * p[kB2Mu0b] + vbb * p[kB2Musb] < 0 && vbb != 0)
        p[kB2Musb] = (p[kB2Mu0] + vbb * p[kB2Mu0b] - p[kB2Mus0]) / vbb;
      for (int slot : kB2ScaledMobility) p[slot] *= g;
      if (p[kB2N0] < 0) p[kB2N0] = 0;
      const double vdd = v[kB2Vdd];
      q->derived.assign(kB2DerivedCount, 0.0);
      double* e = q->derived.data();
      e[kB2CoxWL] = q->cox * q->leff * q->weff * 1e4;
      e[kB2SqrtPhi] = SafeSqrt(context, p[kB2Phi], Td, q->model->entryIndex);
      e[kB2Phis3] = e[kB2SqrtPhi] * p[kB2Phi];
      e[kB2Arg] = p[kB2Musb] - p[kB2Mu0b] - vdd * (p[kB2Mu3b] - vdd * p[kB2Mu4b]);
      q->threshold = p[kB2Vfb] + p[kB2Phi] + p[kB2K1] * e[kB2SqrtPhi] - p[kB2K2] * p[kB2Phi];
      q->von = q->threshold;
    }
    // The sidewall potential moves with the temperature as the bottom one.
    q->derived[kB12SidewallPotential] =
        q->bulkPot + (v[kB12Pbsw] - v[kB12Pb]) * Td / (v[kB12Tmeasured] + kCelsiusToKelvin);
    LowerConductances(context, v);
    q->vgs1 = q->vbs1 = q->vds1 = q->vgs2 = q->vbs2 = q->vds2 = 0;
  }
  return result;
}

// The resistance slots of the BSIM tables (the same in all three), in the
// order they are converted.
constexpr int kBsimResistances[] = {kB12Rds, kB12Rg, kB12Rd, kB12Rs, kB12Rb, 8};
constexpr int kB12Is = 9, kB12Js = 10;
constexpr double kB1DefaultTox = 0.03;  // micrometres

double ZeroUnlessNumber(double value) { return std::isnan(value) ? 0.0 : value; }

// Converts each model once in a check, even one shared by several devices
// (a model without the card's values kept converts its working values).
void ConvertBsimResistances(LoadContext& context, ModelRecord& model, std::vector<ModelRecord*>& converted) {
  if (context.reGenerating || std::find(converted.begin(), converted.end(), &model) != converted.end())
    return;
  converted.push_back(&model);
  for (int slot : kBsimResistances) ResistanceToConductance(context, model, slot);
}

void Bsim12Defaults(LoadContext& context, int family, const Bsim12Table& table) {
  std::vector<ModelRecord*> converted;
  for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CMosfetRecord*>(d);
    if (!q->model || q->model->ModelValues.size() < static_cast<std::size_t>(table.slots)) continue;
    ModelRecord& model = *q->model;
    double* v = model.ModelValues.data();
    if (!model.Given(kB12Tox) || v[kB12Tox] == 0)
      v[kB12Tox] = family == kFamBsim1 ? kB1DefaultTox : g_bsim2Params[kB12Tox].DefaultN;
    for (auto [slot, value] : {std::pair{kB12Is, 1e-15}, {kB12Js, 1e-4}})
      if (IsNotGiven(v[slot]) || !(v[slot] > 0)) v[slot] = value;
    q->nrg = ZeroUnlessNumber(q->nrg);
    q->nrb = ZeroUnlessNumber(q->nrb);
    ConvertBsimResistances(context, model, converted);
  }
}

// A selector that only knows off and on: 1 for any nonzero value.
double OnOrOff(double value) { return value != 0 ? 1.0 : 0.0; }

// The oxide capacitance per area of a BSIM3 model by its TOX (F/m^2).
constexpr double kB3OxideCapPerToxDefault = 3.453133e-11;

// A device's width (or length): one not given starts at 0, or at 5 um when
// the model names none either; 0 takes the model's own when that is set,
// else the option's. The not-given marker is never taken for a size.
double Bsim3Size(double own, bool given, double modelValue, double option) {
  const bool modelHasNone = IsNotGiven(modelValue);
  double size = given ? own : modelHasNone ? 5e-6 : 0.0;
  if (size == 0) size = !modelHasNone && modelValue != 0 ? modelValue : option;
  return size;
}

}  // namespace

void BSIM1defaults(LoadContext& context) { Bsim12Defaults(context, kFamBsim1, kBsim1Table); }
void BSIM2defaults(LoadContext& context) { Bsim12Defaults(context, kFamBsim2, kBsim2Table); }

void BSIM3defaults(LoadContext& context) {
  static const int nqsmod = Bsim3Slot("NQSMOD"), acnqsmod = Bsim3Slot("ACNQSMOD"), wSlot = Bsim3Slot("W"),
                   lSlot = Bsim3Slot("L"), js = Bsim3Slot("JS"), u0 = Bsim3Slot("U0"), tox = Bsim3Slot("TOX"),
                   toxm = Bsim3Slot("TOXM"), cf = Bsim3Slot("CF"), mobmod = Bsim3Slot("MOBMOD"),
                   uc = Bsim3Slot("UC"), uc1 = Bsim3Slot("UC1"), dlc = Bsim3Slot("DLC"),
                   lint = Bsim3Slot("LINT"), dwc = Bsim3Slot("DWC"), wint = Bsim3Slot("WINT"),
                   cgdo = Bsim3Slot("CGDO"), cgso = Bsim3Slot("CGSO"), cgbo = Bsim3Slot("CGBO"),
                   cgdl = Bsim3Slot("CGDL"), cgsl = Bsim3Slot("CGSL"), xj = Bsim3Slot("XJ"),
                   pbsw = Bsim3Slot("PBSW"), pbswg = Bsim3Slot("PBSWG"), cjsw = Bsim3Slot("CJSW"),
                   cjswg = Bsim3Slot("CJSWG"), mjsw = Bsim3Slot("MJSW"), mjswg = Bsim3Slot("MJSWG"),
                   noia = Bsim3Slot("NOIA"), noib = Bsim3Slot("NOIB"), noic = Bsim3Slot("NOIC"),
                   dsub = Bsim3Slot("DSUB"), drout = Bsim3Slot("DROUT"), ngate = Bsim3Slot("NGATE"),
                   tnom = Bsim3Slot("TNOM"), tMeasured = Bsim3Slot("T_MEASURED");
  std::vector<ModelRecord*> converted;
  const SimulatorOptions& o = context.options;
  for (CDevice* d = context.families[kFamBsim3].First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CMosfetRecord*>(d);
    if (!q->model || q->model->ModelValues.size() < kB3ModelValueCount) continue;
    ModelRecord& model = *q->model;
    double* v = model.ModelValues.data();
    const auto given = [&model](int slot) { return model.Given(slot); };
    const auto fallback = [&](int slot, double value) {
      if (!given(slot)) v[slot] = value;
    };
    q->w = Bsim3Size(q->w, q->given >> 1 & 1, v[wSlot], o.DEFW);
    q->l = Bsim3Size(q->l, q->given & 1, v[lSlot], o.DEFL);
    q->nrg = ZeroUnlessNumber(q->nrg);
    q->nrb = ZeroUnlessNumber(q->nrb);
    v[nqsmod] = given(nqsmod) ? OnOrOff(v[nqsmod]) : 0.0;
    if (!(q->nqsGiven & 1)) q->nqsMode = v[nqsmod];
    const auto selector = [](double x) { return x == 0 || x == 1; };
    if (!given(acnqsmod) || !selector(v[acnqsmod])) v[acnqsmod] = 0;
    if (!(q->nqsGiven & 2) || !selector(q->acNqsMode)) q->acNqsMode = v[acnqsmod];
    ConvertBsimResistances(context, model, converted);

    if (!given(tox) || v[tox] == 0) v[tox] = g_bsim3Params[tox].DefaultN;
    if (!given(js) || !(v[js] > 0)) v[js] = 1e-4;
    const bool nChannel = v[kB3ModelType] == 1;
    fallback(u0, nChannel ? 0.067 : 0.025);
    const double cox = kB3OxideCapPerToxDefault / v[tox];
    v[kB3ModelCox] = cox;
    fallback(toxm, v[tox]);
    fallback(cf, 2 * kOxidePermittivity / std::numbers::pi * std::log(1 + 4e-7 / v[tox]));
    const bool third = v[mobmod] == 3;
    fallback(uc, third ? -0.0465 : -4.65e-11);
    fallback(uc1, third ? -0.056 : -5.6e-11);
    const bool dlcGiven = given(dlc);
    fallback(dlc, v[lint]);
    fallback(dwc, v[wint]);
    // The overlap capacitances from the C-V length offset when one was
    // given, else from the junction depth; never negative.
    const auto overlap = [&](int slot, int offset) {
      fallback(slot, dlcGiven && v[dlc] > 0 ? std::max(v[dlc] * cox - v[offset], 0.0) : 0.6 * v[xj] * cox);
    };
    overlap(cgdo, cgdl);
    fallback(cgbo, 2 * v[dwc] * cox);
    fallback(pbswg, v[pbsw]);
    fallback(cjswg, v[cjsw]);
    fallback(mjswg, v[mjsw]);
    overlap(cgso, cgsl);
    fallback(noia, nChannel ? 1e20 : 9.9e18);
    fallback(noib, nChannel ? 5e4 : 2400);
    fallback(noic, nChannel ? -1.4e-12 : 1.4e-12);
    fallback(dsub, v[drout]);
    fallback(ngate, 0.0);
    ResolveReferenceTemperature(context, model, tnom, tMeasured, q->part);
  }
}

int PrepareBsim1Devices(LoadContext& context, double T) {
  return PrepareBsim12(context, T, kFamBsim1, kBsim1Table);
}
int PrepareBsim2Devices(LoadContext& context, double T) {
  return PrepareBsim12(context, T, kFamBsim2, kBsim2Table);
}

}  // namespace orvx
