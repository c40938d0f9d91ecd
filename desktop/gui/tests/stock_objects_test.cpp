/*
 * Checks the shared pens and brushes and the colour slots they are made from. InitColors fills the
 * slots and MakeStockGdiObjects then builds from them, so the tests call the two in that order.
 * The first test needs no application; the second registers a display service and compares the
 * slots with the Qt palette.
 */
#include "desktop/gui/stock_objects.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPalette>

#include "core/profile/palette.h"
#include "desktop/gui/display_info.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/qt_test_app.h"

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
  // System colours are compared with their slots, not with numbers, because they depend on the
  // display.
  EXPECT_EQ(s.windowBrush.colour, ProgramColor(kColorSlotWindow));
  EXPECT_EQ(s.faceBrush.colour, ProgramColor(kColorSlotButtonFace));
  EXPECT_EQ(s.shadowPen.colour, ProgramColor(kColorSlotButtonShadow));
  // Freeing keeps the system-colour objects.
  FreeStockGdiObjects();
  EXPECT_FALSE(StockObjects().made);
  EXPECT_EQ(StockObjects().faceBrush.colour, ProgramColor(kColorSlotButtonFace));
}

class SystemColours : public QtAppTest {};

TEST_F(SystemColours, SlotsComeFromTheApplicationPalette) {
  QtDisplayInfo display;
  // The service is a local object, so it must be unregistered before the test ends.
  Services::SetDisplay(&display);
  InitColors();
  const QPalette palette = QGuiApplication::palette();
  EXPECT_EQ(ProgramColor(kColorSlotButtonFace), FromQColor(palette.color(QPalette::Button)));
  EXPECT_EQ(ProgramColor(kColorSlotButtonShadow), FromQColor(palette.color(QPalette::Dark)));
  EXPECT_EQ(ProgramColor(kColorSlotWindow), FromQColor(palette.color(QPalette::Base)));
  MakeStockGdiObjects();
  EXPECT_EQ(StockObjects().faceBrush.colour, FromQColor(palette.color(QPalette::Button)));
  // Faces: fixed pitch only when installed and of fixed pitch.
  EXPECT_FALSE(display.IsFixedPitchFace("No Such Face"));
  // The font may not be installed, so these checks run only where it is. The lower-case name shows
  // that case does not matter.
  if (QFontDatabase::families().contains("DejaVu Sans Mono")) {
    EXPECT_TRUE(display.IsFixedPitchFace("dejavu sans mono"));
    EXPECT_FALSE(display.IsFixedPitchFace("DejaVu Sans"));
  }
  Services::SetDisplay(nullptr);
  // Fills the slots again without the display, so that this palette does not carry over into later
  // tests.
  InitColors();
}

}  // namespace
}  // namespace orvx
