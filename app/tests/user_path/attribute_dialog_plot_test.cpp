// The attribute dialog's device plot as a user reaches it: a diode's
// curve, curve colours, the plot frame's bars and drop-downs, a part
// without a model, impedance and pulse plots, breakdown, edited
// parameters, Cancel during a run, definitions and the limits dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/device_plot_runs.h"
#include "app/tests/user_path/attribute_dialog_fixture.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/text_fit.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/spice/model_statement.h"
#include "expr/analysis_type.h"
#include "desktop/gui/painter_dc.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/device_plot_dlg.h"
#include "shell/documents/schematic_run.h"

namespace orvx::testing {
namespace {

// The diode's plot: the dialog's plot list offers its two characteristics,
// Plot opens the plot beside the dialog, as tall as it, and its If vs. Vf
// curve runs from 0.4 to 0.9 V on the diode equation of D1's model DRECT
// (IS 2.5n, N 1.75, RS 0.04): V = N Vt ln(1 + I / IS) + I RS.
TEST_F(AttributeDialogPath, PlotShowsTheDiodesForwardCurve) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  QStringList kinds, covering;
  std::vector<DevicePlotCurve> curves;
  QString title;
  QRect parent, plot;
  bool frameDocumentCurrent = false;
  int typeWhileShown = -2;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (list)
        for (int i = 0; i < list->count(); ++i) kinds << list->itemText(i);
      // The list's text is not covered by the buttons of its row.
      if (list)
        for (auto* other : dialog->findChildren<QPushButton*>())
          if (other->isVisible() && other->geometry().intersects(list->geometry()))
            covering << other->text();
      if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
      if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
        curves = HostedCurves(frame);
        title = frame->windowTitle();
        parent = dialog->frameGeometry();
        plot = frame->frameGeometry();
        // The shown run's document is the program's current plot document,
        // and its kind the current analysis type: the frame took neither.
        frameDocumentCurrent = frame->Document() && CurrentAnalysis().plotDocument &&
                               static_cast<CAPDoc*>(CurrentAnalysis().plotDocument) == frame->Document();
        typeWhileShown = CurrentAnalysisType();
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kinds, (QStringList{"If vs. Vf", "Ir vs. Vr"}));
  EXPECT_TRUE(covering.isEmpty()) << covering.join(", ").toStdString();
  EXPECT_EQ(title, "Plot:DC Analysis");
  EXPECT_TRUE(frameDocumentCurrent);
  EXPECT_EQ(typeWhileShown, kAnalysisDC);
  EXPECT_EQ(CurrentAnalysisType(), kAnalysisKindNone);
  EXPECT_EQ(plot.top(), parent.top());
  EXPECT_EQ(plot.height(), parent.height());
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 500u);
  EXPECT_NEAR(points.front().first, 0.4, 1e-9);
  EXPECT_NEAR(points.back().first, 0.9, 1e-9);
  const double vt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;
  for (const auto& [v, i] : points) {
    ASSERT_GT(i, 0) << v;
    ASSERT_NEAR(1.75 * vt * std::log1p(i / 2.5e-9) + i * 0.04, v, 1e-4) << "at " << v;
  }
}


// A double click on the diode's curve in the plot opens the colour
// dialog; the colour chosen there draws the curve, and still does after
// Plot is pressed again (the refresh keeps the plot's curve styles).
TEST_F(AttributeDialogPath, CurveColourChosenOnThePlotSurvivesARefresh) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  ColorValue before = 0, chosen = 0;
  QColor drawn, redrawn;
  bool colourDialog = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (!button || !button->isEnabled()) return QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      QTest::mouseClick(button, Qt::LeftButton);
      auto* frame = dialog->findChild<CDevicePlotDlg*>();
      QPoint on;
      if (frame) QApplication::processEvents();
      // A grab paints the view, which lays its curves out.
      if (frame && !frame->PlotArea()->grab().isNull() && frame->PointOnCurve(0, &on)) {
        before = DevicePlotCurveStyles()[0].lineColor;
        WhenShown colour("Color", [&](QWidget* d) {
          colourDialog = true;
          if (auto* cell = d->findChild<QPushButton*>("19805")) QTest::mouseClick(cell, Qt::LeftButton);
          QTest::mouseClick(Named<QPushButton>(d, "OK"), Qt::LeftButton);
        });
        QTest::mouseDClick(frame->PlotArea(), Qt::LeftButton, {}, on);
        chosen = DevicePlotCurveStyles()[0].lineColor;
        drawn = frame->PlotArea()->grab().toImage().pixelColor(on);
        QTest::mouseClick(button, Qt::LeftButton);
        QPoint again;
        if (!frame->PlotArea()->grab().isNull() && frame->PointOnCurve(0, &again))
          redrawn = frame->PlotArea()->grab().toImage().pixelColor(again);
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(colourDialog);
  EXPECT_NE(chosen, before);
  EXPECT_EQ(drawn, ToQColor(chosen));
  EXPECT_EQ(redrawn, ToQColor(chosen));
}

// The device plot is the program's plot view over the run's document: the
// frame's bar carries the plot window's tools. Its Cursor button puts the
// view in cursor mode, and a click on the curve then moves the left
// cursor there (it starts at the curve's first point, 0.4 V); the arrow
// tool's button gives the select mode back.
TEST_F(AttributeDialogPath, PlotBarToolsActOnTheHostedPlotView) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  int toolAfterCursor = 0, toolAfterSelect = 0;
  bool cursorChecked = false, viewIsPlotWindow = false;
  double leftBefore = 0, leftAfter = 0, clickedX = 0;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      CDevicePlotDlg* frame = PressPlot(dialog);
      CAPDoc* doc = frame ? frame->Document() : nullptr;
      auto* cursor = frame && frame->PlotBar() ? frame->PlotBar()->findChild<QToolButton*>("17577") : nullptr;
      auto* select = frame && frame->PlotBar() ? frame->PlotBar()->findChild<QToolButton*>("17561") : nullptr;
      QPoint on;
      if (doc && cursor && select && !frame->PlotArea()->grab().isNull() && frame->PointOnCurve(0, &on)) {
        viewIsPlotWindow = dynamic_cast<CPlotViewWnd*>(frame->PlotArea()) != nullptr;
        leftBefore = doc->plotRecords[0].cursorLeft[0];
        QTest::mouseClick(cursor, Qt::LeftButton);
        toolAfterCursor = doc->tool;
        cursorChecked = cursor->isChecked();
        const PlotWaveform& c = doc->plotRecords[0];
        clickedX = PixelToValue(c, 0, 0, on.x());
        QTest::mouseClick(frame->PlotArea(), Qt::LeftButton, {}, on);
        leftAfter = doc->plotRecords[0].cursorLeft[0];
        QTest::mouseClick(select, Qt::LeftButton);
        toolAfterSelect = doc->tool;
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(viewIsPlotWindow);
  EXPECT_EQ(toolAfterCursor, kCmdCursor);
  EXPECT_TRUE(cursorChecked);
  EXPECT_NEAR(leftBefore, 0.4, 1e-9);
  EXPECT_GT(clickedX, 0.5);
  EXPECT_NEAR(leftAfter, clickedX, 0.01);
  EXPECT_EQ(toolAfterSelect, kCmdSelect);
}

// The frame's bar is the attribute plot windows' own tool bar. The arrow of
// its graphics tool lists the drawing shapes, and the one chosen becomes the
// view's tool; the colour button's arrow opens nothing. The cursor tool
// leaves no previous tool behind, and Esc closes the frame (the attribute
// dialog stays).
TEST_F(AttributeDialogPath, PlotFrameBarDropDownsAndClosing) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  bool barIsWindowBar = false, colourOpenedNothing = false, closedByEsc = false, dialogStayed = false;
  QStringList shapes;
  int toolAfterLine = 0, previousTool = -1, previousBefore = -2;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (button && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
      QPointer<CDevicePlotDlg> frame = dialog->findChild<CDevicePlotDlg*>();
      CAPDoc* doc = frame ? frame->Document() : nullptr;
      QWidget* bar = frame ? frame->PlotBar() : nullptr;
      barIsWindowBar = bar && bar->objectName() == "windowToolBar";
      auto* graphic = bar ? bar->findChild<QToolButton*>("17586") : nullptr;
      auto* colour = bar ? bar->findChild<QToolButton*>("17450") : nullptr;
      auto* cursor = bar ? bar->findChild<QToolButton*>("17577") : nullptr;
      if (!doc || !graphic || !colour || !cursor) return;
      auto pressArrow = [](QToolButton* b) {
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
      };
      QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
          shapes << a->text().section('\t', 0, 0);
          if (a->data().toInt() == kCmdLine) menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
      });
      pressArrow(graphic);
      toolAfterLine = doc->tool;
      bool popup = false;
      QTimer::singleShot(0, [&] {
        if (QWidget* p = QApplication::activePopupWidget()) {
          popup = true;
          p->close();
        }
      });
      pressArrow(colour);
      QApplication::processEvents();
      colourOpenedNothing = !popup;
      previousBefore = doc->previousTool;
      QTest::mouseClick(cursor, Qt::LeftButton);
      previousTool = doc->previousTool;
      QTest::keyClick(frame->PlotArea(), Qt::Key_Escape);
      QApplication::processEvents();
      closedByEsc = !frame || !frame->isVisible();
      dialogStayed = dialog->isVisible();
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(barIsWindowBar);
  EXPECT_GE(shapes.size(), 5);
  EXPECT_EQ(toolAfterLine, kCmdLine);
  EXPECT_TRUE(colourOpenedNothing);
  EXPECT_EQ(previousTool, previousBefore);
  EXPECT_TRUE(closedByEsc);
  EXPECT_TRUE(dialogStayed);
}

// An NPN with no model: Plot still acts, tells that the part needs a model
// name, over the plot, and shows the plot empty.
TEST_F(AttributeDialogPath, PlotOfAPartWithoutAModelSaysSoAndDrawsNothing) {
  const std::string file = LowPassWith("without_model", "NPN", 400, {{"PART", "Q8"}, {"MODEL", ""}});
  ASSERT_FALSE(file.empty());
  bool enabled = false, frameShown = false;
  std::vector<DevicePlotCurve> curves{DevicePlotCurve{}};
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "without_model", "Q8", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "NPN", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      enabled = button && button->isVisible() && button->isEnabled();
      if (enabled) {
        user.AnswerDialog("OV11 Error", "OK");
        QTest::mouseClick(button, Qt::LeftButton);
      }
      if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
        frameShown = frame->isVisible();
        curves = HostedCurves(frame);
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(user.DialogsAnswered());
    messages = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(frameShown);
  EXPECT_TRUE(curves.empty());
  bool told = false;
  for (const std::string& m : messages) told = told || m.find("The part Q8 needs a model name.") != std::string::npos;
  EXPECT_TRUE(told);
}

// The low pass's C1 and V1 plotted from their dialogs: C1's "Impedance vs.
// F" runs an AC sweep from 1 kHz to 100 GHz on logarithmic axes, 1/(2 pi f
// C) of its 1u; V1's "Voltage vs. Time" runs two periods (40 ms) of its
// PULSE(1 2 0.1m 1u 1u 10m 20m).
TEST_F(AttributeDialogPath, PlotShowsACapacitorsImpedanceAndASourcesPulse) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  struct Seen {
    QStringList kinds, overlapping;
    QString title;
    std::string plotTitle;
    std::vector<DevicePlotCurve> curves;
    DevicePlotRowSpec row;
  };
  Seen c1, v1;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    auto plot = [&](const char* part, const char* title, bool leadOnly, Seen* seen) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", part, &view, &at)) << part;
      // The middle of a standing part's box is on its labels, right of its
      // body: the body is on the line through its anchor. V1's long value
      // covers C1's plates: C1 is taken by its upper lead.
      CCirDoc* doc = view->Document();
      for (CNode* n = doc->circuit.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != part) continue;
        const int pane = view->Model().currentPane;
        const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
        at.setX(view->PaneArea(pane).left + item->x - page->scrollX[pane]);
        if (leadOnly) at.setY(view->PaneArea(pane).top + item->y + 12 - page->scrollY[pane]);
      }
      ASSERT_TRUE(InDialogOf(user, view, at, title, [&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("3021");
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (list)
          for (int i = 0; i < list->count(); ++i) seen->kinds << list->itemText(i);
        // The buttons (the fit buttons among them) and the plot list lie
        // side by side, none over another.
        QList<QWidget*> shown;
        for (auto* b : dialog->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
          if (b->isVisible()) shown << b;
        if (list && list->isVisible()) shown << list;
        for (int i = 0; i < shown.size(); ++i)
          for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
              seen->overlapping << shown[i]->objectName() + "/" + shown[j]->objectName();
        if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) {
          seen->curves = HostedCurves(frame);
          seen->row = HostedRow(frame);
          seen->title = frame->windowTitle();
          seen->plotTitle = frame->PlotTitle();
        }
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      })) << part;
    };
    plot("C1", "Capacitor", true, &c1);
    plot("V1", "VSpice", false, &v1);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(c1.kinds, QStringList{"Impedance vs. F"});
  EXPECT_TRUE(c1.overlapping.isEmpty()) << c1.overlapping.join(", ").toStdString();
  EXPECT_TRUE(v1.overlapping.isEmpty()) << v1.overlapping.join(", ").toStdString();
  EXPECT_EQ(c1.title, "Plot:AC Analysis");
  EXPECT_EQ(c1.plotTitle, "Impedance vs. Frequency");
  EXPECT_FALSE(c1.row.linearX);
  EXPECT_FALSE(c1.row.linearY);
  ASSERT_EQ(c1.curves.size(), 1u);
  ASSERT_EQ(c1.curves[0].branches.size(), 1u);
  const auto& z = c1.curves[0].branches[0];
  ASSERT_GE(z.size(), 100u);
  for (const auto& [f, value] : z) ASSERT_NEAR(value, 1 / (2 * M_PI * f * 1e-6), 1e-6 * value) << "at " << f;
  EXPECT_EQ(v1.kinds, QStringList{"Voltage vs. Time"});
  EXPECT_EQ(v1.title, "Plot:Transient Analysis");
  EXPECT_TRUE(v1.row.linearX);
  ASSERT_EQ(v1.curves.size(), 1u);
  ASSERT_EQ(v1.curves[0].branches.size(), 1u);
  const auto& v = v1.curves[0].branches[0];
  ASSERT_GE(v.size(), 100u);
  EXPECT_NEAR(v.back().first, 40e-3, 1e-9);
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const auto& [t, value] : v) {
    low = std::min(low, value);
    high = std::max(high, value);
    // On the flat parts of the pulse: 1 V before 0.1 ms and after the fall,
    // 2 V while high.
    const double u = std::fmod(t - 0.1e-3, 20e-3);
    if (t < 0.1e-3 || (u > 10.002e-3 && u < 19.99e-3)) {
      ASSERT_NEAR(value, 1, 1e-6) << "at " << t;
    }
    if (t > 0.1e-3 && u > 0.002e-3 && u < 10e-3) {
      ASSERT_NEAR(value, 2, 1e-6) << "at " << t;
    }
  }
  EXPECT_NEAR(low, 1, 1e-9);
  EXPECT_NEAR(high, 2, 1e-9);
}


// The diode's "Ir vs. Vr" reaches over DRECT's breakdown: from -(BV + 0.3)
// to 0.2 - BV + 2 RS IBV of the model in the dialog (BV 100, RS 0.04, IBV
// 10u), not of the type's defaults, and the diode conducts backwards there.
TEST_F(AttributeDialogPath, PlotShowsTheDiodesBreakdownFromItsModel) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  std::vector<DevicePlotCurve> curves;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (list) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
      }
      if (list && list->currentIndex() == 1 && button && button->isEnabled())
        QTest::mouseClick(button, Qt::LeftButton);
      if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) curves = HostedCurves(frame);
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].branches.size(), 1u);
  const auto& points = curves[0].branches[0];
  ASSERT_GE(points.size(), 400u);
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const auto& [v, i] : points) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_NEAR(low, -100.3, 1e-6);
  EXPECT_NEAR(high, -99.8, 1e-6);
  // Past the breakdown the reverse current is well over IBV.
  for (const auto& [v, i] : points)
    if (v < -100.2) {
      EXPECT_LT(i, -10e-6) << "at " << v;
    }
}

// D1's "Ir vs. Vr" plot follows the grid: BV typed as 50 and the field
// left draws the plot again from -50.3 V to 0.2 - 50 + 2 RS IBV.
TEST_F(AttributeDialogPath, PlotFollowsAnEditedModelParameter) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  double low = HUGE_VAL, high = -HUGE_VAL;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* list = dialog->findChild<QComboBox*>("3021");
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (list) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
      }
      if (button && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
      QLineEdit* bv = nullptr;
      for (auto* name : dialog->findChildren<QLabel*>())
        if (name->isVisible() && name->text() == "BV")
          bv = dialog->findChild<QLineEdit*>(QString::number(name->objectName().toInt() + 1000));
      auto* frame = dialog->findChild<CDevicePlotDlg*>();
      if (bv && frame) {
        QTest::mouseClick(bv, Qt::LeftButton);
        bv->selectAll();
        QTest::keyClicks(bv, "50");
        QTest::keyClick(bv, Qt::Key_Tab);
        for (const DevicePlotCurve& c : HostedCurves(frame))
          for (const auto& branch : c.branches)
            for (const auto& point : branch) {
              low = std::min(low, point.first);
              high = std::max(high, point.first);
            }
      }
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(low, -50.3, 1e-6);
  EXPECT_NEAR(high, 0.2 - 50 + 2 * 0.04 * 10e-6, 1e-6);
}

// Cancel of the attribute dialog and closing the plot while the plot's
// run goes on only ask the run to stop: both stay open, and Cancel closes
// the dialog once the run is over.
TEST_F(AttributeDialogPath, CancelWhilePlottingOnlyStopsTheRun) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  bool stayed = false, frameStayed = false, stopAsked = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      auto* button = dialog->findChild<QPushButton*>("3022");
      if (!button || !button->isEnabled()) {
        dialog->close();
        return;
      }
      QTest::mouseClick(button, Qt::LeftButton);
      auto* frame = dialog->findChild<CDevicePlotDlg*>();
      if (!frame) {
        dialog->close();
        return;
      }
      // The user's clicks land while the next run is under way.
      auto real = std::make_shared<DevicePlotRunner>(GetDevicePlotRunner());
      SetDevicePlotRunner([&, real](const DevicePlotSetup& setup, std::vector<DevicePlotCurve>* curves,
                                    std::shared_ptr<DevicePlotKept>* kept, DevicePlotDocuments* documents) {
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        frame->close();
        stayed = dialog->isVisible();
        frameStayed = frame->isVisible();
        stopAsked = RunKeyboard().stopFlag != 0;
        return (*real)(setup, curves, kept, documents);
      });
      QTest::mouseClick(button, Qt::LeftButton);
      SetDevicePlotRunner(*real);
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(frameStayed);
  EXPECT_TRUE(stopAsked);
}

// A resistor whose value names a definition of the circuit ("RVAL",
// defined as 2k in its text page or in a grid text of its schematic) plots
// the impedance of the definition's value: 2 kOhm at every frequency.
TEST_F(AttributeDialogPath, PlotTakesTheValueOfADefinition) {
  const std::string onPage =
      LowPassWith("with_defined_r", "Resistor", 400, {{"PART", "R9"}, {"RESISTANCE", "RVAL"}}, {".define RVAL 2k"});
  std::string inGrid =
      LowPassWith("with_grid_r", "Resistor", 400, {{"PART", "R9"}, {"RESISTANCE", "RVAL"}});
  {
    std::string text = ReadWholeFile(inGrid);
    const std::size_t grid = text.find("[Grid Text]");
    if (grid == std::string::npos) inGrid.clear();
    text.insert(grid == std::string::npos ? 0 : grid,
                "[Grid Text]\r\nText=\".define RVAL 2k\"\r\nPx=400,320\r\nGridSnap=True\r\n"
                "JustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n");
    dir_.Write("with_grid_r.cir", text);
  }
  for (const std::string& file : {onPage, inGrid}) {
    SCOPED_TRACE(file);
    ASSERT_FALSE(file.empty());
    const std::string window = file == onPage ? "with_defined_r" : "with_grid_r";
    std::vector<DevicePlotCurve> curves;
    std::vector<std::string> messages;
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindPartOnScreen(user, window.c_str(), "R9", &view, &at));
      ASSERT_TRUE(InDialogOf(user, view, at, "Resistor", [&](QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>("3022");
        if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        if (auto* frame = dialog->findChild<CDevicePlotDlg*>()) curves = HostedCurves(frame);
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
      }));
      messages = user.MessagesSeen();
    });
    for (const std::string& m : messages) ADD_FAILURE() << m;
    EXPECT_EQ(status, 0);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].branches.size(), 1u);
    ASSERT_GE(curves[0].branches[0].size(), 100u);
    for (const auto& [f, z] : curves[0].branches[0]) ASSERT_NEAR(z, 2000, 1e-6) << "at " << f;
  }
}

// F9 in D1's plot opens the DC limits dialog on the plotted forward range;
// a range typed and Apply run the plot again over it; a minus sign in the
// forward range is refused (the message, the signs removed, the corrected
// range shown and run); Default Limits goes back to the set-up's range.
TEST_F(AttributeDialogPath, PlotLimitsDialogEditsTheForwardRange) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  struct Step {
    QString shown;
    double low = 0, high = 0;
  };
  std::vector<Step> steps;
  QString title;
  bool applyEnabled = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    ASSERT_TRUE(InDialogOf(user, view, at, "Diode", [&](QWidget* dialog) {
      CDevicePlotDlg* frame = PressPlot(dialog);
      auto* area = frame ? frame->findChild<QWidget*>("789") : nullptr;
      if (!area) {
        QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        return;
      }
      auto seen = [&](QWidget* limits) {
        Step step;
        if (auto* edit = limits->findChild<QLineEdit*>("17131")) step.shown = edit->text();
        step.low = HUGE_VAL;
        step.high = -HUGE_VAL;
        for (const DevicePlotCurve& c : HostedCurves(frame))
          for (const auto& branch : c.branches)
            for (const auto& point : branch) {
              step.low = std::min(step.low, point.first);
              step.high = std::max(step.high, point.first);
            }
        steps.push_back(step);
      };
      WhenShown limitsShown("DC Limits", [&](QWidget* limits) {
        title = limits->windowTitle();
        applyEnabled = limits->findChild<QPushButton*>("1071") && limits->findChild<QPushButton*>("1071")->isEnabled();
        seen(limits);
        auto* edit = limits->findChild<QLineEdit*>("17131");
        auto type = [&](const char* text) {
          QTest::mouseClick(edit, Qt::LeftButton);
          edit->selectAll();
          QTest::keyClicks(edit, text);
        };
        if (edit) {
          type(".7,.5,.001");
          QTest::mouseClick(Named<QPushButton>(limits, "Apply"), Qt::LeftButton);
          seen(limits);
          user.AnswerDialog("OV11 Error", "OK");
          type("-.8,.6,.001");
          QTest::mouseClick(Named<QPushButton>(limits, "Apply"), Qt::LeftButton);
          seen(limits);
          QTest::mouseClick(Named<QPushButton>(limits, "Default Limits"), Qt::LeftButton);
          seen(limits);
        }
        QTest::mouseClick(Named<QPushButton>(limits, "Close"), Qt::LeftButton);
      });
      area->setFocus();
      QTest::keyClick(area, Qt::Key_F9);
      QTest::mouseClick(Named<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    }));
    EXPECT_TRUE(user.DialogsAnswered());
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(title, "DC Limits");
  EXPECT_TRUE(applyEnabled);
  ASSERT_EQ(steps.size(), 4u);
  const Step expected[] = {{".9,.4,.001", 0.4, 0.9}, {".7,.5,.001", 0.5, 0.7}, {".8,.6,.001", 0.6, 0.8},
                           {".9,.4,.001", 0.4, 0.9}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(steps[i].shown, expected[i].shown) << i;
    EXPECT_NEAR(steps[i].low, expected[i].low, 1e-9) << i;
    EXPECT_NEAR(steps[i].high, expected[i].high, 1e-9) << i;
  }
}

}  // namespace
}  // namespace orvx::testing
