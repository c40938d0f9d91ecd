/*
 * Checks which names are offered for stepping for a given model type number, both model parameters
 * and values on the device line. Each test calls PrepareModelTables before it asks for a list. The
 * expected counts, ends and whole lists depend on the catalog's records, so a change there can
 * fail these tests.
 */
#include "engine/analysis/stepping/steppable_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {
namespace {

bool Has(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(SteppableParameters, ModelListFollowsTheStepFlags) {
  PrepareModelTables();
  // Kit types: every record but LEVEL, in every list.
  for (const SteppableParameterFilter filter :
       {SteppableParameterFilter{}, SteppableParameterFilter{true, false},
        SteppableParameterFilter{false, true}}) {
    const std::vector<std::string> names = ListSteppableParameters(68, filter);
    // Leaving out LEVEL accounts for the minus one; dropping another record as well would break
    // the count.
    EXPECT_EQ(static_cast<int>(names.size()), ListedParamCount(68) - 1);
    EXPECT_FALSE(Has(names, "LEVEL"));
    EXPECT_EQ(names.front(), "LVAR");
    EXPECT_EQ(names.back(), "MULT");
  }
  // The classic MOSFET's LEVEL is restricted but not barred; it is not in
  // the short list.
  EXPECT_TRUE(Has(ListSteppableParameters(3, {}), "LEVEL"));
  // Either filter flag alone is enough to remove LEVEL here.
  EXPECT_FALSE(Has(ListSteppableParameters(3, {false, true}), "LEVEL"));
  EXPECT_FALSE(Has(ListSteppableParameters(3, {true, false}), "LEVEL"));
  EXPECT_TRUE(ListSteppableParameters(113, {}).empty());
}

TEST(SteppableParameters, OnlyKitDeviceLineRecordsAreOfferedAsPartValues) {
  PrepareModelTables();
  using V = std::vector<std::string>;
  // Comparing whole vectors fixes the order as well as the content, and every name must carry the
  // "value." prefix.
  EXPECT_EQ(ListSteppableInstanceParameters(68),
            (V{"value.L", "value.W", "value.NF", "value.NGCON", "value.XGW", "value.MULT"}));
  EXPECT_EQ(ListSteppableInstanceParameters(55), (V{"value.MULT"}));
  EXPECT_EQ(ListSteppableInstanceParameters(104), (V{"value.AB", "value.LS", "value.LG", "value.MULT"}));
  EXPECT_EQ(ListSteppableInstanceParameters(81), (V{"value.W", "value.WD", "value.MULT"}));
  EXPECT_TRUE(ListSteppableInstanceParameters(2).empty());
  // A negative type must give an empty list.
  EXPECT_TRUE(ListSteppableInstanceParameters(-1).empty());
}

}  // namespace
}  // namespace orvx
