// What the two halves of the BSIM4 temperature update share for one device:
// the temperatures, the material choice and the messages to its part.
#pragma once

#include <cmath>
#include <cstddef>

#include "catalog/bsim4_rows.h"
#include "core/report/report_message.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {

struct LoadContext;

// Constants of the published model.
namespace b4const {
inline constexpr double kB4Boltzmann = 1.3806226e-23;
inline constexpr double kB4Charge = 1.6021918e-19;
// The rounded charge of the depletion-width, depletion-capacitance,
// Debye-length and inversion-charge terms.
inline constexpr double kB4ChargeRounded = 1.60219e-19;
inline constexpr double kB4BoltzmannOverQ = 8.617087e-5;
inline constexpr double kB4Eps0 = 8.854214871e-12;
inline constexpr double kB4EpsSi = 1.03594e-10;
inline constexpr double kExpThreshold = 34.0;
inline constexpr double kMaxExp = 5.834617425e14;
inline constexpr double kMinExp = 1.713908431e-15;
}  // namespace b4const

// Derived model entries after the parameters.
inline constexpr std::size_t kB4ModelVtm0 = 885, kB4ModelEg0 = 886, kB4ModelVcrit = 893,
                             kB4ModelFactor1 = 894, kB4ModelPhiBS = 895, kB4ModelPhiBSWS = 896,
                             kB4ModelPhiBSWGS = 897, kB4ModelJss = 898, kB4ModelJsws = 899,
                             kB4ModelJswgs = 900, kB4ModelPhiBD = 901, kB4ModelPhiBSWD = 902,
                             kB4ModelPhiBSWGD = 903, kB4ModelJsd = 904, kB4ModelJswd = 905,
                             kB4ModelJswgd = 906, kB4ModelCjs = 907, kB4ModelCjd = 908, kB4ModelCjsws = 909,
                             kB4ModelCjswd = 910, kB4ModelCjswgs = 911, kB4ModelCjswgd = 912,
                             kB4ModelVtm = 913, kB4ModelCoxe = 914, kB4ModelCoxp = 915,
                             kB4ModelDeviceCelsius = 917;

// The short-channel function e^x / ((e^x - 1)^2 + 2 e^x MIN_EXP), saturated
// above the guard threshold; exp is the exponential to use inside.
template <class Exp>
double Bsim4Theta(double x, Exp exp) {
  if (x >= b4const::kExpThreshold) return 1.0 / (b4const::kMaxExp - 2.0);
  const double e = exp(x);
  const double t = e - 1.0;
  return e / (t * t + 2.0 * e * b4const::kMinExp);
}
inline double Bsim4Theta(double x) {
  return Bsim4Theta(x, [](double v) { return std::exp(v); });
}
// The guarded exponential of the tunnelling terms: linear above the
// threshold, the floor below minus the threshold.
inline double Bsim4GuardedExp(double x) {
  if (x > b4const::kExpThreshold) return b4const::kMaxExp * (x - b4const::kExpThreshold + 1.0);
  if (x < -b4const::kExpThreshold) return b4const::kMinExp;
  return std::exp(x);
}

// One device's pass: set up by the first half, read by the second.
struct Bsim4Pass {
  LoadContext& context;
  ModelRecord& model;
  CBSim4Device& d;
  double T = 0, Tnom = 0, dT = 0, ratio = 0, vt0 = 0, vt = 0;
  double eg0 = 0, ni = 0;
  double tox = 0, epsrox = 0, epssub = 0, coxe = 0, type = 1;
  double lnew = 0, wnew = 0;

  double& m(int row) { return model.ModelValues[static_cast<std::size_t>(row)]; }
  double& entry(std::size_t slot) { return model.ModelValues[slot]; }
  bool given(int row) const { return model.Given(row); }
  double& b(int row) { return d.Binned(row); }
  template <class... A>
  void Say(const char* format, A... values) {
    ReportPartText(context.owner, 0, d.part, format, values...);
  }
};

// Steps after the binned set: stress and well proximity, the threshold
// set, body network, gate electrode, junction geometry, series
// conductances, junction limits, trap-assisted tunnelling, the extra
// values of mobility model 3 and DVTP2, and TOXP from EOT.
void Bsim4InstanceCorrections(Bsim4Pass& p);

}  // namespace orvx
