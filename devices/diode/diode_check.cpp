#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/diode/diode.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {
constexpr int kBreakdownPasses = 26;
}  // namespace

void ClampDiodeModels(LoadContext& context) {
  ForEachModel(context, kModelD, [](ModelRecord& m) {
    if (m.ModelValues.size() <= kDioCoefC) return;
    double* v = m.ModelValues.data();
    v[kDioM] = ClampGrading(v[kDioM]);
    v[kDioAf] = ClampAF(v[kDioAf]);
    v[kDioFc] = ClampFC(v[kDioFc]);
  });
}

int DiodeBreakdown(LoadContext& context, ModelRecord& m) {
  double* v = m.ModelValues.data();
  if (static_cast<int>(v[kDioLevel]) != 1 || v[kDioBv] == 0) return 0;
  if (v[kDioTMeasured] == kNotGiven) v[kDioTMeasured] = context.options.TNOM;
  const double nvt = v[kDioN] * kBoltzmann * (v[kDioTMeasured] + kCelsiusToKelvin) / kCharge;
  const double IS = v[kDioIs], BV = v[kDioBv], IBV = v[kDioIbv], RS = v[kDioRs];
  const double gmin = context.options.GMIN;
  if (!(IBV >= IS * BV / nvt) || !(IBV - gmin * BV > 0)) return 0;
  const double tol = IBV * context.options.RELTOL + context.options.ABSTOL;
  double x = BV - IBV * RS - nvt * std::log((IBV - gmin * BV) / IS);
  int passes = 0;
  while (passes < kBreakdownPasses && IBV - gmin * x > 0) {
    ++passes;
    x = BV - IBV * RS - nvt * std::log((IBV - gmin * x) / IS);
    if (std::fabs(IS * limited_exp((BV - x) / nvt) + gmin * x - IBV) <= tol) break;
  }
  v[kDioBv] = x;
  return passes;
}

void PrepareDiodeModels(LoadContext& context) {
  ForEachModel(context, kModelD, [&context](ModelRecord& m) {
    if (m.ModelValues.size() <= kDioCoefC) return;
    double* v = m.ModelValues.data();
    DepletionCoefficients(v, kDioFc, kDioCoefA, kDioCoefB, kDioCoefC, v[kDioFc], v[kDioVj], v[kDioM]);
    DiodeBreakdown(context, m);
  });
}

}  // namespace orvx
