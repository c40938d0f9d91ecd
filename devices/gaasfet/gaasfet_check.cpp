/*
 * Walks the family's two model tables to clamp parameters, derive the computed slots and refuse
 * values unfit as divisors. The clamps have to run first, because the depletion coefficients are
 * computed from the clamped FC and M, and preparation leaves FC*VBI in the FC slot. The divisor
 * check reads the same tables afterwards and changes nothing in them.
 */
#include <algorithm>

#include "core/report/report_message.h"
#include "devices/common/model_walk.h"
#include "devices/common/temperature_functions.h"
#include "devices/gaasfet/gaasfet.h"
#include "engine/devices/load_context.h"

namespace orvx {

void ClampGaAsFetModels(LoadContext& context) {
  ForEachModel(context, kModelGasfet, [](ModelRecord& m) {
    // A table must reach past its last depletion coefficient, so at least 41 entries here and 55
    // for Parker-Skellern; a shorter one is left untouched.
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

void PrepareGaAsFetModels(LoadContext& context) {
  ForEachModel(context, kModelGasfet, [&context](ModelRecord& m) {
    if (m.ModelValues.size() <= kGasCoefC) return;
    // The slots are converted in place, so a second conversion would turn 2 ohm, held as 0.5 S,
    // back into 2. Regeneration therefore skips it.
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
    // Parker-Skellern has no grading parameter, so its junctions use a fixed 0.5.
    DepletionCoefficients(v, kPsFc, kPsCoefA, kPsCoefB, kPsCoefC, v[kPsFc], v[kPsVbi], 0.5);
  });
}

int CheckGaAsFetDivisors(LoadContext& context) {
  int result = 0;
  // Reporting does not stop the walk, so one run names every refused value and still returns the
  // error code.
  auto refuse = [&context, &result](const ModelRecord& m, const char* what, double value) {
    ReportMessage(context.owner, 0, "E", kMsgGaAsFetNotPositive, m.scopedName.c_str(), what, value);
    result = kErrAlreadyReported;
  };
  // The Statz charge divides by ALPHA and VBI; every level's junctions by VBI.
  ForEachModel(context, kModelGasfet, [&refuse](ModelRecord& m) {
    if (m.ModelValues.size() <= kGasCoefC) return;
    const double* v = m.ModelValues.data();
    // Written as a negated comparison so that a NaN is refused too.
    if (!(v[kGasAlpha] > 0)) refuse(m, "ALPHA", v[kGasAlpha]);
    if (!(v[kGasVbi] > 0)) refuse(m, "VBI", v[kGasVbi]);
  });
  // The knee and power-law terms divide by VBI - VTO.
  ForEachModel(context, kModelTypeParkerSkellern, [&refuse](ModelRecord& m) {
    if (m.ModelValues.size() <= kPsCoefC) return;
    const double* v = m.ModelValues.data();
    if (!(v[kPsVbi] > 0)) refuse(m, "VBI", v[kPsVbi]);
    // VBI 0.8 with VTO -2 gives 2.8 and passes; VTO 1 gives -0.2 and is refused, although VBI
    // alone is positive.
    if (!(v[kPsVbi] - v[kPsVto] > 0)) refuse(m, "VBI - VTO", v[kPsVbi] - v[kPsVto]);
  });
  return result;
}

}  // namespace orvx
