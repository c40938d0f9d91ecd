// The diode family's share of the model check: clamps, depletion
// coefficients and the breakdown voltage of level-1 models.
#pragma once

namespace orvx {

class CThread;
struct ModelRecord;

enum DiodeSlot : int {
  kDioLevel = 0,
  kDioIs,
  kDioN,
  kDioIsr,
  kDioNr,
  kDioIkf,
  kDioBv,
  kDioIbv,
  kDioNbv,
  kDioIbvl,
  kDioNbvl,
  kDioRs,
  kDioTt,
  kDioCjo,
  kDioVj,
  kDioM,
  kDioFc,
  kDioEg,
  kDioXti,
  kDioTikf,
  kDioTbv1,
  kDioTbv2,
  kDioTrs1,
  kDioTrs2,
  kDioKf,
  kDioAf,
  kDioRl,
  kDioTMeasured,
  kDioTAbs,
  kDioTRelGlobal,
  kDioTRelLocal,
  kDioCoefA = 33,
  kDioCoefB = 34,
  kDioCoefC = 35
};

// Clamps of every diode model (no result code).
void ClampDiodeModels(CThread& context);
// Depletion coefficients and breakdown of every diode model.
void PrepareDiodeModels(CThread& context);
// The breakdown rule for one model; returns the passes the iteration took.
int DiodeBreakdown(CThread& context, ModelRecord& model);

}  // namespace orvx
