// The list of values written back into the circuit: its entries' life cycle.
#include "engine/analysis/value_change_list.h"

#include <gtest/gtest.h>

#include "core/errors/result_codes.h"

namespace orvx::testing {
namespace {

TEST(ValueChangeList, EntriesAreAllocatedFreshAndFreedOnce) {
  ValueChange changes[2] = {{"R1", "2k"}, {"NPN QMOD(BF)", "150"}};
  ValueChangeList list;
  EXPECT_EQ(list.level, 1);
  EXPECT_FALSE(list.entries);

  ASSERT_EQ(list.AllocEntries(), 0);  // count 0: an empty array
  ASSERT_TRUE(list.entries);
  EXPECT_TRUE(list.entries->empty());

  list.changes = changes;
  list.count = 2;
  ASSERT_EQ(list.AllocEntries(), 0);
  ASSERT_EQ(list.entries->size(), 2u);
  (*list.entries)[0].skip = 1;
  (*list.entries)[0].modelName = "QMOD";
  ASSERT_EQ(list.AllocEntries(), 0);  // again: fresh entries
  const ValueChangeEntry& e = (*list.entries)[0];
  EXPECT_EQ(e.skip, 0);
  EXPECT_TRUE(e.modelName.empty());
  EXPECT_EQ(e.modelType, -1);
  EXPECT_EQ(e.parameter, -1);
  EXPECT_EQ(e.entryLevel, 1);

  list.Free();
  list.Free();  // twice is harmless
  EXPECT_FALSE(list.entries);
  EXPECT_EQ(list.changes, nullptr);
  EXPECT_EQ(changes[1].value, "150");  // the caller's records stay
  list.count = -1;
  EXPECT_EQ(list.AllocEntries(), kErrOutOfMemory);
  EXPECT_FALSE(list.entries);
}

}  // namespace
}  // namespace orvx::testing
