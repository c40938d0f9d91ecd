// The element editor of a plot's polygon offscreen: nine point rows, the
// scroll bar only with more points, a row's Insert and Delete (a polygon
// keeps three points), and Apply writing the points into the object.
#include "plots/view/plot_element_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>

#include "engine/analysis/documents/plot_graphic_object.h"
#include "platform/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class PlotElementDlgTest : public QtAppTest {
 protected:
  // Runs after the test body, so the dialogs, which are locals there, are already destroyed when
  // the points they edited are freed.
  void TearDown() override { FreePlotGraphicObject(&polygon_); }
  // Point i is (i, 10 * i), so the text in a row tells which point it shows: point 9 reads 9 and
  // 90. The object is reset without freeing it, so a test that calls this twice has to free the
  // earlier points itself.
  PlotGraphicObject& Polygon(int points) {
    polygon_ = PlotGraphicObject{};
    polygon_.objectKind = kObjPolygon;
    polygon_.lineColour = 0;
    polygon_.fillColour = kDefaultFill;
    polygon_.width = 1;
    polygon_.fillPattern = kNoHatch;
    EXPECT_EQ(EnsurePolygonCapacity(polygon_, points), 0);
    for (int i = 0; i < points; ++i) {
      polygon_.points[2 * i] = i;
      polygon_.points[2 * i + 1] = 10.0 * i;
    }
    return polygon_;
  }
  static QString Text(CPlotElementDlg& dialog, int id) { return dialog.Item<QLineEdit>(id)->text(); }
  static void Click(CPlotElementDlg& dialog, int id) { dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click(); }
  PlotGraphicObject polygon_{};
};

TEST_F(PlotElementDlgTest, PolygonRowsScrollOnlyPastNinePoints) {
  for (int count : {9, 10}) {
    CPlotElementDlg dialog(&Polygon(count), nullptr);
    dialog.Initialize();
    dialog.show();
    auto* bar = dialog.Item<QScrollBar>(kPolygonScroll);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->isVisible(), count > 9) << count;
    if (count == 10) {
      EXPECT_EQ(bar->pageStep(), 9);
      // Ten points less nine rows leave one step. At position 1 the first row shows point 1 and
      // the ninth shows point 9, whose y is 90.
      EXPECT_EQ(bar->maximum(), 1);
      bar->setValue(1);
      EXPECT_EQ(Text(dialog, kPolygonXFirst), "1");
      EXPECT_EQ(Text(dialog, kPolygonYFirst + 8), "90");
    }
    FreePlotGraphicObject(&polygon_);
  }
}

TEST_F(PlotElementDlgTest, InsertAndDeleteKeepThreePointsAndApplyWritesThem) {
  CPlotElementDlg dialog(&Polygon(3), nullptr);
  dialog.Initialize();
  dialog.show();
  EXPECT_FALSE(dialog.GetDlgItem(kPolygonXFirst + 3)->isVisible());
  Click(dialog, kPolygonDeleteFirst);
  EXPECT_EQ(dialog.Points().Count(), 3);
  EXPECT_FALSE(dialog.Changed());
  // The new point goes in before the clicked row: row 1 now holds it with x 0, and the old point 1
  // moves down to row 2.
  Click(dialog, kPolygonInsertFirst + 1);
  ASSERT_EQ(dialog.Points().Count(), 4);
  EXPECT_EQ(Text(dialog, kPolygonXFirst + 1), "0");
  EXPECT_EQ(Text(dialog, kPolygonXFirst + 2), "1");
  // A typed edge word is kept as such.
  auto* y = dialog.Item<QLineEdit>(kPolygonYFirst + 1);
  y->setText("max");
  // QLineEdit does not emit editingFinished on setText, so the test emits it to make the dialog
  // take the typed text.
  emit y->editingFinished();
  EXPECT_EQ(y->text(), "MAX");
  // With four points the delete goes through. The inserted point becomes point 0, so its y edge is
  // checked at pointEdges[1] and the old point 1 supplies points[2].
  Click(dialog, kPolygonDeleteFirst);
  ASSERT_EQ(dialog.Points().Count(), 3);
  Click(dialog, 12321);
  ASSERT_EQ(polygon_.pointCount, 3);
  EXPECT_EQ(polygon_.points[0], 0.0);
  EXPECT_EQ(polygon_.pointEdges[1], 2);
  EXPECT_EQ(polygon_.points[2], 1.0);
  EXPECT_TRUE(dialog.Changed());
}

}  // namespace
}  // namespace orvx
