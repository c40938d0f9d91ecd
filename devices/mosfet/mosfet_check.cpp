// Model check of the SPICE-level MOSFETs, and the instance defaults,
// multipliers and parasitic conductances they share with the BSIM1 to BSIM3
// devices.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "devices/common/family_load.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

constexpr double kIntrinsicPerM3 = kIntrinsicDensity * 1e6;  // 1.45e16

bool NotGiven(double v) { return IsNotGiven(v); }

double Polarity(const double* v) { return v[kMosPolarity] < 0 ? -1.0 : 1.0; }

template <class F>
void ForEachMosfetModel(LoadContext& context, int modelType, F f) {
  ForEachModel(context, modelType, [&f](ModelRecord& m) {
    if (m.ModelValues.size() >= kMosSlotCount) f(m, m.ModelValues.data());
  });
}

int Level(const double* v) { return static_cast<int>(v[kMosLevel]); }

// Device families that share the instance defaults and conductances.
constexpr int kMosLikeFamilies[] = {kFamMosfet, kFamBsim1, kFamBsim2, kFamBsim3};

// Resistance slots of the model of a device: SPICE levels or BSIM tables.
struct ConductanceSlots {
  int rg, rds, rd, rs, rb, rsh;
};
constexpr ConductanceSlots kSpiceConductances{kMosRg, kMosRds, kMosRd, kMosRs, kMosRb, kMosRsh};
constexpr ConductanceSlots kBsimConductances{5, 7, 3, 4, 6, 8};

double Slot(const ModelRecord* m, int slot) {
  return m && static_cast<std::size_t>(slot) < m->ModelValues.size()
             ? m->ModelValues[static_cast<std::size_t>(slot)]
             : 0.0;
}

}  // namespace

int CheckMosfetProcess(LoadContext& context, int modelType, double T) {
  const double Eg = BandGap(T + kCelsiusToKelvin);
  int result = 0;
  ForEachMosfetModel(context, modelType, [&](ModelRecord&, double* v) {
    const double p = Polarity(v);
    if (v[kMosTox] == 0) v[kMosTox] = kNotGiven;
    if (NotGiven(v[kMosLevel]) || v[kMosLevel] == 0) v[kMosLevel] = 1;
    const double level = v[kMosLevel];
    if (NotGiven(v[kMosTox]) && level == std::floor(level) && level > 1) v[kMosTox] = 1e-7;
    double cox = 0;
    if (!NotGiven(v[kMosTox])) {
      if (v[kMosTox] <= 0) {
        v[kMosTox] = 1;
        ReportMessage(context.owner, 0, "E", kMsgOxideThickness);
        result = kErrAlreadyReported;
      }
      cox = kOxidePermittivity / v[kMosTox];
      if (NotGiven(v[kMosKp])) {
        if (NotGiven(v[kMosUo])) v[kMosUo] = 600;
        v[kMosKp] = cox * v[kMosUo] * 1e-4;
      }
    }
    if (!NotGiven(v[kMosNsub])) {
      const double N = v[kMosNsub] * 1e6;
      if (N > kIntrinsicPerM3) {
        if (NotGiven(v[kMosPhi])) {
          if (NotGiven(v[kMosTMeasured])) v[kMosTMeasured] = context.options.TNOM;
          const double vt = kBoltzmannOverCharge * (v[kMosTMeasured] + kCelsiusToKelvin);
          v[kMosPhi] = std::max(2 * vt * std::log(N / kIntrinsicPerM3), 0.1);
        }
        if (NotGiven(v[kMosTpg])) v[kMosTpg] = 1;
        const double gate = v[kMosTpg] != 0 ? Eg / 2 + 3.25 - v[kMosTpg] * p * Eg / 2 : 3.2;
        const double wf = gate - (Eg / 2 + 3.25 + p * v[kMosPhi] / 2);
        // Without an oxide capacitance (level 1 without TOX) the doping gives
        // no body factor and no surface-state term.
        if (NotGiven(v[kMosGamma]))
          v[kMosGamma] = cox > 0 ? std::sqrt(2 * kSiliconPermittivity * kCharge * N) / cox : 0;
        const double root = v[kMosPhi] > 0 ? std::sqrt(v[kMosPhi]) : 0.001;
        if (!NotGiven(v[kMosVto])) {
          v[kMosVbiNominal] = v[kMosVto] - (root * v[kMosGamma] + v[kMosPhi]) * p;
        } else {
          if (NotGiven(v[kMosNss])) v[kMosNss] = 0;
          v[kMosVbiNominal] = wf - (cox > 0 ? v[kMosNss] * 1e4 * kCharge / cox : 0);
          v[kMosVto] = (root * v[kMosGamma] + v[kMosPhi]) * p + v[kMosVbiNominal];
        }
        v[kMosDepletion] = std::sqrt(2 * kSiliconPermittivity / (N * kCharge));
      } else if (v[kMosNsub] != 0) {
        v[kMosNsub] = 0;
        ReportMessage(context.owner, 0, "E", kMsgSubstrateDopingLow);
        result = kErrAlreadyReported;
      }
    }
    if (Level(v) == 3) {
      if (NotGiven(v[kMosKappa]) || v[kMosKappa] == 0) v[kMosKappa] = 0.2;
      v[kMosLambda] = v[kMosUcrit] = v[kMosUexp] = 0;
      if (NotGiven(v[kMosUtra]) || v[kMosUtra] == 0) v[kMosUtra] = 0.2;
    }
    const std::pair<int, double> defaults[] = {{kMosGamma, 0}, {kMosTox, 0},  {kMosKp, 2e-5}, {kMosVto, 0},
                                               {kMosPhi, 0.6}, {kMosUo, 600}, {kMosNsub, 0},  {kMosTpg, 1}};
    for (auto [slot, value] : defaults)
      if (NotGiven(v[slot])) v[slot] = value;
  });
  return result;
}

void ClampMosfetModels(LoadContext& context, int modelType) {
  ForEachMosfetModel(context, modelType, [](ModelRecord&, double* v) {
    v[kMosAf] = ClampAF(v[kMosAf]);
    v[kMosFc] = ClampFC(v[kMosFc]);
    if (v[kMosNsub] > 0 && !(v[kMosCbs] > 0) && !(v[kMosCj] > 0))
      v[kMosCj] = std::sqrt(kSiliconPermittivity * kCharge * v[kMosNsub] * 1e6 / (2 * v[kMosPb]));
    if (Level(v) != 2) v[kMosXqc] = 1;
  });
}

void ConvertMosfetModels(LoadContext& context, int modelType) {
  ForEachMosfetModel(context, modelType, [&context](ModelRecord& m, double* v) {
    if (!context.reGenerating)
      for (int slot : {kMosRds, kMosRg, kMosRd, kMosRs, kMosRb, kMosRsh})
        ResistanceToConductance(context, m, slot);
    if (v[kMosNeff] == 0) v[kMosNeff] = 1;
    v[kMosNsub] *= 1e6;
    if (!NotGiven(v[kMosNss])) v[kMosNss] *= 1e4;
    v[kMosNfs] *= 1e4;
    if (v[kMosTox] != 0) v[kMosTox] = kOxidePermittivity / v[kMosTox];
    const double cox = v[kMosTox];
    v[kMosUo] *= 1e-4;
    const int level = Level(v);
    if (level == 2 && (NotGiven(v[kMosUcrit]) || v[kMosUcrit] == 0)) v[kMosUcrit] = 1e4;
    if (level != 3) {
      v[kMosUcrit] *= 100;
    } else {
      v[kMosUcrit] = v[kMosTheta];
      v[kMosUtra] = v[kMosKappa];
      v[kMosDelta] = cox != 0 ? v[kMosDelta] * (std::numbers::pi / 2) * kSiliconPermittivity / cox : 0;
      v[kMosUexp] = cox != 0 ? v[kMosEta] * 8.15e-22 / cox : 0;
      if (v[kMosNsub] > 0) v[kMosLambda] = 2 * kSiliconPermittivity / (v[kMosNsub] * kCharge);
    }
    const double p = Polarity(v);
    v[kMosVbiNominal] =
        v[kMosVto] - SafeSqrt(context, v[kMosPhi], kLowestTemperature, m.entryIndex) * p * v[kMosGamma];
    if (cox != 0 && level != 3) v[kMosUcrit] = kSiliconPermittivity * v[kMosUcrit] / cox;
    if (!(v[kMosIs] > 0)) v[kMosIs] = 1e-14;
  });
}

void MosfetInstanceDefaults(LoadContext& context) {
  const SimulatorOptions& o = context.options;
  for (int family : kMosLikeFamilies)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      auto* q = static_cast<CMosfetRecord*>(d);
      double* values[8] = {&q->l, &q->w, &q->ad, &q->as, &q->pd, &q->ps, &q->nrd, &q->nrs};
      if (!q->generatedKept) {
        for (int i = 0; i < 8; ++i) q->generated[i] = *values[i];
        q->generatedKept = 1;
      }
      for (int i = 0; i < 8; ++i) *values[i] = q->generated[i];
      auto given = [q](int bit) { return (q->given >> bit) & 1; };
      if (!given(2)) q->ad = o.DEFAD;
      if (!given(3)) q->as = o.DEFAS;
      if (q->level <= 5) {
        const bool spice = q->level <= 3;
        if (!given(0) || q->l == 0) {
          q->l = Slot(q->model, spice ? kMosL : 1);
          if (q->l == 0) q->l = o.DEFL;
        }
        if (!given(1) || q->w == 0) {
          q->w = Slot(q->model, spice ? kMosW : 2);
          if (q->w == 0) q->w = o.DEFW;
        }
      }
      if (!given(6)) q->nrd = o.DEFNRD;
      if (!given(7)) q->nrs = o.DEFNRS;
      if (!given(4)) q->pd = o.DEFPD;
      if (!given(5)) q->ps = o.DEFPS;
    }
}

void MosfetMultipliers(LoadContext& context) {
  for (int family : kMosLikeFamilies)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      auto* q = static_cast<CMosfetRecord*>(d);
      const double M = q->m;
      if (M != 1)
        for (double* x : {&q->w, &q->ad, &q->as, &q->pd, &q->ps}) *x *= M;
      ModelRecord* model = q->model;
      const ConductanceSlots& s = family == kFamMosfet ? kSpiceConductances : kBsimConductances;
      if (model && model->ModelValues.size() >
                       static_cast<std::size_t>(std::max({s.rg, s.rds, s.rd, s.rs, s.rb, s.rsh})))
        for (int slot : {s.rg, s.rds, s.rd, s.rs, s.rb}) {
          double& g = model->ModelValues[static_cast<std::size_t>(slot)];
          if (g != 0 && g > context.maxConductance) g = context.maxConductance;
        }
      const double sheet = Slot(model, s.rsh);
      auto conductance = [&](int slot, double squares) {
        const double g = Slot(model, slot);
        return M * (g > 0 ? g : squares > 0 ? sheet / squares : 0.0);
      };
      q->drainConductance = conductance(s.rd, q->nrd);
      q->sourceConductance = conductance(s.rs, q->nrs);
      q->gateConductance = conductance(s.rg, q->nrg);
      q->bulkConductance = conductance(s.rb, q->nrb);
    }
}

}  // namespace orvx
