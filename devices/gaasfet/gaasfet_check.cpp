#include <algorithm>

#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/gaasfet/gaasfet.h"

namespace orvx {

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
      for (int slot : {kGasRd, kGasRs, kGasRg}) ResistanceToConductance(context, m, slot);
    double* v = m.ModelValues.data();
    DepletionCoefficients(v, kGasFc, kGasCoefA, kGasCoefB, kGasCoefC, v[kGasFc], v[kGasVbi], v[kGasM]);
  });
  ForEachModel(context, kModelTypeParkerSkellern, [&context](ModelRecord& m) {
    if (m.ModelValues.size() <= kPsCoefC) return;
    if (!context.reGenerating)
      for (int slot : {kPsRd, kPsRs, kPsRg}) ResistanceToConductance(context, m, slot);
    double* v = m.ModelValues.data();
    DepletionCoefficients(v, kPsFc, kPsCoefA, kPsCoefB, kPsCoefC, v[kPsFc], v[kPsVbi], 0.5);
  });
}

}  // namespace orvx
