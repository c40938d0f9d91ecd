#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/diode/diode.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {
constexpr double kDefaultDiodeMaxIs = 1e-6;
}  // namespace

void DiodeUpdateTemperature(LoadContext& t, double T) {
  ForEachModel(t, kModelD, [&t, T](ModelRecord& m) {
    if (m.ModelValues.size() < kDioValueCount) return;
    double* v = m.ModelValues.data();
    if (v[kDioTMeasured] == kNotGiven) v[kDioTMeasured] = t.options.TNOM;
    const double Td = GuardedDeviceTemperature(t, m, T, kDioTAbs, kDioTRelGlobal, kDioTRelLocal);
    v[kDioDeviceTemp] = Td;

    const double oldVj = v[kDioVj];
    const JunctionTemperatureResult r =
        JunctionTemperature(v[kDioTMeasured], Td, v, kDioCjo, kDioVj, v[kDioM]);
    v[kDioVt] = r.vt;

    v[kDioIs] *= SaturationTempFactor(r.ratio, v[kDioEg], v[kDioN], r.vt, v[kDioXti]);
    // Very small emission coefficients make the factor explode. An option
    // table without the entry leaves the option at 0: its default applies.
    const double maxIs = t.options.DIODE_MAX_IS > 0 ? t.options.DIODE_MAX_IS : kDefaultDiodeMaxIs;
    if (v[kDioN] <= 0.1 && v[kDioIs] > maxIs) v[kDioIs] = maxIs;

    // The depletion coefficients follow the junction potential.
    if (oldVj != 0) {
      const double ratio = v[kDioVj] / oldVj;
      v[kDioCoefB] /= ratio;
      v[kDioFc] *= ratio;
      v[kDioCoefC] *= ratio;
    }
    v[kDioVcrit] = PnCriticalVoltage(v[kDioN] * r.vt, v[kDioIs]);

    v[kDioBv] *= 1 + v[kDioTbv1] * r.dT + v[kDioTbv2] * r.dT2;
    v[kDioIkf] *= 1 + v[kDioTikf] * r.dT;
    v[kDioIsr] *= SaturationTempFactor(r.ratio, v[kDioEg], v[kDioNr], r.vt, v[kDioXti]);
    v[kDioRs] *= 1 + v[kDioTrs1] * r.dT + v[kDioTrs2] * r.dT2;
    if (v[kDioRs] != 0 && v[kDioRs] < t.options.RMIN) v[kDioRs] = t.options.RMIN;
  });
  for (CDevice* d = t.families[kFamDiode].First(); d; d = CDeviceHeader::Next(d)) {
    auto* diode = static_cast<CDiodeRecord*>(d);
    if (diode->area <= 0) diode->area = 1;
    if (diode->multiplier <= 0) diode->multiplier = 1;
  }
}

}  // namespace orvx
