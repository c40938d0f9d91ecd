// The element editor of a plot's objects offscreen: a polygon's nine point
// rows, the scroll bar only with more points, a row's Insert and Delete (a
// polygon keeps three points), and Apply writing the points into the
// object; a measure's curve and run case; a region box's corners.
#include "desktop/plot_view/plot_element_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class PlotElementDlgTest : public QtAppTest {
 protected:
  void TearDown() override { FreePlotGraphicObject(&polygon_); }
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
  Click(dialog, kPolygonInsertFirst + 1);
  ASSERT_EQ(dialog.Points().Count(), 4);
  EXPECT_EQ(Text(dialog, kPolygonXFirst + 1), "0");
  EXPECT_EQ(Text(dialog, kPolygonXFirst + 2), "1");
  // A typed edge word is kept as such.
  auto* y = dialog.Item<QLineEdit>(kPolygonYFirst + 1);
  y->setText("max");
  emit y->editingFinished();
  EXPECT_EQ(y->text(), "MAX");
  Click(dialog, kPolygonDeleteFirst);
  ASSERT_EQ(dialog.Points().Count(), 3);
  Click(dialog, 12321);
  ASSERT_EQ(polygon_.pointCount, 3);
  EXPECT_EQ(polygon_.points[0], 0.0);
  EXPECT_EQ(polygon_.pointEdges[1], 2);
  EXPECT_EQ(polygon_.points[2], 1.0);
  EXPECT_TRUE(dialog.Changed());
}

// A measure offers the curves of its plot and, in a run of several cases,
// one case: the view's when it has none. Apply moves it to the chosen curve
// (through the view, which keeps its place) and gives it the case.
TEST_F(PlotElementDlgTest, AMeasureChoosesItsCurveAndItsCase) {
  PlotGraphicObject measure{};
  measure.objectKind = kObjHorizontalMeasure;
  measure.recordIndex = measure.recordIndex2 = 4;
  measure.width = 1;
  measure.branch = -1;
  PlotElementPlot plot;
  plot.curves = {4, 7};
  plot.curveNames = {"v(OUT)", "v(IN)"};
  plot.branchCount = 3;
  plot.branchTitle = [](int branch) { return branch == 1 ? std::string("R1=2k") : std::string(); };
  plot.viewBranch = 2;
  std::vector<int> movedTo;
  plot.moveToCurve = [&](PlotGraphicObject& o, int curve) {
    movedTo.push_back(curve);
    o.recordIndex = o.recordIndex2 = curve;
  };
  CPlotElementDlg dialog(&measure, nullptr);
  dialog.plot = &plot;
  dialog.Initialize();
  dialog.show();
  auto* curves = dialog.Item<QComboBox>(18816);
  auto* cases = dialog.Item<QComboBox>(18813);
  ASSERT_TRUE(curves && cases);
  EXPECT_TRUE(curves->isVisible());
  ASSERT_EQ(curves->count(), 2);
  EXPECT_EQ(curves->currentText(), "v(OUT)");
  // No case of its own: all cases, the list empty and off.
  EXPECT_TRUE(dialog.Item<QRadioButton>(3502)->isChecked());
  EXPECT_FALSE(cases->isEnabled());
  EXPECT_EQ(cases->count(), 0);
  Click(dialog, 3503);
  EXPECT_TRUE(cases->isEnabled());
  ASSERT_EQ(cases->count(), 3);
  EXPECT_EQ(cases->itemText(1), "R1=2k");
  EXPECT_EQ(cases->itemText(0), "Case 1");  // a case without a title
  EXPECT_EQ(cases->currentIndex(), 2);
  curves->setCurrentIndex(1);
  Click(dialog, 12321);
  EXPECT_EQ(movedTo, std::vector<int>{7});
  EXPECT_EQ(measure.recordIndex, 7);
  EXPECT_EQ(measure.branch, 2);
  EXPECT_TRUE(dialog.Changed());
  // All cases again: the list is emptied and the tag belongs to none.
  Click(dialog, 3502);
  EXPECT_EQ(cases->count(), 0);
  Click(dialog, 12321);
  EXPECT_EQ(measure.branch, -1);
  FreePlotGraphicObject(&measure);
}

// A tag on a point has no curve to choose; without a plot no case either.
TEST_F(PlotElementDlgTest, ATagWithoutItsPlotOffersNoCase) {
  PlotGraphicObject tag{};
  tag.objectKind = kObjTag;
  tag.width = 1;
  tag.branch = -1;
  CPlotElementDlg dialog(&tag, nullptr);
  dialog.Initialize();
  dialog.show();
  EXPECT_FALSE(dialog.GetDlgItem(18816)->isVisible());
  EXPECT_FALSE(dialog.GetDlgItem(3503)->isEnabled());
  Click(dialog, 3503);
  EXPECT_FALSE(dialog.Item<QComboBox>(18813)->isEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(1767)->isVisible());
  FreePlotGraphicObject(&tag);
}

// A plot's region box: the "Region Enable" editor with its pen and fill and
// its rounded corners; the formula belongs to a schematic's box only.
TEST_F(PlotElementDlgTest, ARegionBoxEditsItsCorners) {
  PlotGraphicObject box{};
  box.objectKind = kObjRegionEnable;
  box.width = 1;
  box.lineColour = 0;
  box.fillColour = kDefaultFill;
  box.fillPattern = kNoHatch;
  EXPECT_EQ(PlotElementTemplate(kObjRegionEnable), 15850);
  CPlotElementDlg dialog(&box, nullptr);
  dialog.Initialize();
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Region Enable");
  EXPECT_FALSE(dialog.GetDlgItem(116)->isVisible());
  EXPECT_FALSE(dialog.GetDlgItem(15852)->isVisible());
  EXPECT_TRUE(dialog.GetDlgItem(19866)->isVisible());
  auto* rounded = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(18804));
  ASSERT_NE(rounded, nullptr);
  EXPECT_FALSE(rounded->isChecked());
  rounded->setChecked(true);
  Click(dialog, 12321);
  EXPECT_EQ(box.flags2 & 0x2, 0x2u);
  EXPECT_TRUE(dialog.Changed());
}

}  // namespace
}  // namespace orvx
