// The filter designers as a user meets them: Design > Active Filters...
// opens the sheet on the default low-pass (1 kHz pass edge, 2 kHz stop
// edge, 20 dB: a fourth-order Butterworth in two stages); a typed value out
// of range keeps the old one, a valid one designs again; a stage gain typed
// into the implementation page's table moves the rest into the compensating
// stage; the Bode plot shows the ideal response (-3.01 dB at 1 kHz), the
// Step Response button the generated circuit's own transient run (V(OUT)
// overshooting to 1.1083 times the pass-band gain at 0.891 ms, as scipy
// gives for a fourth-order Butterworth, after V(IN) steps to 1 V); OK
// writes Active.flt and opens the circuit in a new window, whose own AC run
// matches the design within 0.1 dB in the pass band. Topology and swap
// menus, a refused design and Defaults; the passive designer offers three
// responses, and Cancel writes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include "app/tests/user_path/plot_window_find.h"

#include "app/tests/user_path/popup_menu.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "expr/analysis_type.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/filter_designer.h"
#include "desktop/windows/frame/window_tool_bar.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/message_dlg.h"
#include "tools/filters/standard_value_progress.h"

namespace orvx::testing {
namespace {

class FilterDesignerTest : public PlotWindowFixture {
 protected:
  template <class W>
  static W* Item(QWidget* sheet, int id) {
    return sheet->findChild<W*>(QString::number(id));
  }
  // Types over a box's text and leaves it with Tab, as a user does.
  static void Type(QWidget* sheet, int id, const char* text) {
    auto* edit = Item<QLineEdit>(sheet, id);
    ASSERT_NE(edit, nullptr) << id;
    sheet->activateWindow();
    (void)QTest::qWaitForWindowActive(sheet, 1000);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  static QString OrderOf(QWidget* sheet, int id) { return Item<QLabel>(sheet, id)->text(); }
  // A cell of a stage table clicked (its centre, in the list's viewport).
  static QPoint CellCentre(QTreeWidget* list, int row, int column) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    int x = 0;
    for (int c = 0; c < column; ++c) x += list->columnWidth(c);
    return QPoint(x + list->columnWidth(column) / 2, r.center().y());
  }
  static void ClickCell(QTreeWidget* list, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(list->viewport(), button, Qt::NoModifier, CellCentre(list, row, column));
  }
  static std::string Cell(QWidget* sheet, int table, int row, int column) {
    return Item<QTreeWidget>(sheet, table)->topLevelItem(row)->text(column).toStdString();
  }
};

// The plot window's own tool bar as the user sees it: shown above the
// plot; its Cursor button, clicked, puts the plot into cursor mode.
struct PlotBarSeen {
  bool aboveView = false;
  bool printGreyed = false;  // the hosted plot has no printing of its own
  int toolAfterCursor = 0;
};
PlotBarSeen WorkPlotBar(QWidget* plot, const CAPDoc& document) {
  PlotBarSeen seen;
  CWindowToolBar* bar = nullptr;
  for (QWidget* w : plot->findChildren<QWidget*>())
    if (auto* b = dynamic_cast<CWindowToolBar*>(w)) bar = b;
  QWidget* view = plot->findChild<QWidget*>("789");
  if (!bar || !view) return seen;
  seen.aboveView = bar->isVisible() && bar->height() > 0 && bar->geometry().bottom() < view->geometry().top();
  if (QToolButton* print = bar->Button(kCmdPrint))
    seen.printGreyed = print->isVisible() && !print->isEnabled();
  if (QToolButton* cursor = bar->Button(kCmdCursor); cursor && cursor->isVisible() && cursor->isEnabled()) {
    QTest::mouseClick(cursor, Qt::LeftButton);
    seen.toolAfterCursor = document.tool;
  }
  return seen;
}

TEST_F(FilterDesignerTest, ActiveDesignerRedesignsEditsStagesPlotsAndPlacesTheCircuit) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  QString butterworth, bessel, refused, takenOrder, compensated, shownStages;
  int stageRows = 0, implementationRows = 0, curvePixels = 0, stepPixels = 0;
  double gainAt1k = 0, stepPeak = 0, stepPeakTime = 0, stepInput = 0, runEnd = 0;
  double impulsePeak = 0, impulsePeakTime = 0, stepAfterImpulse = 0;
  // Where the Bode plot opened, the sheet and the work area.
  QRect bodeFrame, sheetFrame, workArea;
  int bodeKind = 0, bodeTool = 0, bodeAnalysisType = -2;
  PlotBarSeen bodeBar, stepBar;
  bool circuitShown = false;
  std::string acCurve;
  int passbandPoints = 0;
  double worstDb = 0;
  std::string macroName;
  // The program started from a folder of its own: the response plots write
  // nothing there (their runs have no numeric output).
  ScratchFolder started;
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::filesystem::current_path(started.Path(""));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    SheetDriver driver(
        {[&](QWidget* sheet) {
           butterworth = OrderOf(sheet, 16210);
           bessel = OrderOf(sheet, 16212);
           stageRows = Item<QTreeWidget>(sheet, kSpecStageTable)->topLevelItemCount();
           // 250 dB is out of range: the box shows 20 again.
           Type(sheet, 16243, "250");
           refused = Item<QLineEdit>(sheet, 16243)->text();
           // 40 dB at twice the edge needs order 7: four stages.
           Type(sheet, 16243, "40");
           takenOrder = OrderOf(sheet, 16210);
           shownStages = QString::number(Item<QTreeWidget>(sheet, kSpecStageTable)->topLevelItemCount());
           Type(sheet, 16243, "20");
           Type(sheet, 16240, "12");  // a pass-band gain of 12 dB
           return true;
         },
         [&](QWidget* sheet) {
           if (!ChooseTab(sheet, "Implementation")) return false;
           auto* table = Item<QTreeWidget>(sheet, kActiveStageTable);
           implementationRows = table->topLevelItemCount();
           // Stage 1 to 6 dB: the last stage carries what is left of the 12 dB total.
           ClickCell(table, 0, 2);
           auto* cell = table->findChild<QLineEdit*>("116");
           if (!cell) return true;
           cell->selectAll();
           QTest::keyClicks(cell, "6");
           ClickCell(table, 0, 0);  // a read-only cell commits the edit
           compensated = table->topLevelItem(1)->text(2);
           return true;
         },
         [&](QWidget* sheet) {
           if (!ChooseTab(sheet, "Options")) return false;
           // Placed as a circuit, not a macro: no macro or library file is written.
           auto* circuit = Item<QRadioButton>(sheet, 16318);
           QTest::mouseClick(circuit, Qt::LeftButton, Qt::NoModifier, QPoint(4, circuit->height() / 2));
           if (!circuit->isChecked()) return true;
           if (!ChooseTab(sheet, "Specifications")) return false;
           QTest::mouseClick(ButtonOf(sheet, "Bode Plot"), Qt::LeftButton);
           return true;
         },
         [&](QWidget* sheet) {
           QWidget* plot = user.FindWindow("Bode Plot");
           if (!plot) return false;
           user.Pump(100);
           if (auto* bode = dynamic_cast<CFltBodePlotDlg*>(plot)) {
             bodeFrame = plot->frameGeometry();
             sheetFrame = sheet->frameGeometry();
             workArea = plot->screen()->availableGeometry();
             bodeKind = bode->ViewKind();
             bodeTool = bode->Document().tool;
             bodeAnalysisType = CurrentAnalysisType();
             // The gain curve in its own colour (the first default style).
             const CFltDoc& doc = bode->Document();
             if (doc.recordCount > 0) {
               const std::uint32_t bgr = doc.plotRecords[0].style.lineColor;
               curvePixels = PixelsOf(plot->findChild<QWidget*>("789"), qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
             }
             const IdealResponse& r = doc.Response();
             std::size_t k = 0;
             for (std::size_t i = 0; i < r.frequency.size(); ++i)
               if (std::abs(std::log(r.frequency[i] / 1000)) < std::abs(std::log(r.frequency[k] / 1000))) k = i;
             // Butterworth of order 4, -3.01 dB at 1 kHz, at the grid point nearest it.
             if (!r.gain.empty()) gainAt1k = r.gain[k] + 10 * std::log10(1 + std::pow(r.frequency[k] / 1000, 8));
             bodeBar = WorkPlotBar(plot, doc);
           }
           if (auto* sheetObject = dynamic_cast<CFilterSheet*>(sheet)) macroName = sheetObject->options.macroName;
           QTest::mouseClick(ButtonOf(sheet, "Step Response"), Qt::LeftButton);
           return true;
         },
         [&](QWidget* sheet) {
           QWidget* plot = user.FindWindow("Step Response Plot");
           if (!plot) return false;
           user.Pump(100);
           stepPixels = PixelsOf(plot->findChild<QWidget*>("789"), qRgb(255, 0, 0));  // V(OUT)
           // The generated circuit's own transient run: V(IN) steps to 1 V,
           // V(OUT) overshoots.
           std::vector<double> t, v, tIn, vIn;
           if (auto* step = dynamic_cast<CFltTransientPlotDlg*>(plot);
               step && step->CurvePoints(1, &t, &v) && step->CurvePoints(0, &tIn, &vIn)) {
             const auto peak = std::max_element(v.begin(), v.end());
             if (peak != v.end()) {
               stepPeak = *peak;
               stepPeakTime = t[static_cast<std::size_t>(peak - v.begin())];
             }
             if (!vIn.empty()) stepInput = vIn.back();
             runEnd = t.empty() ? 0 : t.back();
             if (const CG2DDoc* run = step->PlotDocument()) stepBar = WorkPlotBar(plot, *run);
           }
           QTest::mouseClick(ButtonOf(sheet, "Impulse Response"), Qt::LeftButton);
           return true;
         },
         [&](QWidget* sheet) {
           QWidget* plot = user.FindWindow("Impulse Response Plot");
           if (!plot) return false;
           user.Pump(100);
           // Its own circuit, switched to the 1 V·s impulse; the step window
           // keeps its run.
           std::vector<double> t, v;
           if (auto* impulse = dynamic_cast<CFltTransientPlotDlg*>(plot); impulse && impulse->CurvePoints(1, &t, &v)) {
             const auto peak = std::max_element(v.begin(), v.end());
             if (peak != v.end()) {
               impulsePeak = *peak;
               impulsePeakTime = t[static_cast<std::size_t>(peak - v.begin())];
             }
           }
           if (auto* step = dynamic_cast<CFltTransientPlotDlg*>(user.FindWindow("Step Response Plot")))
             if (step->CurvePoints(1, &t, &v) && !v.empty()) stepAfterImpulse = *std::max_element(v.begin(), v.end());
           return ClickOKLater(sheet);
         }},
        "Active Filter Designer");
    ASSERT_TRUE(user.ChooseMenu("Design", "Active Filters..."));
    circuitShown = user.WaitUntil([&] { return user.FindWindow("circuit1") != nullptr; });
    // The placed circuit's own AC analysis (Run in its limits) against the
    // design, before it was ever saved: a new circuit is no missing library.
    QWidget* limits = nullptr;
    if (circuitShown && user.WaitUntil([&] { return user.FindMenuItem("Analysis", "AC...").enabled; }) &&
        user.ChooseMenu("Analysis", "AC...") &&
        user.WaitUntil([&] { return (limits = user.FindWindow("AC Analysis Limits")) != nullptr; }) &&
        ButtonOf(limits, "Run")) {
      user.Click(ButtonOf(limits, "Run"), ButtonOf(limits, "Run")->rect().center());
      PlotWindow w;
      user.WaitUntil(
          [&] {
            w = FindPlotWindow(user);
            return w.doc && w.doc->recordCount > 0 && user.FindMenuItem("AC", "Run").enabled;
          },
          30000);
      user.Pump(100);
      if (w.doc && w.doc->recordCount > 0) {
        const PlotWaveform& c = w.doc->plotRecords[0];
        acCurve = c.expressionText[1];
        for (int p = c.firstPoint.empty() ? 1 : c.firstPoint[0]; !c.firstPoint.empty() && p <= c.lastPoint[0]; ++p) {
          const double f = *w.doc->GetPointValue(nullptr, c.xColumn, p);
          const double db = *w.doc->GetPointValue(nullptr, c.yColumn, p);
          if (f > 1000) continue;
          ++passbandPoints;
          worstDb = std::max(worstDb, std::abs(db - 12 + 10 * std::log10(1 + std::pow(f / 1000, 8))));
        }
      }
    }
    for (const std::string& message : user.MessagesSeen()) ADD_FAILURE() << message;
  });
  std::filesystem::current_path(startFolder);
  for (const auto& written : std::filesystem::directory_iterator(started.Path("")))
    ADD_FAILURE() << "written where the program started: " << written.path().filename();
  for (const char* response : {"Step Response.TNO", "Impulse Response.TNO"})
    EXPECT_FALSE(std::filesystem::exists(dir_.Path(response))) << response;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(butterworth, "4");
  EXPECT_EQ(bessel, "2");
  EXPECT_EQ(stageRows, 2);
  EXPECT_EQ(refused, "20");
  EXPECT_EQ(takenOrder, "7");
  EXPECT_EQ(shownStages, "4");
  EXPECT_EQ(implementationRows, 2);
  EXPECT_NEAR(compensated.toDouble(), 6, 1e-9) << compensated.toStdString();
  EXPECT_TRUE(circuitShown);
  // The placed circuit's AC response is the designed one within 0.1 dB in the pass band.
  EXPECT_GT(passbandPoints, 10) << acCurve;
  EXPECT_LT(worstDb, 0.1) << acCurve;
  EXPECT_GT(curvePixels, 100);
  // The Bode plot is a hosted view (kind 9, the select tool) beside the
  // sheet: level with its top, a square as tall as it, on the side with
  // more room, or against the work area's right edge when less than half
  // of it fits there.
  EXPECT_EQ(bodeKind, kKindFilterDesigner);
  EXPECT_EQ(bodeTool, kCmdSelect);
  // Both plot windows carry the filter plots' bar above the plot, and
  // its buttons work the plot.
  EXPECT_TRUE(bodeBar.aboveView);
  EXPECT_TRUE(bodeBar.printGreyed);
  EXPECT_EQ(bodeBar.toolAfterCursor, kCmdCursor);
  EXPECT_TRUE(stepBar.aboveView);
  EXPECT_EQ(stepBar.toolAfterCursor, kCmdCursor);
  // The response plots make AC the current analysis type while they are
  // open, and give it back when they go.
  EXPECT_EQ(bodeAnalysisType, kAnalysisAC);
  EXPECT_EQ(CurrentAnalysisType(), kAnalysisKindNone);
  EXPECT_EQ(bodeFrame.top(), sheetFrame.top());
  EXPECT_EQ(bodeFrame.height(), std::min(sheetFrame.height(), workArea.bottom() + 1 - sheetFrame.top()));
  const int roomLeft = sheetFrame.left() - workArea.left(), roomRight = workArea.right() - sheetFrame.right();
  const int fits = roomRight >= roomLeft ? roomRight : std::min(sheetFrame.height(), roomLeft);
  if (fits >= sheetFrame.height() / 2)
    EXPECT_EQ(bodeFrame.left(), roomRight >= roomLeft ? sheetFrame.right() + 1 : workArea.left());
  else  // (the sheet fills the screen here)
    EXPECT_EQ(bodeFrame.right(), workArea.right());
  EXPECT_NEAR(gainAt1k, 12, 0.01);  // the 12 dB pass-band gain, -3.01 dB at 1 kHz below it
  // The step peaks at 1.1083 times the gain of 12 dB (3.981), one 20 us
  // point of the 500 from 0.891 ms.
  EXPECT_GT(stepPixels, 100);
  EXPECT_NEAR(stepPeak, 1.1083 * std::pow(10, 12 / 20.0), 0.005);
  EXPECT_NEAR(stepPeakTime, 0.891e-3, 21e-6);
  EXPECT_NEAR(stepInput, 1, 1e-9);
  EXPECT_NEAR(runEnd, 10e-3, 1e-9);  // ten periods of the design frequency
  // scipy.signal.impulse of the same Butterworth: 2397.46 at 0.4606 ms, times
  // the 12 dB gain (the source's pulse holds 1.001 V·s).
  EXPECT_NEAR(impulsePeak, 2397.46 * 1.001 * std::pow(10, 12 / 20.0), 50);
  EXPECT_NEAR(impulsePeakTime, 0.4606e-3, 11e-6);
  EXPECT_EQ(stepAfterImpulse, stepPeak);
  // OK wrote the design file; the automatic macro name is that of the design.
  const std::string flt = ReadWholeFile(dir_.Path("Active.flt"));
  EXPECT_NE(flt.find("Stopband Atten.=20"), std::string::npos) << flt.substr(0, 400);
  EXPECT_NE(flt.find("Passband Gain=12"), std::string::npos);
  EXPECT_NE(flt.find("Save As=Circuit"), std::string::npos);
  EXPECT_NE(macroName.find("L_B_S_1000_2000.MAC"), std::string::npos) << macroName;
}

TEST_F(FilterDesignerTest, PassiveDesignerOffersThreeResponsesAndCancelWritesNothing) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool besselShown = true, inverseShown = true, delayShown = true, gainEnabled = true;
  QString title;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    SheetDriver driver({[&](QWidget* sheet) {
                          title = sheet->windowTitle();
                          besselShown = Item<QRadioButton>(sheet, 16207)->isVisible();
                          inverseShown = Item<QRadioButton>(sheet, 16209)->isVisible();
                          delayShown = Item<QRadioButton>(sheet, 16204)->isVisible();
                          gainEnabled = Item<QLineEdit>(sheet, 16240)->isEnabled();
                          Type(sheet, 16242, "1500");
                          QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "Cancel")->click(); });
                          return true;
                        }},
                       "Passive Filter Designer");
    ASSERT_TRUE(user.ChooseMenu("Design", "Passive Filters..."));
    user.WaitUntil([&] { return QApplication::activeModalWidget() == nullptr && !title.isEmpty(); });
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(title, "Passive Filter Designer");
  EXPECT_FALSE(besselShown);
  EXPECT_FALSE(inverseShown);
  EXPECT_FALSE(delayShown);
  EXPECT_FALSE(gainEnabled);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("Passive.flt")));
}

TEST_F(FilterDesignerTest, TopologiesSwapsRefusedDesignsAndDefaults) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::vector<std::string> topologies, swapMenu;
  bool sameChecked = false;
  std::string q0Before[2], q0After[2], q0Refused, f0After, afterRefusal, mfb[2], defaultTopology, defaultAttenuation;
  std::string gainsAfterRefusal[2];
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    SheetDriver driver(
        {[&](QWidget* sheet) {
           // Stage 1's Q0 swapped with stage 2's (its F0 goes with it).
           auto* table = Item<QTreeWidget>(sheet, kSpecStageTable);
           for (int r = 0; r < 2; ++r) q0Before[r] = Cell(sheet, kSpecStageTable, r, 2);
           swapMenu = ChooseFromPopupMenu([&] { ClickCell(table, 0, 2, Qt::RightButton); }, "Swap with Stage 2");
           for (int r = 0; r < 2; ++r) q0After[r] = Cell(sheet, kSpecStageTable, r, 2);
           f0After = Cell(sheet, kSpecStageTable, 0, 1);
           // A Q0 of 0 would divide by zero in the stage formulas: the cell keeps its value.
           ClickCell(table, 1, 2);
           if (auto* cell = table->findChild<QLineEdit*>("116")) {
             cell->selectAll();
             QTest::keyClicks(cell, "0");
             ClickCell(table, 1, 0);
           }
           q0Refused = Cell(sheet, kSpecStageTable, 1, 2);
           // A pass edge above the stop edge is refused: the page goes back to 1000.
           user.AnswerDialog("OV11 Error", "OK");
           Type(sheet, 16242, "3000");
           afterRefusal = Item<QLineEdit>(sheet, 16242)->text().toStdString();
           return true;
         },
         [&](QWidget* sheet) {
           if (!ChooseTab(sheet, "Implementation")) return false;
           auto* table = Item<QTreeWidget>(sheet, kActiveStageTable);
           // With Same Circuit on, MFB for one stage is MFB for all.
           // 6 dB in stage 1 of a 0 dB design leaves -6 dB for stage 2, which
           // a Sallen-Key stage cannot give (R3 would be negative): refused,
           // the table goes back to the accepted gains.
           user.AnswerDialog("OV11 Error", "OK");
           ClickCell(table, 0, 2);
           if (auto* cell = table->findChild<QLineEdit*>("116")) {
             cell->selectAll();
             QTest::keyClicks(cell, "6");
             ClickCell(table, 0, 0);
           }
           user.WaitUntil([&] { return user.DialogsAnswered(); });
           for (int r = 0; r < 2; ++r) gainsAfterRefusal[r] = Cell(sheet, kActiveStageTable, r, 2);
           sameChecked = Item<QCheckBox>(sheet, 16289)->isChecked();
           topologies = ChooseFromPopupMenu([&] { ClickCell(table, 1, 1); }, "MFB");
           for (int r = 0; r < 2; ++r) mfb[r] = Cell(sheet, kActiveStageTable, r, 1);
           QTest::mouseClick(ButtonOf(sheet, "Defaults"), Qt::LeftButton);
           defaultTopology = Cell(sheet, kActiveStageTable, 0, 1);
           return true;
         },
         [&](QWidget* sheet) {
           if (!ChooseTab(sheet, "Specifications")) return false;
           defaultAttenuation = Item<QLineEdit>(sheet, 16243)->text().toStdString();
           QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "Cancel")->click(); });
           return true;
         }},
        "Active Filter Designer");
    ASSERT_TRUE(user.ChooseMenu("Design", "Active Filters..."));
    user.WaitUntil([&] { return !defaultAttenuation.empty() && QApplication::activeModalWidget() == nullptr; });
    EXPECT_TRUE(user.DialogsAnswered());
    messages = user.MessagesSeen();
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                         [](const std::string& m) {
                           return m.find("A Sallen-Key stage needs a gain of at least 1 (0 dB).") != std::string::npos;
                         }),
            messages.end())
      << ::testing::PrintToString(messages);
  EXPECT_EQ(gainsAfterRefusal[0], "0");
  EXPECT_EQ(gainsAfterRefusal[1], "0");
  ASSERT_EQ(swapMenu, std::vector<std::string>{"Swap with Stage 2"});
  EXPECT_EQ(q0After[0], q0Before[1]);
  EXPECT_EQ(q0After[1], q0Before[0]);
  EXPECT_EQ(f0After, "1000");
  EXPECT_EQ(q0Refused, q0After[1]);
  EXPECT_EQ(afterRefusal, "1000");
  EXPECT_NE(std::find(topologies.begin(), topologies.end(), "Sallen-Key"), topologies.end());
  EXPECT_TRUE(sameChecked);
  EXPECT_EQ(mfb[0], "MFB");
  EXPECT_EQ(mfb[1], "MFB");
  EXPECT_EQ(defaultTopology, "Sallen-Key");
  EXPECT_EQ(defaultAttenuation, "20");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("Active.flt")));
}

// Save To Current: the design goes into the open schematic, below what it
// holds, in its own window; one Undo takes it all back.
TEST_F(FilterDesignerTest, SaveToCurrentAddsTheFilterToTheOpenSchematic) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  int before = -1, after = -1, undone = -1, lowestBefore = 0, highestAdded = 1 << 30;
  bool newWindow = true;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    auto* frame = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    CCirHostView* view = frame ? dynamic_cast<CCirHostView*>(frame->widget()) : nullptr;
    ASSERT_TRUE(view && view->CircuitDocument());
    CCirThread& drawing = view->CircuitDocument()->circuit;
    before = drawing.items.count;
    std::set<const CNode*> old;
    for (CNode* n = drawing.items.head; n; n = n->next) {
      old.insert(n);
      lowestBefore = std::max(lowestBefore, static_cast<DrawingItem*>(n)->y);
    }
    SheetDriver driver({[&](QWidget* sheet) {
                          if (!ChooseTab(sheet, "Options")) return false;
                          for (int id : {16315, 16318}) {  // Current Circuit, as a circuit
                            auto* radio = Item<QRadioButton>(sheet, id);
                            QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(4, radio->height() / 2));
                          }
                          return ClickOKLater(sheet);
                        }},
                       "Active Filter Designer");
    ASSERT_TRUE(user.ChooseMenu("Design", "Active Filters..."));
    user.WaitUntil([&] { return QApplication::activeModalWidget() == nullptr && drawing.items.count > before; });
    user.Pump(100);
    after = drawing.items.count;
    for (CNode* n = drawing.items.head; n; n = n->next)
      if (!old.count(n)) highestAdded = std::min(highestAdded, static_cast<DrawingItem*>(n)->y);
    newWindow = user.FindWindow("circuit1") != nullptr;
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Filter Add"));
    user.Pump(100);
    undone = drawing.items.count;
  });
  EXPECT_EQ(status, 0);
  EXPECT_GT(after, before + 10);  // the stages, the sources, the supplies
  EXPECT_GT(highestAdded, lowestBefore);  // below the user's drawing
  EXPECT_FALSE(newWindow);
  EXPECT_EQ(undone, before);
}

// OK on the designer runs the standard-value pass over the placed circuit:
// while it runs the wait cursor and the message "Generating Standard
// Values" (owned by the main window) are up, and both are gone when it
// ends.
class WatchedStandardValueProgress final : public IStandardValueProgress {
 public:
  explicit WatchedStandardValueProgress(IStandardValueProgress& shown) : shown_(shown) {}
  void Begin(const char* text) override {
    shown_.Begin(text);
    ++begun;
    waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    messageShown = VisibleMessage();
  }
  void End() override {
    shown_.End();
    ++ended;
    cursorAfter = QApplication::overrideCursor() != nullptr;
    messageAfter = VisibleMessage();
  }
  int begun = 0, ended = 0;
  bool waitCursor = false, messageShown = false, cursorAfter = true, messageAfter = true;

 private:
  static bool VisibleMessage() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* message = dynamic_cast<CMessageDlg*>(w);
          message && message->isVisible() && message->Record().text == "Generating Standard Values")
        return true;
    return false;
  }
  IStandardValueProgress& shown_;
};

TEST_F(FilterDesignerTest, StandardValuesShowTheirProgressWhileTheCircuitIsFitted) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::unique_ptr<WatchedStandardValueProgress> watch;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    IStandardValueProgress& desktop = StandardValueProgress();
    watch = std::make_unique<WatchedStandardValueProgress>(desktop);
    SetStandardValueProgress(watch.get());
    SheetDriver driver({[&](QWidget* sheet) {
                          if (!ChooseTab(sheet, "Options")) return false;
                          // Placed as a circuit: nothing goes into the program's library.
                          auto* circuit = Item<QRadioButton>(sheet, 16318);
                          QTest::mouseClick(circuit, Qt::LeftButton, Qt::NoModifier, QPoint(4, circuit->height() / 2));
                          return ClickOKLater(sheet);
                        }},
                       "Active Filter Designer");
    ASSERT_TRUE(user.ChooseMenu("Design", "Active Filters..."));
    user.WaitUntil([&] { return user.FindWindow("circuit") != nullptr; });
    user.Pump(100);
    SetStandardValueProgress(&desktop);
    for (const std::string& message : user.MessagesSeen()) ADD_FAILURE() << message;
  });
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(watch);
  EXPECT_GT(watch->begun, 0);
  EXPECT_EQ(watch->ended, watch->begun);
  EXPECT_TRUE(watch->waitCursor);
  EXPECT_TRUE(watch->messageShown);
  EXPECT_FALSE(watch->cursorAfter);
  EXPECT_FALSE(watch->messageAfter);
}

// OK with standard values fitted (Combinations, or Single Part) places the
// circuit without a message: each part's unit model is found, so its
// tolerance goes into the model, and the values are those of the series.
struct FittedCircuit {
  std::map<std::string, std::pair<std::string, std::string>> parts;  // name: value, combination
  std::string models, report;  // the Models and "Standard Values" pages
  std::vector<std::string> messages;
};
// Placed in a new circuit, or with Save To Current into the open window
// named current; only the parts the designer added are listed.
FittedCircuit PlaceFittedFilter(UserPath& user, int method, const char* current = nullptr) {
  FittedCircuit placed;
  CCirThread* into = nullptr;
  std::set<const CNode*> old;
  if (current) {
    auto* frame = qobject_cast<QMdiSubWindow*>(user.FindWindow(current));
    CCirHostView* view = frame ? dynamic_cast<CCirHostView*>(frame->widget()) : nullptr;
    if (!view || !view->CircuitDocument()) return placed;
    into = &view->CircuitDocument()->circuit;
    for (CNode* n = into->items.head; n; n = n->next) old.insert(n);
  }
  const std::size_t before = old.size();
  SheetDriver driver({[&](QWidget* sheet) {
                        if (!ChooseTab(sheet, "Implementation")) return false;
                        for (int id : {16460 + method, 16463 + method}) {  // resistors, capacitors
                          auto* radio = sheet->findChild<QRadioButton*>(QString::number(id));
                          if (!radio) return false;
                          QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(4, radio->height() / 2));
                        }
                        return true;
                      },
                      [&](QWidget* sheet) {
                        if (!ChooseTab(sheet, "Options")) return false;
                        // As a circuit; into the current one when asked.
                        std::vector<const char*> ids = {"16318"};
                        if (current) ids.push_back("16315");  // Current Circuit
                        for (const char* id : ids) {
                          auto* radio = sheet->findChild<QRadioButton*>(id);
                          QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(4, radio->height() / 2));
                        }
                        return ClickOKLater(sheet);
                      }},
                     "Active Filter Designer");
  if (!user.ChooseMenu("Design", "Active Filters...")) return placed;
  if (current) {
    user.WaitUntil([&] {
      return QApplication::activeModalWidget() == nullptr && static_cast<std::size_t>(into->items.count) > before;
    });
  } else {
    // A new circuit's window ("circuit1", or a later number after other tests).
    user.WaitUntil([&] { return user.FindWindow("circuit") != nullptr; });
  }
  user.Pump(100);
  placed.messages = user.MessagesSeen();
  if (!current) {
    auto* frame = qobject_cast<QMdiSubWindow*>(user.FindWindow("circuit"));
    CCirHostView* view = frame ? dynamic_cast<CCirHostView*>(frame->widget()) : nullptr;
    if (!view || !view->CircuitDocument()) return placed;
    into = &view->CircuitDocument()->circuit;
  }
  CCirThread& c = *into;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    const std::string name = item->kind == kItemComponent ? GetAttributeText(item, kAttrIdPart) : "";
    if (old.count(n) || name.empty() || (name[0] != 'R' && name[0] != 'C')) continue;
    placed.parts[name] = {GetAttributeText(item, name[0] == 'R' ? kAttrIdResistance : kAttrIdCapacitance),
                          GetAttributeText(item, AttrName("COMBINATION"))};
  }
  if (const CircuitPage* models = c.GetPage(0, c.FindModelsPage(0)))
    placed.models = CCirThread::GetPageText(*models);
  if (const CircuitPage* report = c.GetPage(0, c.FindTextPageByName(0, "Standard Values")))
    placed.report = CCirThread::GetPageText(*report);
  return placed;
}

// The design's own values (Exact) are R1 21.162k, R2 1.19696 Meg, R5 8.639k,
// R6 2.932 Meg, C1 and C3 100p, C2 and C4 10n. By hand, the nearest E96
// values (the resistor file) are 21.0k, 1.21 Meg, 8.66k and 2.94 Meg; 100p
// and 10n are E12 values (the capacitor file) already.
TEST_F(FilterDesignerTest, SinglePartStandardValuesAreTheNearestOfTheSeries) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  FittedCircuit placed;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    placed = PlaceFittedFilter(user, 2);
  });
  EXPECT_EQ(status, 0);
  for (const std::string& message : placed.messages) ADD_FAILURE() << message;
  const std::map<std::string, std::string> expected = {{"R1", "21K"},  {"R2", "1.21MEG"}, {"R5", "8.66K"},
                                                       {"R6", "2.94MEG"}, {"C1", "100p"},   {"C2", "10n"},
                                                       {"C3", "100p"},    {"C4", "10n"}};
  ASSERT_EQ(placed.parts.size(), expected.size());
  for (const auto& [name, value] : expected) {
    EXPECT_EQ(placed.parts[name].first, value) << name;
    EXPECT_EQ(placed.parts[name].second, "") << name;
  }
  // Each file's tolerance went into the unit model the parts name.
  EXPECT_NE(placed.models.find(".MODEL RM1 RES R=1 LOT=1%"), std::string::npos) << placed.models;
  EXPECT_NE(placed.models.find(".MODEL CM1 CAP C=1 LOT=10%"), std::string::npos) << placed.models;
}

// Save To Current with Single Part: the values are fitted in the open
// schematic as in a new circuit, and the schematic's own Models page gets
// the unit models with each file's tolerance, its "Standard Values" page
// the report. The schematic's R1 and C1 keep their names, so the new parts
// are numbered on from them.
TEST_F(FilterDesignerTest, SaveToCurrentPutsTheFittedModelsIntoTheSchematic) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  FittedCircuit placed;
  std::string undoneModels;
  int undoneReport = 0;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    placed = PlaceFittedFilter(user, 2, "rc_lowpass_schematic");
    // The schematic that took the filter is shown maximised, in select mode.
    {
      auto* shown = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
      auto* host = shown ? dynamic_cast<CCirHostView*>(shown->widget()) : nullptr;
      ASSERT_TRUE(host && host->Window());
      EXPECT_TRUE(shown->isMaximized());
      EXPECT_EQ(host->Window()->Document()->tool, kCmdSelect);
    }
    // One Undo takes the texts back with the drawing.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Filter Add"));
    user.Pump(100);
    auto* frame = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    CCirHostView* view = frame ? dynamic_cast<CCirHostView*>(frame->widget()) : nullptr;
    ASSERT_TRUE(view && view->CircuitDocument());
    CCirThread& c = view->CircuitDocument()->circuit;
    if (const CircuitPage* models = c.GetPage(0, c.FindModelsPage(0))) undoneModels = CCirThread::GetPageText(*models);
    undoneReport = c.FindTextPageByName(0, "Standard Values");
  });
  EXPECT_EQ(status, 0);
  for (const std::string& message : placed.messages) ADD_FAILURE() << message;
  std::multiset<std::string> values;
  for (const auto& [name, fitted] : placed.parts) values.insert(fitted.first);
  EXPECT_EQ(values, (std::multiset<std::string>{"21K", "1.21MEG", "8.66K", "2.94MEG", "100p", "10n", "100p", "10n"}))
      << ::testing::PrintToString(placed.parts);
  EXPECT_NE(placed.models.find(".MODEL RM1 RES R=1 LOT=1%"), std::string::npos) << placed.models;
  EXPECT_NE(placed.models.find(".MODEL CM1 CAP C=1 LOT=10%"), std::string::npos) << placed.models;
  EXPECT_NE(placed.report.find("Resistor Method = Single"), std::string::npos) << placed.report;
  EXPECT_NE(placed.report.find("Capacitor Method = Single"), std::string::npos) << placed.report;
  EXPECT_EQ(undoneModels.find("RM1"), std::string::npos) << undoneModels;
  EXPECT_EQ(undoneReport, -1);
}

// With Combinations the resistors are sums (series) or parallel pairs of
// E96 values, within the 0.1% the settings allow; checked by hand:
// 21k + 162 = 21.162k, 1.18 Meg + 17.8k + 200 = 1.198 Meg,
// 10.7k | 45.3k = 8.6555k, 5.36 Meg | 6.49 Meg = 2.9356 Meg.
// The designer was opened and cancelled on its Options page first, so it
// opens there again: a method clicked before the first page was ever
// shown still designs the default low-pass.
TEST_F(FilterDesignerTest, CombinationStandardValuesAreBuiltFromTheSeries) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  FittedCircuit placed;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    bool cancelled = false;
    {
      SheetDriver driver({[&](QWidget* sheet) {
                            if (!ChooseTab(sheet, "Options")) return false;
                            QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "Cancel")->click(); });
                            return cancelled = true;
                          }},
                         "Active Filter Designer");
      ASSERT_TRUE(user.ChooseMenu("Design", "Active Filters..."));
      user.WaitUntil([&] { return cancelled && QApplication::activeModalWidget() == nullptr; });
    }
    placed = PlaceFittedFilter(user, 1);
  });
  EXPECT_EQ(status, 0);
  for (const std::string& message : placed.messages) ADD_FAILURE() << message;
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"R1", {"21.162K", "21.162K = 21K+162 (e=-0.0011% n=2)"}},
      {"R2", {"1.198MEG", "1.198MEG = 1.18MEG+17.8K+200 (e=0.087% n=3)"}},
      {"R5", {"8.656K", "8.656K = (10.7K | 45.3K) (e=0.19% n=2)"}},
      {"R6", {"2.936MEG", "2.936MEG = (5.36MEG | 6.49MEG) (e=0.12% n=2)"}},
      {"C1", {"100p", "100p = 100p (e=0% n=1)"}},
      {"C2", {"10n", "10n = 10n (e=0% n=1)"}},
      {"C3", {"100p", "100p = 100p (e=0% n=1)"}},
      {"C4", {"10n", "10n = 10n (e=0% n=1)"}}};
  ASSERT_EQ(placed.parts.size(), expected.size());
  for (const auto& [name, fitted] : expected) EXPECT_EQ(placed.parts[name], fitted) << name;
  EXPECT_NE(placed.models.find(".MODEL RM1 RES R=1 LOT=1%"), std::string::npos) << placed.models;
}

// While an analysis window is up the designers cannot open: both are greyed.
TEST_F(FilterDesignerTest, DesignersAreGreyedWhileAnAnalysisIsShown) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool before = false, during = true, passiveDuring = true;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    before = user.FindMenuItem("Design", "Active Filters...").enabled;
    PlotWindow w;
    RunTransientUntil(user, w, [&] { return w.doc != nullptr; });
    during = user.FindMenuItem("Design", "Active Filters...").enabled;
    passiveDuring = user.FindMenuItem("Design", "Passive Filters...").enabled;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(before);
  EXPECT_FALSE(during);
  EXPECT_FALSE(passiveDuring);
}

}  // namespace
}  // namespace orvx::testing
