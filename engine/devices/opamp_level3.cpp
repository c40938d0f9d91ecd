/*
 * Derives the element values of a level-3 op-amp expansion from one model's slots, and frees the
 * models such an expansion made. The computation follows its dependencies: stage resistance and
 * gain first, then the input stage by type, then supply power, output and clamp values. A nonzero
 * message may come with partly filled values, since most failed conditions return at once.
 */
#include "engine/devices/opamp_level3.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/devices/model_record.h"
#include "engine/devices/opamp_record.h"

namespace orvx {

COpampRecord::~COpampRecord() {
  delete expansion.diodeModel;
  delete expansion.inputModels[0];
  delete expansion.inputModels[1];
}

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kTwoPi = 2 * std::numbers::pi;
}  // namespace

OpampLevel3Values ComputeOpampLevel3(const double* v, double vt, double inputIs, double gmin) {
  OpampLevel3Values r;
  // TYPE is a model value and may hold any number; only small ones name a type.
  const int type = std::fabs(v[kOpaType]) < 1e6 ? static_cast<int>(v[kOpaType]) : 0;
  const double C = v[kOpaC], GBW = v[kOpaGbw], PM = v[kOpaPm];
  const double srp = std::fabs(v[kOpaSrp]), srn = std::fabs(v[kOpaSrn]);
  const double ibias = std::fabs(v[kOpaIbias]), ioff2 = std::fabs(v[kOpaIoff]) / 2;
  const double VEE = v[kOpaVee], VCC = v[kOpaVcc];
  auto fail = [&r](int message) {
    r.message = message;
    r.detail.clear();
    return r;
  };

  r.R2 = 100000;
  r.C3 = C;
  r.RoutAC = v[kOpaRoutAC];
  const double r2 = 1 / (kTwoPi * GBW * C);
  r.Rc = r2;
  r.Ga = kTwoPi * GBW * C;
  r.C1 = C / 2 * std::tan((90 - PM) / kDegreesPerRadian);
  // Keeps ibias - ioff2 positive, as beta1 divides by it; the negated test also rejects NaN.
  if (!(ioff2 < ibias)) return fail(kMsgOpampOffset);

  if (type == 3) {
    r.IEE = C * srn;
    // Reduces to C * (srn / srp - 1), so srn may not be below srp: with C = 30 pF and a ratio of
    // 1.2, Ce is 6 pF.
    r.Ce = r.IEE / srp - C;
    if (r.Ce == 0) r.Ce = 1e-19;
    if (r.Ce < 0) return fail(kMsgOpampPnpCe);
    r.Re1 = 1;
    r.Re = 200 / r.IEE;
    r.beta1 = r.beta2 = r.Ga * r.Ga / (2 * r.IEE);
  } else {
    const bool npn = type != 2;
    const double Ic = npn ? C * srp / 2 : C * srn / 2;
    r.Ce = npn ? 2 * Ic / srn - C : 2 * Ic / srp - C;
    if (r.Ce == 0) r.Ce = 1e-19;
    if (r.Ce < 0) return fail(npn ? kMsgOpampNpnCe : kMsgOpampPnpCe);
    r.beta1 = Ic / (ibias - ioff2);
    r.beta2 = Ic / (ibias + ioff2);
    r.IEE = ((r.beta1 + 1) / r.beta1 + (r.beta2 + 1) / r.beta2) * Ic;
    const double spare = r2 - vt / Ic;
    if (!(spare > 0)) return fail(npn ? kMsgOpampNpnResistance : kMsgOpampPnpResistance);
    r.Re1 = (r.beta1 + r.beta2) / (r.beta1 + r.beta2 + 2) * spare;
    r.Re = 200 / r.IEE;
  }

  // With supplies of 15 and -15 and an IEE of 1 mA, Pb is 30 mW; a kOpaPd of 50 mW then gives Rp =
  // 900 / 0.02 = 45 kilohms.
  const double Pb = (std::fabs(VEE) + std::fabs(VCC)) * std::fabs(r.IEE);
  if (v[kOpaPd] > Pb) {
    r.Rp = (VCC - VEE) * (VCC - VEE) / (v[kOpaPd] - Pb);
  } else {
    r.Rp = 1 / gmin;
    // Does not return: the remaining values are still computed, and a later fail replaces this
    // message and clears its detail.
    r.message = kMsgOpampPower;
    char text[40];
    std::snprintf(text, sizeof text, "%g", Pb);
    r.detail = text;
  }

  if (!(v[kOpaRoutDC] > v[kOpaRoutAC])) return fail(kMsgOpampRout);
  r.Ro2 = v[kOpaRoutDC] - v[kOpaRoutAC];
  r.K = r2 * v[kOpaA] / r.Ro2;
  r.Gcm = 1 / (r2 * v[kOpaCmrr]);
  r.VLP = r.VLN = 1000 * v[kOpaIosc];
  r.VC = VCC - v[kOpaVps];
  r.VE = v[kOpaVns] - VEE;
  if (VEE > v[kOpaVns]) return fail(kMsgOpampVns);
  if (VCC < v[kOpaVps]) return fail(kMsgOpampVps);

  if (type != 3) r.IS = (v[kOpaVoff] / vt + 1) * inputIs;
  if (type == 2 || type == 3) r.IEE = -r.IEE;
  return r;
}

}  // namespace orvx
