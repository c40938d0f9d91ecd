#include "engine/context/name_trie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/drawing_item.h"

namespace orvx {
namespace {

// Names over many levels (more than a block of them), their prefixes, names
// given again and names with characters outside the alphabet: each is found
// as it was last given, in any case, and nothing else is.
TEST(NameTries, FindsEveryNameAsLastGivenAcrossBlocks) {
  NameTries tries;
  constexpr int kNames = 5000;
  std::vector<DrawingItem> parts(kNames);
  for (int i = 0; i < kNames; ++i) {
    const std::string index = std::to_string(i + 1);
    ASSERT_EQ(tries.AddNodeName("N" + index, i + 1), 0);
    ASSERT_EQ(tries.AddPartName("R" + index, &parts[static_cast<std::size_t>(i)]), 0);
  }
  // Several thousand levels each: the blocks hold 64.
  EXPECT_GT(tries.nodeNodes, 500);
  EXPECT_GT(tries.partNodes, 500);
  for (int i = 0; i < kNames; i += 7) {
    const std::string index = std::to_string(i + 1);
    EXPECT_EQ(tries.FindNode("n" + index), i + 1) << index;
    EXPECT_EQ(tries.FindPart("r" + index), &parts[static_cast<std::size_t>(i)]) << index;
  }
  // A prefix that is no name of its own, a name of the other trie, a longer
  // name than any given.
  EXPECT_EQ(tries.FindNode("N"), -1);
  EXPECT_EQ(tries.FindPart("R"), nullptr);
  EXPECT_EQ(tries.FindNode("R12"), -1);
  EXPECT_EQ(tries.FindPart("N12"), nullptr);
  EXPECT_EQ(tries.FindNode("N50000"), -1);
  // "N1" is a name and a prefix of "N10".
  EXPECT_EQ(tries.FindNode("N1"), 1);
  EXPECT_EQ(tries.FindNode("N10"), 10);
  // Given again: the last value holds.
  ASSERT_EQ(tries.AddNodeName("N10", 0), 0);
  ASSERT_EQ(tries.AddPartName("R10", &parts[0]), 0);
  EXPECT_EQ(tries.FindNode("N10"), 0);
  EXPECT_EQ(tries.FindPart("R10"), &parts[0]);
  EXPECT_EQ(tries.FindPart("R11"), &parts[10]);
  // Outside the alphabet.
  ASSERT_EQ(tries.AddNodeName("A#B", 77), 0);
  EXPECT_EQ(tries.FindNode("a#b"), 77);
  tries.Reset();
  EXPECT_EQ(tries.FindNode("N10"), -1);
  EXPECT_EQ(tries.FindPart("R11"), nullptr);
  EXPECT_EQ(tries.FindNode("A#B"), -1);
}

}  // namespace
}  // namespace orvx
