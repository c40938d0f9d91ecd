// What the element editor stores: the style a type keeps and the formula of
// a checked region box.
#include "desktop/schematic_render/element_dlg.h"

#include <gtest/gtest.h>

#include "core/profile/palette.h"

namespace orvx {
namespace {

TEST(ElementEditor, StylesFollowTheTypeAndRegionFormulas) {
  ItemStyle none{nullptr, ColorNone, ColorNone, 2, 3, 0, 4, 0};
  // A filled type keeps its fill; with neither colour the line is dark red.
  const ItemStyle rect = StyleForType(3, none);
  EXPECT_EQ(rect.borderColour, 0x800000u);
  EXPECT_EQ(rect.fillPattern, 4);
  // A line has no fill and no pattern.
  ItemStyle filled = none;
  filled.fillColour = 0x00FF00;
  const ItemStyle line = StyleForType(1, filled);
  EXPECT_EQ(line.fillColour, ColorNone);
  EXPECT_EQ(line.fillPattern, 10);
  EXPECT_EQ(line.borderColour, 0x800000u);
  EXPECT_EQ(line.weight, 2);

  EXPECT_EQ(RegionFormula("x>1", true), "1");
  EXPECT_EQ(RegionFormula("0", true), "0");
  EXPECT_EQ(RegionFormula("x>1", false), "x>1");
  EXPECT_EQ(ElementTemplate(19), 0);  // title blocks have their own dialog
  EXPECT_EQ(ElementTemplate(18), 15850);
}

}  // namespace
}  // namespace orvx
