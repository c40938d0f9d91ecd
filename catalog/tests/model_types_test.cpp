#include "catalog/model_types.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

class ModelTypesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
};

TEST_F(ModelTypesTest, TableShape) {
  EXPECT_EQ(ModelTypeRow(113).ParamCount, 1);
  EXPECT_EQ(ModelTypeRow(113).Params, nullptr);
  EXPECT_STREQ(ModelTypeRow(113).Keyword, "PWL");
  EXPECT_EQ(ModelTypeRow(30).ParamCount, 0);
}

}  // namespace
}  // namespace orvx
