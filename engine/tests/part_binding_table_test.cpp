// The parts' bindings of a large circuit: binding a part costs no heap block
// of its own, a binding in hand stays put while others are added, and the
// bindings of freed devices go while the others are still found.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/tests/allocation_count.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"

namespace orvx {
namespace {

constexpr int kParts = 20000;

// Keys only: the table never reads a part.
std::vector<const DrawingItem*> PartAddresses(std::vector<std::max_align_t>& arena) {
  arena.resize(kParts * 4);
  std::vector<const DrawingItem*> parts;
  for (int i = 0; i < kParts; ++i) parts.push_back(reinterpret_cast<const DrawingItem*>(&arena[4 * i]));
  return parts;
}

TEST(PartBindingTable, BindingsOfManyPartsTakeFewBlocksAndStayFound) {
  std::vector<std::max_align_t> arena;
  const std::vector<const DrawingItem*> parts = PartAddresses(arena);
  CThread context;
  PartBindingTable& table = context.generation.partBindings;
  table.reserve(parts.size());
  const std::size_t before = testing::g_allocationCount;
  PartBinding& first = table[parts[0]];
  first.typeNumber = 1;
  for (int i = 1; i < kParts; ++i) table[parts[static_cast<std::size_t>(i)]].typeNumber = i + 1;
  // A heap block per part was ~100 bytes each and as many frees at the end.
  EXPECT_LT(testing::g_allocationCount - before, static_cast<std::size_t>(kParts / 4));
  EXPECT_EQ(&first, &table[parts[0]]);
  EXPECT_EQ(table.size(), static_cast<std::size_t>(kParts));
  for (int i = 0; i < kParts; ++i) {
    const PartBinding* found = FindPartBinding(context, parts[static_cast<std::size_t>(i)]);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->typeNumber, i + 1) << i;
  }
  EXPECT_EQ(FindPartBinding(context, reinterpret_cast<const DrawingItem*>(&arena[1])), nullptr);
}

TEST(PartBindingTable, DroppedBindingsGoAndTheOthersAreFound) {
  std::vector<std::max_align_t> arena;
  const std::vector<const DrawingItem*> parts = PartAddresses(arena);
  CThread context;
  PartBindingTable& table = context.generation.partBindings;
  // Grown a step at a time, no reserve.
  for (int i = 0; i < kParts; ++i) table[parts[static_cast<std::size_t>(i)]].typeNumber = i;
  table.EraseIf([](const PartBinding& binding) { return binding.typeNumber % 3 == 0; });
  for (int i = 0; i < kParts; ++i) {
    const PartBinding* found = FindPartBinding(context, parts[static_cast<std::size_t>(i)]);
    if (i % 3 == 0) {
      EXPECT_EQ(found, nullptr) << i;
    } else {
      ASSERT_NE(found, nullptr) << i;
      EXPECT_EQ(found->typeNumber, i) << i;
    }
  }
  // A part bound again after its binding went starts from an empty one.
  EXPECT_EQ(table[parts[3]].typeNumber, 0);
  table.clear();
  EXPECT_EQ(FindPartBinding(context, parts[1]), nullptr);
}

}  // namespace
}  // namespace orvx
