// The curve fit dialog offscreen, run as command 18376 runs it: Add and OK
// make a line fit with its label under one "Tread Lines" undo step and the
// numbers of a least-squares fit; an existing fit switched to a polynomial
// keeps its object and its look; turning its texts off drops the label,
// deleting the entry drops both; Defaults puts a moved label back; a curve
// dropped on the fit list adds a fit; Cancel changes nothing.
// Reference values: numpy.polyfit on x = 0..5, y = 1, 2.7, 5.2, 6.8, 9.1,
// 10.9 (line: b = 2.0085714285714285, a = 0.928571428571427, RMS error
// 0.17015399187906502; over 1..4: b = 2.08, a = 0.75; order 2:
// -0.005357142857142689, 2.0353571428571424, 0.9107142857142845, RMS error
// 0.16962844550313338).
// The documents come before any Qt header (whose "slots" macro they would
// meet).
// clang-format off
#include "engine/context/documents.h"
#include "desktop/plot_view/curve_fit_dlg.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/gui/tests/qt_test_app.h"
#include "plots/curvefit/curve_fit.h"
#include "desktop/plot_view/plot_element_dlg.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PointDoc;

constexpr double kB = 2.0085714285714285, kA = 0.928571428571427;
constexpr double kQuad[3] = {0.9107142857142845, 2.0353571428571424, -0.005357142857142689};

class CurveFitDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 2, doc.recordTotal, &doc.recordCapacity, 2), 0);
    doc.recordTotal = doc.recordCount = 2;
    doc.columns = {{0, 1, 2, 3, 4, 5}, {1.0, 2.7, 5.2, 6.8, 9.1, 10.9}};
    for (int i = 0; i < 2; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      c.aliasId = 40 + i;
      c.xColumn = 0;
      c.yColumn = 1;
      c.firstPoint = {0};
      c.lastPoint = {5};
      c.currentPoint = 5;
      c.branchStarts = {0};
      c.expressionText[0] = "T";
      c.expressionText[1] = i == 0 ? "V(OUT)" : "V(IN)";
    }
    doc.plotRecords[1].hidden = 1;  // not offered
    window = std::make_unique<CPlotViewWnd>(&doc);
    doc.view = window.get();  // undo steps are kept for a document with a window
  }
  void TearDown() override {
    doc.view = nullptr;
    window.reset();
    doc.graphicObjects.FreeAll();
  }
  // Runs command 18376's dialog with the steps done on it once it is up.
  bool Run(const std::function<void(CCurveFitDlg&)>& steps) {
    QTimer::singleShot(0, [steps] {
      auto* dialog = dynamic_cast<CCurveFitDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      steps(*dialog);
    });
    return RunCurveFitDialog(*window);
  }
  static void Click(CCurveFitDlg& d, int id, bool on) {
    d.Item<QAbstractButton>(id)->setChecked(on);
    d.OnCommand(id);
  }
  static void Type(CCurveFitDlg& d, int id, const char* text) {
    d.Item<QLineEdit>(id)->setText(text);
    d.OnCommand(id);
  }
  std::vector<PlotGraphicObject*> Objects(int kind) {
    std::vector<PlotGraphicObject*> out;
    for (CNode* n = doc.graphicObjects.head; n; n = n->next) {
      auto* o = static_cast<PlotGraphicObject*>(n);
      if (kind == 0 || o->objectKind == kind) out.push_back(o);
    }
    return out;
  }
  PointDoc doc;
  std::unique_ptr<CPlotViewWnd> window;
};

TEST_F(CurveFitDlgTest, AddAndOkMakeALineFitAndItsLabelInOneUndoStep) {
  const int steps = doc.undoList.count;
  EXPECT_TRUE(Run([](CCurveFitDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Curve Fit");
    ASSERT_EQ(d.CurveList()->count(), 1);  // the hidden curve is not offered
    EXPECT_EQ(d.CurveList()->item(0)->text(), "V(OUT)");
    EXPECT_EQ(d.FitList()->count(), 0);
    EXPECT_FALSE(d.GetDlgItem(kFitXFrom)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem(kFitDeleteButton)->isEnabled());
    d.OnCommand(kFitAddButton);
    ASSERT_EQ(d.FitList()->count(), 1);
    EXPECT_EQ(d.FitList()->item(0)->text(), "V(OUT)");
    EXPECT_EQ(d.Item<QLineEdit>(kFitXFrom)->text(), "Auto");
    EXPECT_EQ(d.Item<QLineEdit>(kFitXTo)->text(), "Auto");
    EXPECT_EQ(d.Item<QLineEdit>(kFitCutoff)->text(), "0");
    EXPECT_EQ(d.Item<QLineEdit>(kFitThreshold)->text(), "0.2");
    EXPECT_TRUE(d.Item<QRadioButton>(kFitLineRadio)->isChecked());
    for (int id : {kFitShowFormula, kFitPlaceLabel, kFitShowRms})
      EXPECT_TRUE(d.Item<QCheckBox>(id)->isChecked()) << id;
    // The polynomial's settings wait for a polynomial.
    EXPECT_TRUE(d.GetDlgItem(kFitXFrom)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem(kFitCutoff)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem(kFitOrderCombo)->isEnabled());
    d.accept();
  }));
  EXPECT_EQ(doc.undoList.count, steps + 1);
  ASSERT_NE(doc.CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(doc.CurrentUndoRecord()->label, "Tread Lines");
  const auto lines = Objects(kObjLine);
  const auto texts = Objects(kObjText);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(texts.size(), 1u);
  const PlotGraphicObject& line = *lines[0];
  ASSERT_NE(line.curveFit, nullptr);
  EXPECT_EQ(line.curveFit->curveId, 40);
  EXPECT_NEAR(line.x1, 0, 1e-12);
  EXPECT_NEAR(line.y1, kA, 1e-12);
  EXPECT_NEAR(line.x2, 5, 1e-12);
  EXPECT_NEAR(line.y2, 5 * kB + kA, 1e-12);
  EXPECT_EQ(FindCurveFitLabel(doc, line), texts[0]);
  EXPECT_STREQ(texts[0]->text, "V(OUT)=2.009*T+928.571m\nRMS Error=170.154m");
  EXPECT_NEAR(texts[0]->x1, 2.5, 1e-12);
  EXPECT_NEAR(texts[0]->y1, 2.5 * kB + kA, 1e-12);

  // Cancel after an Add changes nothing.
  EXPECT_FALSE(Run([](CCurveFitDlg& d) {
    d.OnCommand(kFitAddButton);
    EXPECT_EQ(d.FitList()->count(), 2);
    d.reject();
  }));
  EXPECT_EQ(Objects(0).size(), 2u);
  EXPECT_EQ(doc.undoList.count, steps + 1);

  // One undo takes the fit and its label away; redo brings both back.
  doc.UndoRedoCommand(1);
  EXPECT_TRUE(Objects(0).empty());
  doc.UndoRedoCommand(0);
  ASSERT_EQ(Objects(kObjLine).size(), 1u);
  ASSERT_NE(Objects(kObjLine)[0]->curveFit, nullptr);
  EXPECT_EQ(Objects(kObjLine)[0]->curveFit->curveId, 40);
  EXPECT_EQ(Objects(kObjText).size(), 1u);
}

// Line Properties opens the element editor on the fit's line in quiet
// mode: no case choice and no Apply; its pen style goes to the fit, and no
// "Change Object" step is left behind.
TEST_F(CurveFitDlgTest, LinePropertiesEditTheFitsLookInTheElementEditor) {
  ASSERT_TRUE(Run([](CCurveFitDlg& d) {
    d.OnCommand(kFitAddButton);
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
      auto* editor = dynamic_cast<CPlotElementDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      seen = true;
      for (int id : {3502, 3503, 12321, 18813})
        if (QWidget* control = editor->GetDlgItem(id)) {
          EXPECT_FALSE(control->isEnabled()) << id;
        }
      auto* pen = editor->Item<QComboBox>(18810);
      ASSERT_NE(pen, nullptr);
      ASSERT_GT(pen->count(), 2);
      pen->setCurrentIndex(2);
      editor->accept();
    });
    d.OnCommand(kFitLineProperties);
    EXPECT_TRUE(seen);
    d.accept();
  }));
  PlotGraphicObject* fit = Objects(kObjLine).at(0);
  EXPECT_NE(fit->style[1], 0);
  EXPECT_STREQ(doc.CurrentUndoRecord()->label, "Tread Lines");
}

TEST_F(CurveFitDlgTest, AFitBecomesAPolynomialLosesItsLabelAndGoes) {
  // The line's look from the line properties' editor.
  ASSERT_TRUE(Run([](CCurveFitDlg& d) {
    d.OnCommand(kFitAddButton);
    d.editLine = [](PlotGraphicObject& line) {
      EXPECT_EQ(line.objectKind, kObjLine);
      line.lineColour = 0x0000ff;
      line.style[1] = 2;
      return true;
    };
    d.OnCommand(kFitLineProperties);
    d.accept();
  }));
  PlotGraphicObject* fit = Objects(kObjLine).at(0);
  EXPECT_EQ(fit->lineColour, 0x0000ffu);
  EXPECT_EQ(fit->style[1], 2);
  PlotGraphicObject* label = Objects(kObjText).at(0);

  // The same object, now a polyline through the order-2 polynomial.
  ASSERT_TRUE(Run([](CCurveFitDlg& d) {
    ASSERT_EQ(d.FitList()->count(), 1);
    EXPECT_TRUE(d.Item<QRadioButton>(kFitLineRadio)->isChecked());
    Click(d, kFitPolynomialRadio, true);
    EXPECT_FALSE(d.Item<QRadioButton>(kFitLineRadio)->isChecked());
    EXPECT_TRUE(d.GetDlgItem(kFitOrderCombo)->isEnabled());
    EXPECT_TRUE(d.GetDlgItem(kFitCutoff)->isEnabled());
    EXPECT_EQ(d.Item<QComboBox>(kFitOrderCombo)->currentText(), "2");
    EXPECT_EQ(d.Item<QComboBox>(kFitOrderCombo)->count(), 9);  // Auto, 1 .. 8
    d.accept();
  }));
  ASSERT_EQ(Objects(0).size(), 2u);
  EXPECT_EQ(fit->objectKind, kObjPolygon);
  EXPECT_EQ(Objects(kObjText).at(0), label);
  ASSERT_EQ(fit->pointCount, 6);
  for (int i = 0; i < 6; ++i) {
    const double x = i;
    EXPECT_NEAR(fit->points[2 * i], x, 1e-12);
    EXPECT_NEAR(fit->points[2 * i + 1], kQuad[0] + kQuad[1] * x + kQuad[2] * x * x, 1e-9) << i;
  }
  EXPECT_STREQ(label->text, "V(OUT) = 910.714m +2.035*T -5.357m*T^2\nRMS Error=169.628m");

  // Neither formula nor RMS error: the label goes, the fit stays.
  ASSERT_TRUE(Run([](CCurveFitDlg& d) {
    Click(d, kFitShowFormula, false);
    Click(d, kFitShowRms, false);
    d.accept();
  }));
  ASSERT_EQ(Objects(0).size(), 1u);
  EXPECT_EQ(Objects(0)[0], fit);

  // An entry deleted: its fit goes.
  ASSERT_TRUE(Run([](CCurveFitDlg& d) {
    d.OnCommand(kFitDeleteButton);
    EXPECT_EQ(d.FitList()->count(), 0);
    EXPECT_FALSE(d.GetDlgItem(kFitDefaults)->isEnabled());
    d.accept();
  }));
  EXPECT_TRUE(Objects(0).empty());
}

TEST_F(CurveFitDlgTest, DefaultsPutAMovedLabelBackAndADroppedCurveAddsAFit) {
  // Over 1..4, the label left where the user puts it.
  ASSERT_TRUE(Run([](CCurveFitDlg& d) {
    d.OnCommand(kFitAddButton);
    Type(d, kFitXFrom, "1");
    Type(d, kFitXTo, "4");
    Click(d, kFitPlaceLabel, false);
    d.accept();
  }));
  PlotGraphicObject* line = Objects(kObjLine).at(0);
  PlotGraphicObject* label = Objects(kObjText).at(0);
  EXPECT_NEAR(line->x1, 1, 1e-12);
  EXPECT_NEAR(line->y1, 2.08 + 0.75, 1e-12);
  EXPECT_NEAR(line->x2, 4, 1e-12);
  EXPECT_NEAR(line->y2, 4 * 2.08 + 0.75, 1e-12);
  EXPECT_NEAR(label->x1, 2.5, 1e-12);  // never placed yet: placed once
  label->x1 = label->y1 = 3;
  ComputeCurveFits(doc, 0);
  EXPECT_EQ(label->x1, 3);

  ASSERT_TRUE(Run([](CCurveFitDlg& d) {
    EXPECT_EQ(d.Item<QLineEdit>(kFitXFrom)->text(), "1");
    EXPECT_FALSE(d.Item<QCheckBox>(kFitPlaceLabel)->isChecked());
    d.OnCommand(kFitDefaults);
    EXPECT_EQ(d.Item<QLineEdit>(kFitXFrom)->text(), "Auto");
    EXPECT_TRUE(d.Item<QCheckBox>(kFitPlaceLabel)->isChecked());
    Click(d, kFitPlaceLabel, false);
    // The curve dragged onto the fit list, before the first entry.
    QMimeData data;
    data.setData(kCurveFitDragFormat, d.CurveList()->GetDragData(0));
    ASSERT_TRUE(d.FitList()->Drop(&data, Qt::CopyAction, QPoint(4, 4)));
    ASSERT_EQ(d.FitList()->count(), 2);
    EXPECT_EQ(d.FitList()->currentRow(), 0);
    EXPECT_EQ(d.FitList()->item(0)->text(), "V(OUT)");
    ASSERT_NE(d.SelectedItem(), nullptr);
    EXPECT_EQ(d.SelectedItem()->curve, 0);
    EXPECT_EQ(d.SelectedItem()->fit, nullptr);
    d.accept();
  }));
  ASSERT_EQ(Objects(kObjLine).size(), 2u);
  // The reset label is placed again on the whole curve's fit.
  EXPECT_NEAR(label->x1, 2.5, 1e-12);
  EXPECT_NEAR(label->y1, 2.5 * kB + kA, 1e-12);
}

}  // namespace
}  // namespace orvx
