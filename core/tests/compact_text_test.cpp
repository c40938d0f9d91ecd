#include "core/str/compact_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace orvx {
namespace {

// Texts on both sides of the six bytes kept in place, a zero byte inside,
// copies, moves, and assignment from the text's own bytes.
TEST(CompactText, HoldsEveryTextItIsGiven) {
  const std::string zero("a\0b", 3);
  for (const std::string& text : {std::string(), std::string("1"), std::string("10k"), std::string("123456"),
                                  std::string("1234567"), std::string(300, 'x'), zero}) {
    CompactText held(text);
    EXPECT_EQ(held.size(), text.size());
    EXPECT_EQ(held.view(), text);
    EXPECT_EQ(held.c_str()[text.size()], '\0');
    EXPECT_EQ(held.empty(), text.empty());
    CompactText copy = held;
    EXPECT_TRUE(copy == held);
    CompactText moved = std::move(copy);
    EXPECT_EQ(moved.view(), text);
    EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from text is empty
    moved = moved.view().substr(text.size() / 2);
    EXPECT_EQ(moved.view(), text.substr(text.size() / 2));
    held = "";
    EXPECT_TRUE(held.empty());
    EXPECT_STREQ(held.c_str(), "");
  }
  // A caller that assigns the held text's own view and reads on through it
  // (an expression compiled from the text it is kept as).
  CompactText own = "1/(1+S/(2*PI*F+1))";
  const std::string_view view = own.view();
  own = view;
  EXPECT_EQ(view, "1/(1+S/(2*PI*F+1))");
  own = view.substr(2);
  EXPECT_EQ(own.view(), "(1+S/(2*PI*F+1))");
  CompactText name = "R1";
  name = std::string("a much longer sub-device name");
  EXPECT_EQ(name, "a much longer sub-device name");
  name.clear();
  EXPECT_TRUE(name.empty());
  static_assert(sizeof(CompactText) == sizeof(char*));
}

}  // namespace
}  // namespace orvx
