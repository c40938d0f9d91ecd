// The IGBT family's temperature update: the device temperature, the
// intrinsic density at the measured temperature and the constants every
// load reads, per device since the instance may override five values.
#include <cmath>

#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/igbt/igbt.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// ln of the intrinsic density's exponential term at 300.15 K, so that ni
// is 1.45e10 there.
constexpr double kIntrinsicExponent = 21.5565981;
constexpr double kBoltzmannEv = 8.617087e-5;
// The punch-through potential of the base-collector junction at zero bias.
constexpr double kBuiltInPotential = 0.6;
// Breakdown voltage of a one-sided junction: 5.34e13 NB^-0.75.
constexpr double kBreakdownFactor = 5.34e13;
// (vds / BVcbo)^BVN is held below 1 by this ratio.
constexpr double kMultiplicationRatio = 0.99999999;

// The instance's value (metres) when given, else the model's.
double InstanceOr(const CIgbtRecord& z, int bit, double instance, double model) {
  return (z.given >> bit & 1) != 0 ? instance : model;
}

}  // namespace

IgbtConstants IgbtDeviceConstants(const double* m, const CIgbtRecord& z, double T) {
  IgbtConstants k;
  const double esi = kIgbtSiliconPermittivity, q = kCharge, NB = m[kIgbtNb];
  const double MUN = m[kIgbtMun], MUP = m[kIgbtMup];
  // The intrinsic density belongs to the measured temperature, not to T.
  const double Tm = m[kIgbtTMeasured] + kCelsiusToKelvin;
  const double Eg = BandGap(Tm);
  k.ni = kIntrinsicDensity * std::pow(Tm / kReferenceKelvin, 1.5) *
         limited_exp(kIntrinsicExponent - Eg / (2 * kBoltzmannEv * Tm));

  k.area = InstanceOr(z, 0, z.area, m[kIgbtArea]) * 1e4;
  k.baseWidth = InstanceOr(z, 1, z.wb, m[kIgbtWb]) * 100;
  k.gateDrainArea = InstanceOr(z, 2, z.agd, m[kIgbtAgd]) * 1e4;
  k.kp = InstanceOr(z, 3, z.kp, m[kIgbtKp]);
  k.tau = InstanceOr(z, 4, z.tau, m[kIgbtTau]);

  const double A = k.area, Agd = k.gateDrainArea;
  k.gateDrainArea2 = Agd * Agd;
  k.cgs = (A - Agd) * m[kIgbtCgs];
  k.coxdAgd = m[kIgbtCoxd] * Agd;
  k.mobilityRatio = MUN / MUP;
  k.areaCharge = A * q;
  k.vcrit = kIgbtCriticalVoltage;
  k.vt = (T + kCelsiusToKelvin) * kBoltzmann * kInverseCharge;
  k.ambipolarMobility = 2 * MUN * MUP / (MUN + MUP);
  k.diffusionLength = std::sqrt(k.ambipolarMobility * k.vt * k.tau);
  k.dopingCharge = q * NB;
  k.zeroBiasCharge = A * std::sqrt(2 * esi * q * NB * kBuiltInPotential);
  k.exponentG = 2 * MUP / (MUP + MUN);
  k.dopingPowerG = std::pow(NB, k.exponentG);
  k.breakdown = m[kIgbtBvf] * kBreakdownFactor * std::pow(NB, -0.75);
  k.emitterSaturation = A * m[kIgbtJsne];
  k.esiQNb = esi * q * NB;
  k.inverseDoping = 1 / NB;
  const double b = k.mobilityRatio;
  k.diffusionFactor = 4 * b * k.vt * MUP / (1 + b);
  k.maxMultiplication = 1 / (1 - std::pow(kMultiplicationRatio, m[kIgbtBvn]));
  k.depletionFactor = std::sqrt(2 * esi / (q * NB));
  k.esiQ = esi * q;
  k.generationFactor = std::sqrt(esi * q) * A * k.ni / k.tau;
  return k;
}

int IgbtUpdateTemperature(LoadContext& t, double T) {
  for (CDevice* d = t.families[kFamIgbt].First(); d; d = CDeviceHeader::Next(d)) {
    auto* z = static_cast<CIgbtRecord*>(d);
    if (!z->model || z->model->ModelValues.size() < kIgbtSlotCount) continue;
    ModelRecord& model = *z->model;
    double* m = model.ModelValues.data();
    if (m[kIgbtTMeasured] == kNotGiven) m[kIgbtTMeasured] = t.options.TNOM;
    const double Td = GuardedDeviceTemperature(t, model, T, kIgbtTAbs, kIgbtTRelGlobal, kIgbtTRelLocal);
    if (!(m[kIgbtNb] > 0)) {
      m[kIgbtNb] = kIgbtDefaultDoping;
      ReportMessage(t.owner, 0, "NE", z->part, kMsgIgbtDoping);
    }
    // The instance TEMP is kept on the record but the device temperature
    // comes from the model's rule alone.
    z->constants = IgbtDeviceConstants(m, *z, Td);
  }
  return 0;
}

}  // namespace orvx
