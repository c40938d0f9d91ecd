#include <algorithm>

#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/gaasfet/gaasfet.h"

namespace orvx {
namespace {

// A series resistance as its conductance (0: none), from the given value.
void ToConductance(CThread& context, ModelRecord& m, int slot) {
  double& v = m.ModelValues[static_cast<std::size_t>(slot)];
  if (v == 0) return;
  const double given = m.ModelSnapshot && m.ModelSnapshot->size() > static_cast<std::size_t>(slot)
                           ? (*m.ModelSnapshot)[static_cast<std::size_t>(slot)]
                           : v;
  v = 1 / std::max(given, context.options.RMIN);
}

}  // namespace

void ClampGaAsFetModels(CThread& context) {
  ForEachModel(context, kModelGasfet, [](ModelRecord& m) {
    if (m.ModelValues.size() <= kGasCoefC) return;
    double* v = m.ModelValues.data();
    v[kGasAf] = ClampAF(v[kGasAf]);
    v[kGasFc] = ClampFC(v[kGasFc]);
    v[kGasM] = ClampGrading(v[kGasM]);
  });
  ForEachModel(context, kModelTypeParkerSkellern, [](ModelRecord& m) {
    if (m.ModelValues.size() <= kPsCoefC) return;
    double* v = m.ModelValues.data();
    v[kPsAf] = ClampAF(v[kPsAf]);
    v[kPsFc] = ClampFC(v[kPsFc]);
  });
}

void PrepareGaAsFetModels(CThread& context) {
  ForEachModel(context, kModelGasfet, [&context](ModelRecord& m) {
    if (m.ModelValues.size() <= kGasCoefC) return;
    if (!context.reGenerating)
      for (int slot : {kGasRd, kGasRs, kGasRg}) ToConductance(context, m, slot);
    double* v = m.ModelValues.data();
    DepletionCoefficients(v, kGasFc, kGasCoefA, kGasCoefB, kGasCoefC, v[kGasFc], v[kGasVbi], v[kGasM]);
  });
  ForEachModel(context, kModelTypeParkerSkellern, [&context](ModelRecord& m) {
    if (m.ModelValues.size() <= kPsCoefC) return;
    if (!context.reGenerating)
      for (int slot : {kPsRd, kPsRs, kPsRg}) ToConductance(context, m, slot);
    double* v = m.ModelValues.data();
    DepletionCoefficients(v, kPsFc, kPsCoefA, kPsCoefB, kPsCoefC, v[kPsFc], v[kPsVbi], 0.5);
  });
}

}  // namespace orvx
