// Probe mode as a user works it: Analysis > Probe Transient... collects the
// run's probe data into the state file beside the circuit, then a click of
// the probe tool on a node plots that node's voltage, a Shift-click on one
// node and a click on another their difference, and the probe menus change
// what the next click plots.
#include <gtest/gtest.h>

#include <QApplication>

#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "app/tests/user_path/dialog_lookup.h"

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_mode.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/documents/text_edit_view.h"

namespace orvx::testing {
namespace {

// A schematic as the program opens one from a sketch: parts of the standard
// libraries on the grid (8 drawing units a step; turned once, a two-pin
// part stands upright with its first pin on top and spans six steps),
// wires from point to point, node names, the text page with its models and
// the transient limits.
struct Sketch {
  std::string text = "[Main]\nFileType=CIR\nVersion=11.01\n\n";
  Sketch& Part(const std::string& name, int x, int y, int rot, const std::vector<std::pair<std::string, std::string>>& attributes) {
    text += "[Comp]\nName=" + name + "\nGrid=" + std::to_string(x) + "," + std::to_string(y) + "\n";
    if (rot) text += "Rot=" + std::to_string(rot) + "\n";
    int dy = rot ? 10 : -26;
    for (const auto& [key, value] : attributes) {
      text += "[Attr]\nON=" + std::string(rot ? "10," : "4,") + std::to_string(dy) + "," + key + "\nV=" + value +
              "\nStyle=8192\n";
      dy += 12;
    }
    text += "\n";
    return *this;
  }
  Sketch& Ground(int x, int y) { return Part("Ground", x, y, 0, {}); }
  Sketch& Wires(const std::vector<std::pair<int, int>>& points) {
    for (std::size_t i = 1; i < points.size(); ++i)
      text += "[Wire]\nPxs=" + std::to_string(points[i - 1].first * 8) + "," + std::to_string(points[i - 1].second * 8) +
              "," + std::to_string(points[i].first * 8) + "," + std::to_string(points[i].second * 8) + "\n\n";
    return *this;
  }
  Sketch& Name(const std::string& name, int x, int y) {
    text += "[Grid Text]\nText=\"" + name + "\"\nPx=" + std::to_string(x * 8) + "," + std::to_string(y * 8) + "\n\n";
    return *this;
  }
  // The drawing page, the text page with the lines and the transient limits.
  std::string Done(const std::vector<std::string>& models, const std::string& trange, const std::string& tstep) {
    std::string s = text;
    s += "[Section]\nIndex=0\nName=\"Main\"\nType=Main\nEnable=True\n\n"
         "[Page]\nIndex=0\nSection=0\nPrint=True\nEnable=True\nName=\"Main\"\nScale 0=1\n\n"
         "[Page]\nIndex=1\nSection=0\nType=Text\nPrint=False\nEnable=True\nName=\"Text\"\n\n";
    s += "[Transient]\n\n[Limits]\nAnalysis=Transient\nTRange=" + trange + "\nTStep=" + tstep +
         "\nNPts=51\nTemp=27\n\n";
    s += "[Text Area]\nSection=0\nPage=1\n";
    for (const std::string& line : models) s += "Text=\"" + line + "\"\n";
    s += "\n";
    std::string crlf;
    for (char c : s) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  }
};

class ProbeModePath : public UserPathFixture {
 protected:
  // The circuit view and the point on screen of a drawing point of its
  // current pane.
  static QPoint OnScreen(CCirWindowView* view, int x, int y) {
    CCirDoc* doc = view->Document();
    const int pane = view->Model().currentPane;
    const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    return QPoint(area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]);
  }
  // Analysis > the probe item, then the collection run waited for.
  static bool StartProbeMode(UserPath& user, const std::string& item = "Probe Transient...") {
    return user.WaitUntil([&] { return user.FindMenuItem("Analysis", item).enabled; }) &&
           user.ChooseMenu("Analysis", item) && user.WaitUntil(Ready, 20000);
  }
  static bool Ready() {
    CAnalysisLimitsDoc* doc = ProbeDocument();
    return doc && doc->runMode == kProbeReady && !RunFlags().runActive.load();
  }
  static std::string CurveTexts() {
    CAnalysisLimitsDoc* doc = ProbeDocument();
    std::string texts;
    for (int i = 0; doc && i < doc->recordCount; ++i) texts += doc->plotRecords[i].expressionText[1] + ";";
    return texts;
  }
};

TEST_F(ProbeModePath, ClicksOnNodesPlotTheirVoltages) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(StartProbeMode(user));
    const CAnalysisLimitsDoc* doc = ProbeDocument();
    EXPECT_EQ(doc->probeRuns.collected, 1);
    EXPECT_TRUE(std::filesystem::exists(dir_.Path("rc_lowpass_schematic.TSA")));
    EXPECT_EQ(view->Document()->tool, kCmdProbe);
    // The capacitor's upper pin is on OUT.
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "V(OUT);");
    // The replayed curve is the circuit's response: 0.75 V before the
    // pulse, then towards 1.5 V with 0.75 ms (750 ohm, 1 uF) until 5 ms.
    const CurveExtents& out = ProbeDocument()->plotRecords[0].extents;
    EXPECT_NEAR(out.minY, 0.75, 1e-3);
    EXPECT_NEAR(out.maxY, 1.5 - 0.75 * std::exp(-4.9 / 0.75), 2e-3);
    EXPECT_NEAR(out.maxX, 5e-3, 1e-9);
    EXPECT_EQ(ProbeDocument()->probeRuns.collected, 1);  // a replay, no new run
    // The plot window draws it (the first curve's blue), beside the circuit.
    const PlotWindow w = FindPlotWindow(user);
    ASSERT_NE(w.plot, nullptr);
    user.Pump(100);
    EXPECT_GT(PixelsOf(w.plot, qRgb(0, 0, 255)), 200);
    // Shift-click IN (the source's upper pin), then OUT: one V(IN,OUT).
    user.Click(view, OnScreen(view, 80, 128), Qt::ShiftModifier);
    EXPECT_EQ(ProbeDocument()->probePendingNode >= 0, true);
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 2; }));
    EXPECT_EQ(CurveTexts(), "V(OUT);V(IN,OUT);");
    // OUT once more in the same graph takes its curve away.
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "V(IN,OUT);");
    // Probe > Delete All Probe Plots empties the plot.
    ASSERT_TRUE(user.ChooseMenu("Probe", "Delete All Probe Plots"));
    EXPECT_EQ(ProbeDocument()->recordCount, 0);
    EXPECT_TRUE(ProbeCurves().empty());
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ProbeModePath, TheMenusChooseWhatTheNextClickPlots) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(StartProbeMode(user));
    EXPECT_TRUE(user.FindMenuItem("Probe Options", "Many Curves").found);
    // Y: Current, then a click on the resistor's body: its current.
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Current"));
    EXPECT_EQ(ProbeSettingsOf(0).yQuantity, kProbeYCurrent);
    user.Click(view, r1);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "I(R1);");
    // 1 V across 1k + 3k before the pulse; 2 V - 0.75 V across 1k at its
    // edge (OUT has not moved yet).
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.minY, 0.25e-3, 1e-6);
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.maxY, 1.25e-3, 1e-5);
    // One Curve: the next click replaces it.
    ASSERT_TRUE(user.ChooseMenu("Probe Options", "One Curve"));
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Voltage"));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && CurveTexts() == "V(OUT);"; }));
    ASSERT_TRUE(user.ChooseMenu("Probe Options", "Many Curves"));
    // A second start on the unchanged circuit reuses the probe data.
    ASSERT_TRUE(user.ChooseMenu("Probe", "Run"));
    EXPECT_TRUE(user.WaitUntil(Ready));
  });
  EXPECT_EQ(status, 0);
}

// Closing the probe plot window ends probe mode; a second start on the
// unchanged circuit takes the probe data file as it is, a later start time
// of the transient makes a new one.
TEST_F(ProbeModePath, ASecondStartReusesTheProbeDataUntilTheStartTimeChanges) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    auto start = [&] { return StartProbeMode(user); };
    auto close = [&] {
      CAnalysisLimitsDoc* doc = ProbeDocument();
      if (!doc || !doc->view || !doc->view->frame) return false;
      doc->view->frame->close();
      return user.WaitUntil([] { return ProbeDocument() == nullptr; });
    };
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(start());
    CAnalysisLimitsDoc* doc = ProbeDocument();
    EXPECT_EQ(doc->probeRuns.collected, 1);
    EXPECT_EQ(doc->probeRuns.reused, 0);
    ASSERT_TRUE(close());
    ASSERT_TRUE(start());
    EXPECT_EQ(doc->probeRuns.collected, 1);
    EXPECT_EQ(doc->probeRuns.reused, 1);
    // A click still plots from the data kept.
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && doc->recordCount == 1; }));
    EXPECT_NEAR(doc->plotRecords[0].extents.minY, 0.75, 1e-3);
    ASSERT_TRUE(close());
    doc->limitStrings[0] = "5m,1n";
    ASSERT_TRUE(start());
    EXPECT_EQ(doc->probeRuns.collected, 2);
    EXPECT_EQ(doc->probeRuns.reused, 1);
  });
  EXPECT_EQ(status, 0);
}

// Y: Power asks for every state saved; then a click on a part lists its
// power variables: the source's one entry is plotted without the dialog
// showing, the load's two are offered in the dialog.
TEST_F(ProbeModePath, PowerClicksListThePartsVariables) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint v1, rl;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "V1", &view, &v1));
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "RL", &view, &rl));
    ASSERT_TRUE(StartProbeMode(user));
    // Powers need every state saved: the data are collected again.
    EXPECT_FALSE(user.FindMenuItem("Quantities", "Y: Power").enabled);
    ASSERT_TRUE(user.ChooseMenu("Probe Options", "Save All States"));
    ASSERT_TRUE(user.WaitUntil(Ready));
    EXPECT_EQ(ProbeDocument()->probeRuns.collected, 2);
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Power"));
    user.Click(view, v1);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "PG(V1);");
    user.AnswerDialogStep("Powers Vertical", "", "Select All");
    user.AnswerDialog("Powers Vertical", "OK");
    user.Click(view, rl);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 3; }));
    EXPECT_TRUE(user.DialogsAnswered());
    EXPECT_EQ(CurveTexts(), "PG(V1);PD(RL);PS(RL);");
    // The source gives V * I: 1 V * 0.25 mA before the pulse, 2 V * 1.25 mA
    // at its edge (OUT still at 0.75 V).
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.minY, 0.25e-3, 1e-8);
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.maxY, 2.5e-3, 2e-5);
    // P = V^2 / R of the 3k load: 0.75 V before the pulse, then OUT's top.
    const double top = 1.5 - 0.75 * std::exp(-4.9 / 0.75);
    EXPECT_NEAR(ProbeDocument()->plotRecords[1].extents.minY, 0.75 * 0.75 / 3000, 1e-8);
    EXPECT_NEAR(ProbeDocument()->plotRecords[1].extents.maxY, top * top / 3000, 2e-6);
    EXPECT_EQ(ProbeDocument()->plotRecords[2].extents.maxY, 0);  // a resistor stores nothing
  });
  EXPECT_EQ(status, 0);
}

// Probe > Add Expression... plots a typed expression; one that does not
// compile is reported and offered again; Probe > Delete Probe Plot...
// removes the curves chosen.
TEST_F(ProbeModePath, TypedExpressionsAndDeletingPlots) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(StartProbeMode(user));
    EXPECT_FALSE(user.FindMenuItem("Probe", "Delete Probe Plot").enabled);
    user.AnswerDialogWithText("Add Probe Expression", "V(IN)-V(OUT)", "OK");
    ASSERT_TRUE(user.ChooseMenu("Probe", "Add Probe Expression"));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "V(IN)-V(OUT);");
    // 1 V - 0.75 V before the pulse.
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.minY, 0.25, 1e-3);
    // A name the circuit does not have: the message, then the dialog again
    // with the text, cancelled; the curve plotted before stays.
    user.AnswerDialogWithText("Add Probe Expression", "V(NOWHERE)", "OK");
    user.AnswerDialog("OV11 Error", "OK");
    user.AnswerDialog("Add Probe Expression", "Cancel");
    ASSERT_TRUE(user.ChooseMenu("Probe", "Add Probe Expression"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil(Ready));
    EXPECT_EQ(CurveTexts(), "V(IN)-V(OUT);");
    EXPECT_EQ(ProbeCurves().size(), 1u);
    user.AnswerDialogStep("Delete Probe plot", "", "Select All");
    user.AnswerDialog("Delete Probe plot", "OK");
    ASSERT_TRUE(user.ChooseMenu("Probe", "Delete Probe Plot"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && Ready(); }));
    EXPECT_EQ(ProbeDocument()->recordCount, 0);
    EXPECT_TRUE(ProbeCurves().empty());
  });
  EXPECT_EQ(status, 0);
}

// The plot's property sheet in probe mode: a curve moved to plot 2 on the
// Plot page stays there when the probe replots.
TEST_F(ProbeModePath, ThePropertySheetMovesAProbeCurveToAnotherGraph) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(StartProbeMode(user));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    user.Click(view, OnScreen(view, 80, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 2; }));
    ASSERT_EQ(CurveTexts(), "V(OUT);V(IN);");
    SheetDriver driver({[](QWidget* sheet) { return ChooseTab(sheet, "Plot"); },
                        [](QWidget* sheet) {
                          auto* curves = sheet->findChild<QListWidget*>("20202");
                          if (!curves) return false;
                          const QList<QListWidgetItem*> found = curves->findItems("V(IN)", Qt::MatchExactly);
                          if (found.isEmpty()) return false;
                          QTest::mouseClick(curves->viewport(), Qt::LeftButton, Qt::NoModifier,
                                            curves->visualItemRect(found.front()).center());
                          return curves->currentItem() == found.front();
                        },
                        [](QWidget* sheet) {
                          auto* number = sheet->findChild<QComboBox*>("20204");
                          if (!number) return false;
                          number->setFocus();
                          QTest::keyClick(number, Qt::Key_Down);  // plot 2
                          return number->currentText() == "2";
                        },
                        ClickOKLater});
    const PlotWindow w = FindPlotWindow(user);
    ASSERT_NE(w.plot, nullptr);
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return driver.Done(); }));
    ASSERT_TRUE(user.WaitUntil(Ready));
    ASSERT_EQ(ProbeCurves().size(), 2u);
    EXPECT_EQ(ProbeCurves()[1].graphGroup, 2);
    EXPECT_EQ(ProbeDocument()->plotRecords[1].plotNumber, 2);
    EXPECT_EQ(ProbeDocument()->plotRecords[0].plotNumber, 1);
  });
  EXPECT_EQ(status, 0);
}

// In AC a click plots the Y function of the node's voltage against F.
TEST_F(ProbeModePath, AnACProbePlotsTheFunctionOfTheVoltage) {
  const std::string example = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(example);
  const std::string pulse = "V=PULSE(1 2 0.1m 1u 1u 10m 20m)";
  ASSERT_NE(text.find(pulse), std::string::npos);
  text.replace(text.find(pulse), pulse.size(), "V=DC 1 AC 1 PULSE(1 2 0.1m 1u 1u 10m 20m)");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(StartProbeMode(user, "Probe AC..."));
    EXPECT_TRUE(std::filesystem::exists(dir_.Path("rc_lowpass_schematic.ASA")));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "DB(V(OUT));");
    EXPECT_EQ(ProbeDocument()->plotRecords[0].expressionText[0], "F");
    // The default range, 1 MHz to 100 MHz: 750 ohm and 1 uF far above
    // their corner (numpy: -75.964 dB and -115.964 dB).
    const CurveExtents& e = ProbeDocument()->plotRecords[0].extents;
    EXPECT_NEAR(e.minX, 1e6, 1);
    EXPECT_NEAR(e.maxX, 1e8, 100);
    EXPECT_NEAR(e.maxY, -75.9636, 1e-3);
    EXPECT_NEAR(e.minY, -115.9636, 1e-3);
  });
  EXPECT_EQ(status, 0);
}

// In DC the X axis is the swept source: OUT follows V1 through the divider.
TEST_F(ProbeModePath, ADCProbePlotsAgainstTheSweptSource) {
  // The example's DC limits sweep V1 from 0 to 2 V.
  std::string text = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::size_t at = text.find("[Limits]\r\nAnalysis=Transient");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "[Limits]\r\nAnalysis=DC\r\nI1Range=2,0,0.5\r\nI1=V1\r\nNPts=51\r\nTemp=27\r\n\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(StartProbeMode(user, "Probe DC..."));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    const PlotWaveform& c = ProbeDocument()->plotRecords[0];
    EXPECT_EQ(c.expressionText[1], "V(OUT)");
    EXPECT_EQ(c.expressionText[0], "V(V1)");
    EXPECT_NEAR(c.extents.minX, 0, 1e-9);
    EXPECT_NEAR(c.extents.maxX, 2, 1e-9);
    EXPECT_NEAR(c.extents.maxY, 0.75 * c.extents.maxX, 1e-6);
    EXPECT_NEAR(c.extents.minY, 0.75 * c.extents.minX, 1e-6);
  });
  EXPECT_EQ(status, 0);
}

// In a SPICE text window the probe tool works on the netlist's words: a
// click on a node name plots its voltage, Shift on one node and a click on
// another their difference, a click on a part's name its variables.
TEST_F(ProbeModePath, ClicksInATextWindowPlotItsNodesAndParts) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* frame = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (frame = user.FindWindow("rc_lowpass")) != nullptr; }));
    // A netlist's collection curve names its node 1 as the text does (IN).
    ASSERT_TRUE(StartProbeMode(user));
    TextEditView* editor = nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>())
      if (auto* e = dynamic_cast<TextEditView*>(w); e && e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    const int top = editor->Editor()->view.topLine;
    // The cell of a line (from 0) and column of the netlist.
    auto cell = [&](int line, int column) {
      return QPoint(editor->charWidth * column + editor->charWidth / 2,
                    editor->lineHeight * (line - top) + editor->lineHeight / 2);
    };
    // "C1 OUT 0 1u": OUT.
    user.Click(editor, cell(3, 4));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(CurveTexts(), "V(OUT);");
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.minY, 0.75, 1e-3);
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.maxY, 1.5 - 0.75 * std::exp(-4.9 / 0.75), 2e-3);
    // Shift on IN of "R1 IN OUT 1k", then OUT of the same line.
    user.Click(editor, cell(2, 3), Qt::ShiftModifier);
    EXPECT_GE(ProbeDocument()->probePendingNode, 0);
    user.Click(editor, cell(2, 7));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 2; }));
    EXPECT_EQ(CurveTexts(), "V(OUT);V(IN,OUT);");
    EXPECT_NEAR(ProbeDocument()->plotRecords[1].extents.minY, 0.25, 1e-3);
    // Y: Current and the resistor's name: its one current, taken at once.
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Current"));
    user.Click(editor, cell(2, 0));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 3; }));
    EXPECT_EQ(CurveTexts(), "V(OUT);V(IN,OUT);I(R1);");
    EXPECT_NEAR(ProbeDocument()->plotRecords[2].extents.minY, 0.25e-3, 1e-6);
    // A word that is neither (the value 1k) plots nothing.
    user.Click(editor, cell(2, 11));
    user.Pump(200);
    EXPECT_TRUE(Ready());
    EXPECT_EQ(ProbeDocument()->recordCount, 3);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

// Probe > Limits... opens the analysis limits in probe mode; closing them
// after the start time changed collects the probe data again and replots
// the curves there.
TEST_F(ProbeModePath, TheLimitsOpenInProbeModeAndAChangeCollectsAgain) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(StartProbeMode(user));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    CAnalysisLimitsDoc* doc = ProbeDocument();
    EXPECT_EQ(doc->probeRuns.collected, 1);
    ASSERT_TRUE(user.FindMenuItem("Probe", "Limits...").enabled);
    ASSERT_TRUE(user.ChooseMenu("Probe", "Limits..."));
    ASSERT_TRUE(user.WaitUntil([] { return OpenLimitsDialog() != nullptr; }));
    CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
    auto* range = dialog->Item<QLineEdit>(kLimFirstField);
    ASSERT_NE(range, nullptr);
    TypeInto(range, "0.003");
    dialog->close();
    ASSERT_TRUE(user.WaitUntil([&] { return OpenLimitsDialog() == nullptr && Ready() && doc->recordCount == 1; }));
    EXPECT_EQ(doc->probeRuns.collected, 2);
    EXPECT_EQ(CurveTexts(), "V(OUT);");
    EXPECT_NEAR(doc->plotRecords[0].extents.maxX, 3e-3, 1e-9);
    EXPECT_NEAR(doc->plotRecords[0].extents.maxY, 1.5 - 0.75 * std::exp(-2.9 / 0.75), 2e-3);
  });
  EXPECT_EQ(status, 0);
}

// A time range typed as "3m" key by key stays "3m": Run in the probe
// limits collects to 3 ms with it, and F9 in the probe plot opens the
// limits on the same text.
TEST_F(ProbeModePath, ATypedTimeRangeKeepsItsSuffixAfterRunAndOnF9) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint c1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "C1", &view, &c1));
    ASSERT_TRUE(StartProbeMode(user));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    CAnalysisLimitsDoc* doc = ProbeDocument();
    ASSERT_TRUE(user.ChooseMenu("Probe", "Limits..."));
    ASSERT_TRUE(user.WaitUntil([] { return OpenLimitsDialog() != nullptr; }));
    auto* range = OpenLimitsDialog()->Item<QLineEdit>(kLimFirstField);
    ASSERT_NE(range, nullptr);
    QTest::mouseClick(range, Qt::LeftButton);
    range->selectAll();
    QTest::keyClicks(range, "3m");
    QPushButton* run = ButtonOf(OpenLimitsDialog(), "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && doc->probeRuns.collected == 2 && doc->recordCount == 1; }));
    EXPECT_EQ(doc->limitStrings[0].substr(0, 2), "3m");
    EXPECT_NEAR(doc->plotRecords[0].extents.maxX, 3e-3, 1e-9);
    if (CAnalysisLimitsDlg* open = OpenLimitsDialog()) {
      EXPECT_EQ(open->Item<QLineEdit>(kLimFirstField)->text().left(2).toStdString(), "3m");
      open->close();
    }
    ASSERT_TRUE(user.WaitUntil([] { return OpenLimitsDialog() == nullptr; }));
    const PlotWindow plot = FindPlotWindow(user);
    ASSERT_NE(plot.plot, nullptr);
    plot.plot->setFocus();
    QTest::keyClick(plot.plot, Qt::Key_F9);
    ASSERT_TRUE(user.WaitUntil([] { return OpenLimitsDialog() != nullptr; }));
    EXPECT_EQ(OpenLimitsDialog()->Item<QLineEdit>(kLimFirstField)->text().left(2).toStdString(), "3m");
    OpenLimitsDialog()->close();
  });
  EXPECT_EQ(status, 0);
}

// A click on a subcircuit instance's name lists its level: the instances
// inside it as "name...", which lists theirs with ".." to go back up, and
// the currents of their parts, one of which is then plotted.
TEST_F(ProbeModePath, ASubcircuitClickWalksItsLevels) {
  const std::string file = Example("subckt_params.cir");
  std::vector<std::string> shown[3];
  auto items = [](QWidget* dialog) {
    std::vector<std::string> texts;
    if (auto* list = dialog->findChild<QListWidget*>())
      for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
  };
  // Selects the item of the text and clicks OK.
  auto choose = [](QWidget* dialog, const std::string& text) {
    auto* list = dialog->findChild<QListWidget*>();
    if (!list) return;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == text) {
        list->setCurrentRow(i);
        list->item(i)->setSelected(true);
      }
    ButtonOf(dialog, "OK")->click();
  };
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* frame = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (frame = user.FindWindow("subckt_params")) != nullptr; }));
    ASSERT_TRUE(StartProbeMode(user));
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Current"));
    TextEditView* editor = nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>())
      if (auto* e = dynamic_cast<TextEditView*>(w); e && e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    const int top = editor->Editor()->view.topLine;
    // Each answer is set up before the click that opens its dialog: OK of
    // one dialog opens the next before the click returns.
    std::unique_ptr<WhenShown> steps[4];
    auto step = [&](int i, auto&& body) { steps[i] = std::make_unique<WhenShown>("Currents Vertical", body); };
    step(0, [&](QWidget* d) {
      shown[0] = items(d);
      step(1, [&](QWidget* d2) {
        shown[1] = items(d2);
        step(2, [&](QWidget* d3) {
          shown[2] = items(d3);
          step(3, [&](QWidget* d4) {
            std::string current;
            for (const std::string& t : items(d4))
              if (current.empty() && t[0] == 'I' && t.find("R1") != std::string::npos) current = t;
            choose(d4, current);
          });
          choose(d3, "XB...");
        });
        choose(d2, "..");
      });
      choose(d, "XA...");
    });
    // "X3 IN M3 TWOSTAGE PARAMS: R=500": the name X3.
    user.Click(editor, QPoint(editor->charWidth / 2, editor->lineHeight * (6 - top) + editor->lineHeight / 2));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    using Items = std::vector<std::string>;
    EXPECT_EQ(shown[0], (Items{"XA...", "XB..."}));
    EXPECT_EQ(shown[1], (Items{"..", "I(X3.XA.R1)", "I(X3.XA.C1)", "<ALL Currents>"}));
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_EQ(CurveTexts(), "I(X3.XB.R1);");
    // Before the pulse 1 V drives 500 + 1k + the 10k load in series.
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.minY, 1.0 / 11500, 1e-9);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

// The powers of a semiconductor and of a sine source: a sine source of 5 V
// drives a diode into 1k. Y: Power and a click on the diode lists what it
// dissipates and stores, a click on the source what it generates; each is
// V * I of the part.
TEST_F(ProbeModePath, PowersOfADiodeAndASineSourceAreTheirVTimesI) {
  Sketch sketch;
  sketch.Part("Sine source", 8, 10, 1, {{"PART", "V1"}, {"MODEL", "VS"}}).Ground(8, 16);
  sketch.Wires({{8, 10}, {8, 6}, {12, 6}});
  sketch.Part("Diode", 12, 6, 0, {{"PART", "D1"}, {"MODEL", "DX"}});
  sketch.Wires({{18, 6}, {24, 6}});
  sketch.Part("Resistor", 24, 6, 1, {{"PART", "R1"}, {"RESISTANCE", "1k"}}).Ground(24, 12);
  sketch.Name("IN", 8, 6).Name("OUT", 24, 6);
  const std::string file = dir_.Write(
      "diode_power.cir", sketch.Done({".MODEL VS SIN(F=1k A=5 RS=0)", ".MODEL DX D(IS=1e-14 N=1)"}, "1m", "1u"));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint v1, d1;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_power", "V1", &view, &v1));
    ASSERT_TRUE(FindPartOnScreen(user, "diode_power", "D1", &view, &d1));
    ASSERT_TRUE(StartProbeMode(user));
    ASSERT_TRUE(user.ChooseMenu("Probe Options", "Save All States"));
    ASSERT_TRUE(user.WaitUntil(Ready));
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Power"));
    user.AnswerDialogStep("Powers Vertical", "", "Select All");
    user.AnswerDialog("Powers Vertical", "OK");
    user.Click(view, d1);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 2; }));
    EXPECT_TRUE(user.DialogsAnswered());
    user.Click(view, v1);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 3; }));
    EXPECT_EQ(CurveTexts(), "PD(D1);PS(D1);PG(V1);");
    // The same products typed as expressions, read at the same points.
    for (const char* typed : {"(V(IN)-V(OUT))*I(D1)", "-V(IN)*I(V1)"}) {
      const int before = ProbeDocument()->recordCount;
      user.AnswerDialogWithText("Add Probe Expression", typed, "OK");
      ASSERT_TRUE(user.ChooseMenu("Probe", "Add Probe Expression"));
      ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == before + 1; }));
    }
    const PlotWaveform* c = ProbeDocument()->plotRecords;
    EXPECT_NEAR(c[0].extents.maxY, c[3].extents.maxY, 1e-12);
    EXPECT_NEAR(c[2].extents.maxY, c[4].extents.maxY, 1e-12);
    // At the crest 5 V = Vd + 1k * Id with Id = 1e-14 (exp(Vd / Vt) - 1),
    // Vt = kT/q at 27 C (scipy): Vd = 0.692888 V, Id = 4.307112 mA.
    EXPECT_NEAR(c[0].extents.maxY, 0.692888 * 4.307112e-3, 3e-7);
    EXPECT_NEAR(c[2].extents.maxY, 5 * 4.307112e-3, 2e-6);
    EXPECT_EQ(c[1].extents.maxY, 0);  // no charge stored without capacitance
    // Reversed, the diode passes nearly nothing.
    EXPECT_NEAR(c[0].extents.minY, 0, 1e-12);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

// A user source generates V * I as well: a ramp of 0 to 5 V from a user
// file into 1k. Y: Power and a click on the source plots PG(U1), V^2/1k.
TEST_F(ProbeModePath, AUserSourceGeneratesItsVTimesI) {
  dir_.Write("ramp.usr",
             "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\nWaveformMenu=ramp\n\n[Waveform]\n"
             "Label=ramp\nMainX=T\nLabelX=T\nLabelY=ramp\nFormat=SimpleNoX\nData Point Count=2\n0,0\n1e-3,5\n");
  Sketch sketch;
  sketch.Part("User source", 8, 10, 1, {{"PART", "U1"}, {"FILE", dir_.Path("ramp.usr")}, {"EXPRESSION", "ramp"}})
      .Ground(8, 16);
  sketch.Wires({{8, 10}, {8, 6}, {24, 6}});
  sketch.Part("Resistor", 24, 6, 1, {{"PART", "R1"}, {"RESISTANCE", "1k"}}).Ground(24, 12);
  sketch.Name("IN", 8, 6);
  const std::string file = dir_.Write("user_power.cir", sketch.Done({}, "1m", "1u"));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint u1;
    ASSERT_TRUE(FindPartOnScreen(user, "user_power", "U1", &view, &u1));
    ASSERT_TRUE(StartProbeMode(user));
    ASSERT_TRUE(user.ChooseMenu("Probe Options", "Save All States"));
    ASSERT_TRUE(user.WaitUntil(Ready));
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Power"));
    user.Click(view, u1);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    const PlotWaveform& c = ProbeDocument()->plotRecords[0];
    EXPECT_EQ(c.expressionText[1], "PG(U1)");
    EXPECT_NEAR(c.extents.minY, 0, 1e-9);
    EXPECT_NEAR(c.extents.maxY, 5.0 * 5.0 / 1000, 1e-6);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

// A voltage and a current in one graph have Y ranges of their own: each
// draws its scale numbers in its own colour in a column of its own, the
// current's left of the voltage's, both inside the window.
TEST_F(ProbeModePath, AVoltageAndACurrentInOneGraphDrawTwoScaleColumns) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(StartProbeMode(user));
    user.Click(view, OnScreen(view, 192, 128));
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 1; }));
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Current"));
    user.Click(view, r1);
    ASSERT_TRUE(user.WaitUntil([&] { return Ready() && ProbeDocument()->recordCount == 2; }));
    ASSERT_EQ(CurveTexts(), "V(OUT);I(R1);");
    const PlotWaveform* c = ProbeDocument()->plotRecords;
    ASSERT_EQ(c[0].plotGroup, c[1].plotGroup);
    ASSERT_EQ(c[0].plotNumber, c[1].plotNumber);
    ASSERT_TRUE(c[0].drawsOwnAxis && c[1].drawsOwnAxis);
    const PlotWindow w = FindPlotWindow(user);
    ASSERT_NE(w.plot, nullptr);
    user.Pump(200);
    // The strip left of the plot holds only scale numbers.
    const QImage image = w.plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int plotLeft = c[0].panelRects[0][0];
    ASSERT_GT(plotLeft, 0);
    // Pixels near the colour (the text is smoothed).
    auto columnOf = [&](std::uint32_t colour, int* first, int* last) {
      const int r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
      auto near = [&](QRgb p) {
        return std::abs(qRed(p) - r) < 70 && std::abs(qGreen(p) - g) < 70 && std::abs(qBlue(p) - b) < 70;
      };
      int n = 0;
      *first = plotLeft;
      *last = -1;
      for (int y = c[0].panelRects[0][1]; y < std::min(image.height(), c[0].panelRects[0][3] + 8); ++y)
        for (int x = 0; x < plotLeft && x < image.width(); ++x)
          if (near(image.pixel(x, y))) {
            ++n;
            *first = std::min(*first, x);
            *last = std::max(*last, x);
          }
      return n;
    };
    int vFirst = 0, vLast = 0, iFirst = 0, iLast = 0;
    const int vPixels = columnOf(c[0].style.textColor, &vFirst, &vLast);
    const int iPixels = columnOf(c[1].style.textColor, &iFirst, &iLast);
    EXPECT_GT(vPixels, 20);
    // The current's numbers are longer than the voltage's ("1.50E-03").
    EXPECT_GT(iPixels, vPixels);
    EXPECT_LT(iLast, vFirst);
    EXPECT_GT(iFirst, 0);  // not cut at the window's edge
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
