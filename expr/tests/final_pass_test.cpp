/*
 * Checks that a curve needs a final pass when either expression carries one of two feature bits or
 * a final value is requested, and that an empty curve needs none.
 */
#include "expr/compiler/final_pass.h"

#include <gtest/gtest.h>

#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

TEST(FinalPass, EndOfRunFunctionsOrFinalValues) {
  CRPNHeader x, y;
  CurveFinalPassFields curve;
  curve.x = &x;
  curve.y = &y;
  x.featureFlags = 0x400000;  // some other function
  EXPECT_EQ(NeedsFinalPass(curve), 0);
  for (std::uint64_t bit : {1ULL << 31, 1ULL << 52}) {
    y.featureFlags = bit;
    EXPECT_EQ(NeedsFinalPass(curve), 1);
  }
  y.featureFlags = 0;
  // The feature flags are clear here, so the request alone decides.
  curve.finalValue[1] = 3;
  EXPECT_EQ(NeedsFinalPass(curve), 1);
  EXPECT_EQ(NeedsFinalPass(CurveFinalPassFields{}), 0);
}

}  // namespace
}  // namespace orvx
