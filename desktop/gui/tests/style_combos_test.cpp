/*
 * Checks the combos that offer line ends, hatches and pen styles as small painted samples. The
 * fill functions load the entries and select the one for a given code. The painting tests then
 * draw single entries into an image and look at chosen pixels: row 6 holds the line, and the rows
 * above it show the background or a marker. Colours are taken from the combo's own palette, so the
 * tests do not depend on a theme.
 */
#include "desktop/gui/style_combos.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "desktop/gui/dialog2.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class StyleCombosTest : public QtAppTest {};

// One entry painted on its own, 60 x 14 pixels.
template <typename Combo>
QImage Paint(Combo& combo, int item, StyleItemState state = {}) {
  // RGB32 pixels read back as opaque, like QColor::rgb(), so the two can be compared directly.
  QImage image(60, 14, QImage::Format_RGB32);
  // Magenta marks whatever the combo leaves unpainted.
  image.fill(Qt::magenta);
  QPainter painter(&image);
  combo.DrawItem(painter, image.rect(), item, state);
  return image;
}

// The middle row as '#' (ink) and '.' (anything else).
std::string MiddleRow(const QImage& image, const QColor& ink) {
  std::string row;
  // The image is 14 pixels high, and row 6 is where the samples draw their line.
  for (int x = 0; x < image.width(); ++x) row += image.pixel(x, 6) == ink.rgb() ? '#' : '.';
  return row;
}

TEST_F(StyleCombosTest, FillsSelectTheValueGiven) {
  CLineEndCombo start;
  start.startEnd = 1;
  // One code holds both ends: 0x2001 is 0x2000 for the start and 1 for the end. Each combo selects
  // only its own part.
  FillLineEndCombo(&start, 0x2001);
  EXPECT_EQ(start.count(), 5);
  EXPECT_EQ(ComboGetSelData(&start), 0x2000);
  CLineEndCombo end;
  FillLineEndCombo(&end, 0x2001);
  EXPECT_EQ(ComboGetSelData(&end), 1);

  CHatchStyleCombo hatch;
  FillHatchCombo(&hatch, kHatchSolid);
  EXPECT_EQ(hatch.currentIndex(), 0);
  EXPECT_EQ(ComboGetSelData(&hatch), kHatchSolid);
  SelectHatchFromCode(&hatch, 3);
  EXPECT_EQ(ComboGetSelData(&hatch), 3);
  // The newline character selects the solid hatch, whereas 3 above finds the entry with that same
  // number.
  SelectHatchFromCode(&hatch, '\n');
  EXPECT_EQ(ComboGetSelData(&hatch), kHatchSolid);

  CPenStyleCombo pen;
  FillStyleCombo(&pen, 4);
  EXPECT_EQ(pen.count(), 11);
  EXPECT_EQ(ComboGetSelData(&pen), 4);
  CPenStyleCombo none;
  // A style of -1 leaves the combo without a selection instead of falling back to the first entry.
  FillStyleCombo(&none, -1);
  EXPECT_EQ(none.currentIndex(), -1);
}

TEST_F(StyleCombosTest, ItemHeightFollowsTheDialogFont) {
  CDialog2 dialog(0, nullptr);
  QFont font = dialog.font();
  font.setPointSize(10);
  dialog.setFont(font);
  CPenStyleCombo combo;
  // The parent is set before filling, because the expected height is measured in the units of the
  // dialog's font. The combo is destroyed before the dialog and leaves it by itself.
  combo.setParent(&dialog);
  FillStyleCombo(&combo, 0);
  EXPECT_EQ(combo.itemHeight, dialog.UnitsToPixelsY(10) + 2);
}

TEST_F(StyleCombosTest, SamplesUseTheInkOfTheState) {
  CPenStyleCombo pen;
  FillStyleCombo(&pen, 0);
  // For the solid line that makes 2 blank, 55 inked and 3 blank columns, 60 in all, with ink from
  // column 2 to column 56.
  const QColor ink = pen.palette().color(QPalette::Text);
  // Inset by 2; the line ends one short of the right edge minus one.
  EXPECT_EQ(MiddleRow(Paint(pen, 0), ink), ".." + std::string(55, '#') + "...");
  // Dash 3, gap 1.
  EXPECT_EQ(MiddleRow(Paint(pen, 1), ink).substr(0, 12), "..###.###.##");
  // Dots are one pixel on and one off.
  EXPECT_EQ(MiddleRow(Paint(pen, 2), ink).substr(0, 8), "..#.#.#.");

  StyleItemState disabled;
  disabled.disabled = true;
  const QImage grey = Paint(pen, 0, disabled);
  // Column 10 is read twice: row 6 gives the colour of the line, row 1 that of the background
  // above it.
  EXPECT_EQ(grey.pixel(10, 6), pen.palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(grey.pixel(10, 1), pen.palette().color(QPalette::Button).rgb());
  StyleItemState selected;
  selected.selected = true;
  const QImage chosen = Paint(pen, 0, selected);
  EXPECT_EQ(chosen.pixel(10, 6), pen.palette().color(QPalette::HighlightedText).rgb());
  EXPECT_EQ(chosen.pixel(10, 1), pen.palette().color(QPalette::Highlight).rgb());
  // No entry: nothing but the focus frame.
  EXPECT_EQ(Paint(pen, -1).pixelColor(30, 6), QColor(Qt::magenta));
}

TEST_F(StyleCombosTest, MarkersSitAtTheEndTheComboPicks) {
  // With 1 the combo offers starts and draws the marker on the left; with 0 it offers ends and
  // draws it on the right.
  for (int startEnd : {0, 1}) {
    CLineEndCombo combo;
    combo.startEnd = startEnd;
    FillLineEndCombo(&combo, 0);
    const QColor ink = combo.palette().color(QPalette::Text);
    const QImage triangle = Paint(combo, 1);
    // Above the line only the marker is drawn.
    const bool nearLeft = triangle.pixel(10, 3) == ink.rgb(), nearRight = triangle.pixel(48, 3) == ink.rgb();
    EXPECT_EQ(nearLeft, startEnd == 1);
    EXPECT_EQ(nearRight, startEnd == 0);
    // The plain entry has no ink at the same two points, so what was found there is the marker and
    // not the line.
    const QImage plain = Paint(combo, 0);
    EXPECT_NE(plain.pixel(10, 3), ink.rgb());
    EXPECT_NE(plain.pixel(48, 3), ink.rgb());
    EXPECT_EQ(plain.pixel(30, 6), ink.rgb());
  }
}

TEST_F(StyleCombosTest, HatchesFillTheInsetArea) {
  CHatchStyleCombo combo;
  FillHatchCombo(&combo, 0);
  const QColor ink = combo.palette().color(QPalette::Text);
  const QImage solid = Paint(combo, 0);
  // An inset of 2 in 60 by 14 pixels leaves columns 2 to 57 and rows 2 to 11. Both corners just
  // inside are inked, and their diagonal neighbours outside are not.
  EXPECT_EQ(solid.pixel(2, 2), ink.rgb());
  EXPECT_EQ(solid.pixel(57, 11), ink.rgb());
  EXPECT_NE(solid.pixel(1, 1), ink.rgb());
  EXPECT_NE(solid.pixel(58, 12), ink.rgb());
  const QImage vertical = Paint(combo, 2);
  int inked = 0;
  // Of the 56 columns inside the inset some but not all may be inked, which tells a hatch from
  // both an empty and a solid area.
  for (int x = 2; x < 58; ++x) inked += vertical.pixel(x, 6) == ink.rgb();
  EXPECT_GT(inked, 0);
  EXPECT_LT(inked, 56);
}

TEST_F(StyleCombosTest, CurveStyleCombosListTheNamesInCodeOrder) {
  QComboBox plot, marker;
  FillPlotStyleCombo(&plot);
  FillMarkerStyleCombo(&marker);
  ASSERT_EQ(plot.count(), 4);
  ASSERT_EQ(marker.count(), 4);
  EXPECT_EQ(plot.itemText(1).toStdString(), "Popsicle");
  EXPECT_EQ(marker.itemText(2).toStdString(), "Open Squares");
  // The stored number equals the position, so for markers the index can stand for the code.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(marker.itemData(i).toInt(), i);
}

}  // namespace
}  // namespace orvx
