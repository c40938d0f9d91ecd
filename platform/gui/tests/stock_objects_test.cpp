#include "platform/gui/stock_objects.h"

#include <gtest/gtest.h>

#include "core/profile/palette.h"

namespace orvx {
namespace {

TEST(StockObjects, MadeFromFixedAndSystemColours) {
  InitColors();
  MakeStockGdiObjects();
  const StockGdiObjects& s = StockObjects();
  EXPECT_TRUE(s.made);
  EXPECT_EQ(s.blackPen.colour, 0u);
  EXPECT_EQ(s.whitePen.colour, 0xFFFFFFu);
  EXPECT_EQ(s.nullPen.dash, kPenNull);
  EXPECT_EQ(s.nullBrush.kind, BrushSpec::Hollow);
  EXPECT_EQ(s.halftoneBrush.kind, BrushSpec::Pattern);
  EXPECT_EQ(s.halftoneBrush.fillIndex, kHalftoneBrushIndex);
  EXPECT_EQ(s.windowBrush.colour, ProgramColor(kColorSlotWindow));
  EXPECT_EQ(s.faceBrush.colour, ProgramColor(kColorSlotButtonFace));
  EXPECT_EQ(s.shadowPen.colour, ProgramColor(kColorSlotButtonShadow));
  // Freeing keeps the system-colour objects.
  FreeStockGdiObjects();
  EXPECT_FALSE(StockObjects().made);
  EXPECT_EQ(StockObjects().faceBrush.colour, ProgramColor(kColorSlotButtonFace));
}

}  // namespace
}  // namespace orvx
