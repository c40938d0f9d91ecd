#include "schematic/hover_text.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(HoverText, Pieces) {
  EXPECT_EQ(GridPositionText(-3, 12), "Grid -3,12");
  EXPECT_EQ(RunValuesHeading(2), "\n\nAverage Values:\n");
  EXPECT_EQ(RunValuesHeading(9), "\n\nLast Values:\n");

  std::string text;
  AppendNodeNames(&text, 7, {});
  EXPECT_EQ(text, "Node Names= 7");
  text = "R1";
  AppendNodeNames(&text, 7, {"out", "vo"});
  EXPECT_EQ(text, "R1 : Node Names= 7,out,vo");
  text.clear();
  AppendRunNodeNames(&text, {"X1.a", "out"});
  EXPECT_EQ(text, "Node Names=X1.a,out");

  text.clear();
  AppendNamedValue(&text, "I", "1.5mA");
  AppendNamedValue(&text, "P", "3mW");
  EXPECT_EQ(text, "\nI=1.5mA P=3mW");

  text.clear();
  const std::string d0 = "D0", a = "A0", v = "1", volts = "2.5";
  AppendBusLineText(&text, &d0, " 4 ", &v, false, true);
  AppendBusLineText(&text, &a, " 5 ", &volts, true, false);
  AppendBusLineText(&text, nullptr, " 6 ", nullptr, false, false);
  EXPECT_EQ(text, "Pin D0: 4 State=1: Pin A0: 5  AC V=2.5:  6 ");
}

}  // namespace
}  // namespace orvx
