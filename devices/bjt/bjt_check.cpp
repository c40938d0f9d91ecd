// The bipolar family's share of the model check: clamps, leakage currents
// given as multiples of IS, inverse Early voltages and knee currents,
// series conductances, the transit-time factors and the depletion
// coefficients of both junctions.
#include <algorithm>

#include "devices/bjt/bjt.h"
#include "devices/common/device_constants.h"
#include "devices/common/model_walk.h"
#include "devices/common/preparation.h"
#include "devices/common/temperature_functions.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// VTF as the factor of vbc in the transit-time exponent: 1/(1.44 VTF).
constexpr double kVtfFactor = 0.6944444444444444;

bool Complete(const ModelRecord& m) { return m.ModelValues.size() >= kBjtSlotCount; }

}  // namespace

void ClampBipolarModels(LoadContext& context, int modelType) {
  ForEachModel(context, modelType, [&context](ModelRecord& m) {
    if (!Complete(m)) return;
    double* v = m.ModelValues.data();
    if (v[kBjtTMeasured] == kNotGiven) v[kBjtTMeasured] = context.options.TNOM;
    for (int slot : {kBjtMje, kBjtMjc, kBjtMjs}) v[slot] = ClampGrading(v[slot]);
    v[kBjtXcjc] = std::min(v[kBjtXcjc], 1.0);
    v[kBjtAf] = ClampAF(v[kBjtAf]);
    v[kBjtFc] = ClampFC(v[kBjtFc]);
    if (v[kBjtRbm] == 0 || v[kBjtRbm] > v[kBjtRb]) v[kBjtRbm] = v[kBjtRb];
  });
}

void MultiplyBipolarLeakage(LoadContext& context, int modelType) {
  ForEachModel(context, modelType, [](ModelRecord& m) {
    if (!Complete(m)) return;
    double* v = m.ModelValues.data();
    // A leakage current of 1 or more is a multiple of IS.
    for (int slot : {kBjtIse, kBjtIsc})
      if (v[slot] >= 1) v[slot] *= v[kBjtIs];
  });
}

void ConvertBipolarModels(LoadContext& context, int modelType) {
  ForEachModel(context, modelType, [&context](ModelRecord& m) {
    if (!Complete(m)) return;
    double* v = m.ModelValues.data();
    if (!context.reGenerating) {
      // From the given values, so that a second check gives the same slots.
      for (int slot : {kBjtVaf, kBjtVar, kBjtIkf, kBjtIkr})
        if (v[slot] != 0) v[slot] = 1 / SnapshotValue(m, slot);
      for (int slot : {kBjtRe, kBjtRc}) ResistanceToConductance(context, m, slot);
    }
    if (v[kBjtVtf] != 0) v[kBjtVtf] = kVtfFactor / SnapshotValue(m, kBjtVtf);
    v[kBjtPtf] = v[kBjtTf] != 0 ? v[kBjtTf] / kDegreesPerRadian * SnapshotValue(m, kBjtPtf) : 0;
    // FC as given (clamped), not the FC*VJE an earlier check left.
    const double fc = ClampFC(SnapshotValue(m, kBjtFc));
    DepletionCoefficients(v, kBjtFc, kBjtBeCoefA, kBjtBeCoefB, kBjtBeCoefC, fc, v[kBjtVje], v[kBjtMje]);
    DepletionCoefficients(v, kBjtFcVjc, kBjtBcCoefA, kBjtBcCoefB, kBjtBcCoefC, fc, v[kBjtVjc], v[kBjtMjc]);
  });
}

}  // namespace orvx
