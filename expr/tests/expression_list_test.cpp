// A curve text with bracketed lists stands for one text per element.
#include "expr/compiler/expression_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvx {
namespace {

TEST(ExpressionList, ListsExpandInOrderAndOtherTextsStay) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"V(1)", {"V(1)"}},
      {"V([1,2,3])", {"V(1)", "V(2)", "V(3)"}},
      {"[V(A), I(R1)]", {"V(A)", "I(R1)"}},
      {"V([1,2])-V([3,4])", {"V(1)-V(3)", "V(1)-V(4)", "V(2)-V(3)", "V(2)-V(4)"}},
      {"BUFFER[0][1]", {"BUFFER[0][1]"}},             // single indexes are no list
      {"V([MAX(1,2),3])", {"V(MAX(1,2))", "V(3)"}},    // commas inside calls stay with their element
      {"IMPORT(\"a[1,2].txt\",V)", {"IMPORT(\"a[1,2].txt\",V)"}},  // quoted texts are left alone
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    EXPECT_EQ(ExpandExpressionList(nullptr, c.text, items), 0) << c.text;
    EXPECT_EQ(items, c.items) << c.text;
  }
}

TEST(ExpressionList, BadBracketsAndHugeProductsAreRefused) {
  std::vector<std::string> items;
  std::string error;
  EXPECT_EQ(ExpandExpressionList(nullptr, "V([1,2)", items, &error), 10406);
  EXPECT_EQ(error, "V([1,2)");
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(ExpandExpressionList(nullptr, "V(1])", items), 10406);
  // 10 x 10 x 10 items would pass the bound.
  const std::string ten = "[0,1,2,3,4,5,6,7,8,9]";
  EXPECT_EQ(ExpandExpressionList(nullptr, "V(" + ten + ")*" + ten + "*" + ten, items), 5503);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(ExpandExpressionList(nullptr, "V(" + ten + ")*" + ten, items), 0);
  EXPECT_EQ(items.size(), 100u);
}

}  // namespace
}  // namespace orvx
