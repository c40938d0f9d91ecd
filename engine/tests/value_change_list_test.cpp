// The list of values written back into the circuit: its work records' life
// cycle and the value format.
#include "engine/analysis/value_change_list.h"

#include <gtest/gtest.h>

#include "core/errors/result_codes.h"
#include "core/profile/number_format.h"

namespace orvx::testing {
namespace {

TEST(ValueChangeList, TargetsAreAllocatedFreshAndFreedOnce) {
  ValueChange changes[2];
  changes[0].Target = "R1";
  changes[0].NewValue = "2k";
  changes[1].Target = "NPN QMOD(BF)";
  changes[1].NewValue = "150";
  ValueChangeList list;
  EXPECT_EQ(list.Scope, 1);
  EXPECT_EQ(changes[0].Enabled, 1);
  EXPECT_FALSE(list.Targets);

  ASSERT_EQ(list.AllocTargets(), 0);  // count 0: an empty array
  ASSERT_TRUE(list.Targets);
  EXPECT_TRUE(list.Targets->empty());

  list.Entries = changes;
  list.Count = 2;
  list.Scope = 3;
  ASSERT_EQ(list.AllocTargets(), 0);
  ASSERT_EQ(list.Targets->size(), 2u);
  (*list.Targets)[0].Status = 1;
  (*list.Targets)[0].ModelName = "QMOD";
  ASSERT_EQ(list.AllocTargets(), 0);  // again: fresh records
  const ValueTarget& t = (*list.Targets)[0];
  EXPECT_EQ(t.Status, 0);
  EXPECT_TRUE(t.ModelName.empty());
  EXPECT_EQ(t.ModelType, -1);
  EXPECT_EQ(t.ParamIndex, -1);
  EXPECT_EQ(t.Scope, 3);

  list.Free();
  list.Free();  // twice is harmless
  EXPECT_FALSE(list.Targets);
  EXPECT_EQ(list.Entries, nullptr);
  EXPECT_EQ(changes[1].NewValue, "150");  // the caller's records stay
  list.Count = -1;
  EXPECT_EQ(list.AllocTargets(), kErrOutOfMemory);
  EXPECT_FALSE(list.Targets);
}

TEST(ValueChangeList, ValuesAreFormattedInTheListsFormat) {
  ValueChangeList list;
  EXPECT_EQ(list.FormatValue(4700), "4.7K");
  FormatSpec format;
  format.digits = 1;
  list.Format = &format;
  EXPECT_EQ(list.FormatValue(4712), "4.7K");
}

}  // namespace
}  // namespace orvx::testing
