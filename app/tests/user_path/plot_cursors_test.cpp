// The plot cursors as a user moves them: a deck's transient run puts them
// on its first and last points; Ctrl+Shift+X opens the Go To X sheet,
// whose Left button puts the left cursor where the curve reaches the typed
// time (its Y read there as the RC charge curve's hand value), its line
// and tracker box on screen; the arrow keys then step the cursor point by
// point, Ctrl+L tags the left cursor's point; Go To Y puts the right cursor
// where the curve first reaches a level, and the sheet remembers its text
// for the next opening. Go To Performance on the plot's tool bar finds a
// function's result and tags it, the cursor keys working meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/painter_dc.h"
#include "plots/performance/performance_call.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/curve_fit_dlg.h"
#include "desktop/plot_view/goto_sheets.h"
#include "desktop/plot_view/plot_view_window.h"
#include "shell/bars/status_panes.h"
#include "desktop/windows/analysis/performance_function_sheet.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class PlotCursorsTest : public UserPathFixture {
 protected:
  // A read-out number with its engineering letter ("3.005m").
  static double ParseEngineering(const std::string& text) {
    std::size_t used = 0;
    double v = std::stod(text, &used);
    if (used < text.size()) switch (text[used]) {
        case 'm':
          v *= 1e-3;
          break;
        case 'u':
          v *= 1e-6;
          break;
        case 'n':
          v *= 1e-9;
          break;
        case 'k':
        case 'K':
          v *= 1e3;
          break;
        default:
          break;
      }
    return v;
  }
  static CPlotViewWnd* PlotView(UserPath& user) {
    // (The window classes carry no meta-object of their own: cast each.)
    for (QWidget* w : user.MainWindow()->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CPlotViewWnd*>(w);
          v && v->isVisible() && v->view.doc && v->view.doc->recordCount > 0)
        return v;
    return nullptr;
  }
  // An RC of 1 ms charged by a 1 mA step at 0.1 ms: V(OUT) = 1 - exp(-(t -
  // 0.1 ms) / 1 ms). The deck's file.
  std::string RcStepDeck() {
    return dir_.Write("rc_step.cir",
                      "RC step\nI1 0 OUT PULSE(0 1m 0.1m 1n 1n 10 20)\nR1 OUT 0 1k\nC1 OUT 0 1u\n"
                      ".TRAN 10u 6m 0 10u\n.END\n");
  }
  // Its transient run from the limits dialog; the plot's view once the run
  // is over (null when it did not come).
  static CPlotViewWnd* RunRcStep(UserPath& user) {
    if (!RunSchematicTransientFromLimits(user, "rc_step") ||
        !user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }))
      return nullptr;
    user.Pump(200);
    return PlotView(user);
  }
};

TEST_F(PlotCursorsTest, GoToXPlacesTheLeftCursorAndTheArrowKeysStepIt) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunRcStep(user);
    ASSERT_NE(plot, nullptr);
    const int curve = plot->CursorCurve(0);
    ASSERT_GE(curve, 0);
    const PlotWaveform& c = plot->view.doc->plotRecords[curve];
    // The run placed the cursors across it: the left one on its first point
    // (t = 0, nothing charged yet), the right one on its last (6 ms).
    EXPECT_EQ(c.cursorLeft[0], 0);
    EXPECT_NEAR(c.cursorLeft[1], 0, 1e-9);
    EXPECT_NEAR(c.cursorRight[0], 6e-3, 1e-12);
    EXPECT_NEAR(c.cursorRight[1], 1 - std::exp(-5.9), 1e-4);

    // The sheet (modal): type the time, press Left, close.
    user.LetRun("Go To X");
    bool done = false;
    int at = -1;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Go To X");
      if (!sheet || done) return;
      done = true;
      auto* edit = sheet->findChild<QLineEdit*>(QString::number(kGoToValueEdit));
      auto* left = sheet->findChild<QPushButton*>(QString::number(kGoToLeftButton));
      auto* close = sheet->findChild<QPushButton*>(QString::number(kGoToCloseButton));
      ASSERT_TRUE(edit && left && close);
      edit->setText("2m");
      QTest::mouseClick(left, Qt::LeftButton);
      EXPECT_NEAR(c.cursorLeft[0], 2e-3, 1e-12);
      EXPECT_NEAR(c.cursorLeft[1], 1 - std::exp(-1.9), 1e-4) << c.expressionText[1];
      at = c.cursorPoint[0];
      QTest::mouseClick(close, Qt::LeftButton);
    });
    driver.start(20);
    user.Click(plot, plot->rect().center());
    user.Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return done && user.FindWindow("Go To X") == nullptr; }));
    driver.stop();
    ASSERT_GT(at, 0);
    // On screen: the left cursor's dotted line down the plot at 2 ms, in a
    // column that otherwise holds only the curve and the grid.
    {
      const QImage shown = plot->grab().toImage();
      const PointI q = plot->view.CursorPixel(curve, 0);
      const std::int32_t* r = c.panelRects[plot->view.panel];
      const QColor paper = shown.pixelColor(q.x + 7, r[1] + 3);
      int marked = 0, beside = 0;
      for (int y = r[1] + 2; y < r[3] - 1; ++y) {
        marked += shown.pixelColor(q.x, y) != paper;
        beside += shown.pixelColor(q.x + 7, y) != paper;
      }
      EXPECT_GT(marked, (r[3] - r[1]) / 4) << "beside " << beside;
      EXPECT_LT(beside, marked / 3);
      // The cursor tracker (on by default): a box in the plot's tracker
      // background 8 pixels right of and 1 below the point, its text
      // starting 2 pixels into it, framed in the tracker's text colour.
      const PlotWindowColours& tracker = plot->view.doc->windowColours;
      EXPECT_EQ(shown.pixelColor(q.x + 9, q.y + 3), ToQColor(tracker.trackerBackground & 0xFFFFFF));
      EXPECT_EQ(shown.pixelColor(q.x + 8, q.y + 3), ToQColor(tracker.trackerFont.colour & 0xFFFFFF));
    }

    // The arrow keys in NEXT mode: one stored point each.
    plot->setFocus();
    user.Key(Qt::Key_Right);
    EXPECT_EQ(c.cursorPoint[0], at + 1);
    user.Key(Qt::Key_Left);
    user.Key(Qt::Key_Left);
    EXPECT_EQ(c.cursorPoint[0], at - 1);
    EXPECT_NEAR(c.cursorLeft[0], *plot->view.doc->GetPointValue(nullptr, c.xColumn, at - 1), 1e-15);

    // Ctrl+L (ADD_TAG_LEFT): a tag object on the left cursor's point.
    const int objects = plot->view.doc->graphicObjects.count;
    user.Key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(plot->view.doc->graphicObjects.count, objects + 1);
    const auto* tag = static_cast<const PlotGraphicObject*>(plot->view.doc->graphicObjects.tail);
    EXPECT_EQ(tag->objectKind, kObjTag);
    EXPECT_DOUBLE_EQ(tag->x1, c.cursorLeft[0]);
    EXPECT_DOUBLE_EQ(tag->y1, c.cursorLeft[1]);

    // Go To Y: the right cursor, not placed yet, goes where V(OUT) first
    // reaches 0.5 V: t = 0.1 ms + 1 ms ln 2.
    user.LetRun("Go To Y");
    bool reached = false;
    QTimer yDriver;
    QObject::connect(&yDriver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Go To Y");
      if (!sheet || reached) return;
      reached = true;
      auto* edit = sheet->findChild<QLineEdit*>(QString::number(kGoToValueEdit));
      auto* right = sheet->findChild<QPushButton*>(QString::number(kGoToRightButton));
      auto* close = sheet->findChild<QPushButton*>(QString::number(kGoToCloseButton));
      ASSERT_TRUE(edit && right && close);
      edit->setText("0.5");
      QTest::mouseClick(right, Qt::LeftButton);
      EXPECT_NEAR(c.cursorRight[0], 0.1e-3 + 1e-3 * std::log(2.0), 1e-7);
      EXPECT_NEAR(c.cursorRight[1], 0.5, 1e-12);
      QTest::mouseClick(close, Qt::LeftButton);
    });
    yDriver.start(20);
    user.Key(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return reached && user.FindWindow("Go To Y") == nullptr; }));
    yDriver.stop();

    // Opened again, the sheet shows the text typed last.
    QString shown;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Go To X");
      if (!sheet) return;
      if (auto* edit = sheet->findChild<QLineEdit*>(QString::number(kGoToValueEdit))) shown = edit->text();
      if (auto* close = sheet->findChild<QPushButton*>(QString::number(kGoToCloseButton)))
        QTest::mouseClick(close, Qt::LeftButton);
    });
    done = true;
    driver.start(20);
    user.Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return !shown.isEmpty() && user.FindWindow("Go To X") == nullptr; }));
    driver.stop();
    EXPECT_EQ(shown, "2m");
  });
  EXPECT_EQ(status, 0);
}

// The cursor sheets open with the keyboard on their field: what the user
// types goes into the value (Go To X), or into the function's first
// parameter (Go To Performance), never to the first button of the row.
TEST_F(PlotCursorsTest, TheCursorSheetsOpenWithTheKeyboardOnTheirField) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunRcStep(user);
    ASSERT_NE(plot, nullptr);
    user.MainWindow()->resize(1900, 1000);
    for (QWidget* w = plot; w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) frame->setGeometry(0, 0, 1850, 800);
    const int curve = plot->CursorCurve(0);
    ASSERT_GE(curve, 0);
    const PlotWaveform& c = plot->view.doc->plotRecords[curve];
    const int objects = plot->view.doc->graphicObjects.count;
    // Opens the sheet, types into whatever has the keyboard once it is up
    // and active, then hands the sheet to the check and closes it.
    const auto typeInto = [&](const std::string& title, const char* keys, const std::function<void()>& open,
                              const std::function<void(QWidget*)>& check) {
      user.LetRun(title);
      bool done = false;
      QTimer driver;
      QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* sheet = user.FindWindow(title);
        if (!sheet || done || !sheet->isActiveWindow()) return;
        done = true;
        QWidget* keyboard = QApplication::focusWidget();
        if (keyboard) QTest::keyClicks(keyboard, keys);
        check(sheet);
        if (auto* close = sheet->findChild<QPushButton*>(QString::number(kGoToCloseButton)))
          QTest::mouseClick(close, Qt::LeftButton);
      });
      driver.start(20);
      open();
      EXPECT_TRUE(user.WaitUntil([&] { return done && user.FindWindow(title) == nullptr; })) << title;
    };

    // Go To X: "2m" typed, then Left puts the left cursor at 2 ms.
    typeInto(
        "Go To X", "2m",
        [&] {
          user.Click(plot, plot->rect().center());
          user.Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        },
        [&](QWidget* sheet) {
          auto* edit = sheet->findChild<QLineEdit*>(QString::number(kGoToValueEdit));
          ASSERT_NE(edit, nullptr);
          EXPECT_EQ(edit->text(), "2m");
          if (auto* left = sheet->findChild<QPushButton*>(QString::number(kGoToLeftButton)))
            QTest::mouseClick(left, Qt::LeftButton);
        });
    EXPECT_NEAR(c.cursorLeft[0], 2e-3, 1e-12);

    // Go To Performance (its tool-bar button): on X_Level, "3" lands in
    // the N field the sheet shows.
    CurrentPerformanceCall().code = kPerfXLevel;
    QToolButton* tool = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      tool = WindowBarButton(plot, kCmdGotoPerformance);
      return tool && tool->isEnabled();
    }));
    QString n;
    typeInto(
        "Go To Performance", "3", [&] { user.Click(tool, tool->rect().center()); },
        [&](QWidget* sheet) {
          auto* first = sheet->findChild<QLineEdit*>(QString::number(kPerfParameterEdit));
          ASSERT_NE(first, nullptr);
          EXPECT_TRUE(first->isVisible());
          n = first->text();
        });
    EXPECT_EQ(n, "3");
    // No key pressed a button: no tag was made.
    EXPECT_EQ(plot->view.doc->graphicObjects.count, objects);
  });
  EXPECT_EQ(status, 0);
}

// Go To Performance from the plot window's tool bar: X_Level finds where
// the charge reaches 0.5 V (0.1 ms + 1 ms ln 2), N steps on, the arrow key
// typed into the sheet still steps the plot's cursor, and Tag Left on the
// next press (no second crossing: back to the first) tags that point.
TEST_F(PlotCursorsTest, GoToPerformanceFindsALevelAndTheCursorKeysStillWork) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunRcStep(user);
    ASSERT_NE(plot, nullptr);
    // The button lies past the end of a narrow window's bar: the user
    // widens the main window and the plot window first.
    user.MainWindow()->resize(1900, 1000);
    for (QWidget* w = plot; w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) frame->setGeometry(0, 0, 1850, 800);
    QToolButton* tool = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      tool = WindowBarButton(plot, kCmdGotoPerformance);
      return tool && tool->isEnabled();
    }));
    const int curve = plot->CursorCurve(0);
    ASSERT_GE(curve, 0);
    const PlotWaveform& c = plot->view.doc->plotRecords[curve];
    const double crossing = 0.1e-3 + 1e-3 * std::log(2.0);
    const int objects = plot->view.doc->graphicObjects.count;

    user.LetRun("Go To Performance");
    bool done = false;
    int at = -1, stepped = -1;
    QString shown, n;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Go To Performance");
      if (!sheet || done) return;
      done = true;
      const auto control = [&](int id) { return sheet->findChild<QWidget*>(QString::number(id)); };
      auto* functions = qobject_cast<QComboBox*>(control(kPerfFunctionCombo));
      auto* first = qobject_cast<QLineEdit*>(control(kPerfParameterEdit));
      auto* level = qobject_cast<QLineEdit*>(control(kPerfParameterEdit + 1));
      auto* left = qobject_cast<QPushButton*>(control(kGoToLeftButton));
      auto* tagLeft = qobject_cast<QPushButton*>(control(kGoToTagLeftButton));
      auto* close = qobject_cast<QPushButton*>(control(kGoToCloseButton));
      auto* result = qobject_cast<QLabel*>(control(kPerfResultText));
      const int index = functions ? functions->findText("X_Level") : -1;
      if (!(first && level && left && tagLeft && close && result) || index < 0) {
        ADD_FAILURE() << "the sheet lacks its controls or X_Level";
        sheet->close();
        return;
      }
      functions->setCurrentIndex(index);
      emit functions->activated(index);
      first->setText("1");
      level->setText("0.5");
      QTest::mouseClick(left, Qt::LeftButton);
      at = c.cursorPoint[0];
      shown = result->text();
      n = first->text();
      EXPECT_NEAR(c.cursorLeft[0], crossing, 1e-7);
      // The plot's Right key, typed into the sheet's field.
      level->setFocus();
      QTest::keyClick(level, Qt::Key_Right);
      stepped = c.cursorPoint[0];
      EXPECT_EQ(level->text(), "0.5");
      QTest::mouseClick(tagLeft, Qt::LeftButton);
      QTest::mouseClick(close, Qt::LeftButton);
    });
    driver.start(20);
    user.Click(tool, tool->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return done && user.FindWindow("Go To Performance") == nullptr; }));
    driver.stop();
    // The result in six digits: the crossing interpolated between samples.
    ASSERT_TRUE(shown.startsWith("X_Level=")) << shown.toStdString();
    EXPECT_NEAR(shown.mid(8).toDouble(), crossing, 1e-8) << shown.toStdString();
    EXPECT_EQ(n, "2");
    ASSERT_GT(at, 0);
    EXPECT_EQ(stepped, at + 1);
    // The tag sits where the level is reached again from N = 1.
    ASSERT_EQ(plot->view.doc->graphicObjects.count, objects + 1);
    const auto* tag = static_cast<const PlotGraphicObject*>(plot->view.doc->graphicObjects.tail);
    EXPECT_EQ(tag->objectKind, kObjTag);
    EXPECT_NEAR(tag->x1, crossing, 1e-7);
    EXPECT_NEAR(c.cursorLeft[0], crossing, 1e-7);
  });
  EXPECT_EQ(status, 0);
}

// Ctrl+Alt+C (CURVEFIT) opens the curve fit dialog over the run's plot;
// Add and OK draw the least-squares line of the charge curve over it and
// label it with its formula and RMS error.
TEST_F(PlotCursorsTest, TheCurveFitDialogDrawsALineFitOverTheCurve) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunRcStep(user);
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const int curve = doc.selectedCurve;
    ASSERT_GE(curve, 0);
    const PlotWaveform& c = doc.plotRecords[curve];
    const QImage before = plot->grab().toImage();

    bool done = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Curve Fit");
      if (!dialog || done) return;
      done = true;
      auto* add = dialog->findChild<QPushButton*>(QString::number(kFitAddButton));
      auto* ok = ControlWithText<QPushButton>(dialog, "OK");
      ASSERT_TRUE(add && ok);
      EXPECT_TRUE(add->isVisible());
      EXPECT_TRUE(dialog->findChild<QWidget*>(QString::number(kFitCurveList))->isVisible());
      QTest::mouseClick(add, Qt::LeftButton);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    driver.start(20);
    user.Click(plot, plot->rect().center());
    user.Key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return done && user.FindWindow("Curve Fit") == nullptr; }));
    driver.stop();
    user.Pump(50);

    // The least squares of the stored points, summed here by hand.
    double n = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int i = c.firstPoint[0]; i <= c.lastPoint[0]; ++i) {
      const double x = *doc.GetPointValue(nullptr, c.xColumn, i),
                   y = *doc.GetPointValue(nullptr, c.yColumn, i);
      n += 1, sx += x, sxx += x * x, sy += y, sxy += x * y;
    }
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx),
                 a = (sxx * sy - sxy * sx) / (n * sxx - sx * sx);
    const PlotGraphicObject* fit = nullptr;
    const PlotGraphicObject* label = nullptr;
    for (CNode* node = doc.graphicObjects.head; node; node = node->next) {
      const auto* o = static_cast<const PlotGraphicObject*>(node);
      if (o->curveFit && o->objectKind == kObjLine) fit = o;
      if (o->curveFit && o->objectKind == kObjText) label = o;
    }
    ASSERT_TRUE(fit && label);
    EXPECT_NEAR(fit->x1, 0, 1e-15);
    EXPECT_NEAR(fit->x2, 6e-3, 1e-12);
    EXPECT_NEAR(fit->y1, a, 1e-9);
    EXPECT_NEAR(fit->y2, b * 6e-3 + a, 1e-9);
    ASSERT_NE(label->text, nullptr);
    EXPECT_NE(std::string(label->text).find("*T+"), std::string::npos) << label->text;
    EXPECT_NE(std::string(label->text).find("\nRMS Error="), std::string::npos) << label->text;

    // On screen: the line runs where it was not before, at a quarter and
    // three quarters of the run (away from the curve and the label).
    const QImage shown = plot->grab().toImage();
    for (const double t : {1.5e-3, 4.5e-3}) {
      const int x = ValueToPixel(c, plot->view.panel, 0, t);
      const int y = ValueToPixel(c, plot->view.panel, 1, b * t + a);
      int changed = 0;
      for (int dy = -1; dy <= 1; ++dy) changed += shown.pixelColor(x, y + dy) != before.pixelColor(x, y + dy);
      EXPECT_GT(changed, 0) << "t " << t;
    }
  });
  EXPECT_EQ(status, 0);
}

// With the pointer over the plot, the status bar's track pane reads the X
// and Y under it in the plot's number formats; away from it, nothing.
TEST_F(PlotCursorsTest, TheStatusBarReadsTheValuesUnderTheMouse) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunRcStep(user);
    ASSERT_NE(plot, nullptr);
    const PlotWaveform& c = plot->view.doc->plotRecords[plot->view.doc->selectedCurve];
    auto* bar = user.MainWindow()->findChild<CStatusBar2*>(QString::number(kStatusBarId));
    ASSERT_NE(bar, nullptr);
    const int pane = bar->PaneIndex(kPaneTrack);
    ASSERT_GE(pane, 0);
    const QPoint at(ValueToPixel(c, plot->view.panel, 0, 3e-3), ValueToPixel(c, plot->view.panel, 1, 0.5));
    QCursor::setPos(plot->mapToGlobal(at));
    // Within one pixel of 3 ms and 0.5 V: "3.00m , 500.00m" and the like.
    const double dx = std::abs(PixelToValue(c, plot->view.panel, 0, at.x() + 1) - 3e-3);
    const double dy = std::abs(PixelToValue(c, plot->view.panel, 1, at.y() + 1) - 0.5);
    std::string text;
    ASSERT_TRUE(user.WaitUntil([&] { return !(text = bar->PaneText(pane)).empty(); })) << "no read-out";
    const std::size_t comma = text.find(" , ");
    ASSERT_NE(comma, std::string::npos) << text;
    EXPECT_NEAR(ParseEngineering(text.substr(0, comma)), 3e-3, 2 * dx) << text;
    EXPECT_NEAR(ParseEngineering(text.substr(comma + 3)), 0.5, 2 * dy) << text;
    // Off the window: the read-out goes.
    QCursor::setPos(plot->mapToGlobal(QPoint(-50, -50)));
    EXPECT_TRUE(user.WaitUntil([&] { return bar->PaneText(pane).empty(); })) << bar->PaneText(pane);
  });
  EXPECT_EQ(status, 0);
}

// F8 takes the CURSOR tool; a click on the charge curve puts the left
// cursor where the curve is at the X under the mouse, and a drag with the
// button held takes it along; a drag with the right button from beside the
// curve onto it moves the right cursor. The values read there are the RC
// charge's, 1 - exp(-(t - 0.1 ms) / 1 ms).
TEST_F(PlotCursorsTest, TheMousePlacesAndDragsTheCursorsAlongTheCurve) {
  const int status = UserPath::Run(Arguments(RcStepDeck()), [&](UserPath& user) {
    CPlotViewWnd* plot = RunRcStep(user);
    ASSERT_NE(plot, nullptr);
    CAPDoc& doc = *plot->view.doc;
    const int curve = plot->CursorCurve(0);
    ASSERT_GE(curve, 0);
    const PlotWaveform& c = doc.plotRecords[curve];
    const int panel = plot->view.panel;
    auto charge = [](double t) { return t < 1e-4 ? 0.0 : 1 - std::exp(-(t - 1e-4) / 1e-3); };
    auto onCurve = [&](double t) {
      return QPoint(ValueToPixel(c, panel, 0, t), ValueToPixel(c, panel, 1, charge(t)));
    };
    plot->setFocus();
    user.Key(Qt::Key_F8);
    ASSERT_EQ(doc.tool, kCmdCursor);

    // A click at 3 ms: the left cursor at the X of that pixel, on the curve.
    const QPoint at = onCurve(3e-3);
    user.Click(plot, at);
    const double x = PixelToValue(c, panel, 0, at.x());
    EXPECT_NEAR(c.cursorLeft[0], x, 1e-12);
    EXPECT_NEAR(c.cursorLeft[1], charge(x), 1e-4);
    EXPECT_EQ(doc.lastCursor, 0);

    // Held down and dragged to 4.5 ms.
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(p), QPointF(plot->mapToGlobal(p)), button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(plot, &event);
    };
    const QPoint to = onCurve(4.5e-3);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (at + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const double x2 = PixelToValue(c, panel, 0, to.x());
    EXPECT_NEAR(c.cursorLeft[0], x2, 1e-12);
    EXPECT_NEAR(c.cursorLeft[1], charge(x2), 1e-4);

    // The right button, pressed 40 pixels below the curve and brought
    // onto it at 1 ms: the right cursor (from 6 ms) goes there.
    const QPoint right = onCurve(1e-3);
    send(QEvent::MouseButtonPress, right + QPoint(0, 40), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, right, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, right, Qt::RightButton, Qt::NoButton);
    const double x3 = PixelToValue(c, panel, 0, right.x());
    EXPECT_NEAR(c.cursorRight[0], x3, 1e-12);
    EXPECT_NEAR(c.cursorRight[1], charge(x3), 1e-4);
    EXPECT_EQ(doc.lastCursor, 1);
    EXPECT_NEAR(c.cursorLeft[0], x2, 1e-12);  // the left one stays

    // A click away from every curve moves nothing.
    user.Click(plot, onCurve(2e-3) + QPoint(0, 60));
    EXPECT_NEAR(c.cursorLeft[0], x2, 1e-12);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
