// The JFET family's share of the model check: clamps of the noise
// exponent, forward-bias coefficient and grading, series resistances as
// conductances, and the depletion coefficients.
#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/jfet/jfet.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

bool Complete(const ModelRecord& m) { return m.ModelValues.size() >= kJfSlotCount; }

}  // namespace

void ClampJfetModels(LoadContext& context, int modelType) {
  ForEachModel(context, modelType, [&context](ModelRecord& m) {
    if (!Complete(m)) return;
    double* v = m.ModelValues.data();
    if (v[kJfTMeasured] == kNotGiven) v[kJfTMeasured] = context.options.TNOM;
    v[kJfAf] = ClampAF(v[kJfAf]);
    v[kJfFc] = ClampFC(v[kJfFc]);
    v[kJfM] = ClampGrading(v[kJfM]);
  });
}

void ConvertJfetModels(LoadContext& context, int modelType) {
  ForEachModel(context, modelType, [&context](ModelRecord& m) {
    if (!Complete(m)) return;
    if (!context.reGenerating)
      for (int slot : {kJfRd, kJfRs}) ResistanceToConductance(context, m, slot);
    double* v = m.ModelValues.data();
    DepletionCoefficients(v, kJfFc, kJfCoefA, kJfCoefB, kJfCoefC, v[kJfFc], v[kJfPb], v[kJfM]);
  });
}

}  // namespace orvx
