// The GaAsFET family's share of the model check: clamps, series
// resistances as conductances and depletion coefficients.
#pragma once

namespace orvx {

class CThread;

enum GaAsFetSlot : int {
  kGasRg = 10,
  kGasRd = 11,
  kGasRs = 12,
  kGasM = 15,
  kGasVbi = 16,
  kGasFc = 20,
  kGasAf = 31,
  kGasCoefA = 38,
  kGasCoefB = 39,
  kGasCoefC = 40
};
enum ParkerSkellernSlot : int {
  kPsRg = 3,
  kPsRd = 4,
  kPsRs = 5,
  kPsVbi = 8,
  kPsFc = 12,
  kPsAf = 21,
  kPsCoefA = 52,
  kPsCoefB = 53,
  kPsCoefC = 54
};

void ClampGaAsFetModels(CThread& context);
void PrepareGaAsFetModels(CThread& context);

}  // namespace orvx
