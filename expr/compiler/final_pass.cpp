#include "expr/compiler/final_pass.h"

#include "expr/compiler/rpn_header.h"

namespace orvx {

int NeedsFinalPass(const CurveFinalPassFields& curve) {
  if (curve.finalValue[0] != 0 || curve.finalValue[1] != 0) return 1;
  for (const CRPNHeader* h : {curve.x, curve.y})
    if (h && (h->featureFlags & kEndOfRunFunctions)) return 1;
  return 0;
}

}  // namespace orvx
