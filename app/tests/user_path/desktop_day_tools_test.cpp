// The rest of a designer's day in the running program: the runs a user
// reads with the cursors, widens with a typed curve, steps and varies
// (the 3D plot, the performance plot and the Monte Carlo histogram of the
// same circuit), and the tools a user works on that circuit. Everything is
// done with keys and clicks; each step leaves a picture in the folder the
// test prints, and what a plot shows is compared with the numeric output
// the same run wrote.
// The documents come before any Qt header.
// clang-format off
#include "app/tests/user_path/model_program_view.h"
#include "engine/context/documents.h"
#include "plots/plot2d/plot_commands.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/analysis/graph3d_sheet.h"
#include "desktop/windows/analysis/monte_carlo_options_dlg.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QListWidget>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <set>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/user_path/desktop_day_pictures.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_library_folder.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/numbers/evaluate_text.h"
#include "engine/context/run_flags.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_grid.h"
#include "plots/performance/performance_doc.h"
#include "desktop/plot_view/goto_sheets.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/analysis/stepping_dlg.h"

namespace orvx::testing {
namespace {

// One "Waveform Values" table of a numeric output: its column names and
// rows.
struct Printed {
  std::vector<std::string> names;
  std::vector<std::vector<double>> rows;
  int Column(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
  // The column's value in the row whose first value is x (NaN: none).
  double At(int column, double x) const {
    for (const auto& row : rows)
      if (std::fabs(row[0] - x) <= 1e-12 + 1e-9 * std::fabs(x)) return row[static_cast<std::size_t>(column)];
    return NAN;
  }
};

std::vector<Printed> PrintedTables(const std::string& text) {
  std::vector<Printed> tables;
  std::istringstream in(text);
  std::string line;
  int state = 0;  // 0 outside, 1 rule next, 2 header next, 3 rows
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "Waveform Values") {
      tables.emplace_back();
      state = 1;
      continue;
    }
    if (state == 1) {
      state = 2;
      continue;
    }
    std::istringstream words(line);
    if (state == 2) {
      for (std::string w; words >> w;) tables.back().names.push_back(w);
      state = 3;
      continue;
    }
    if (state == 3) {
      std::vector<double> row;
      for (std::string w; words >> w;) {
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        if (*end) {
          row.clear();
          break;
        }
        row.push_back(v);
      }
      if (row.size() != tables.back().names.size()) {
        state = 0;
        continue;
      }
      tables.back().rows.push_back(row);
    }
  }
  return tables;
}

class DesktopDayTools : public PlotWindowFixture {
 protected:
  static std::string Pictures() { return DayPictures(); }
  static void Picture(UserPath& user, const std::string& folder, const std::string& step, QWidget* window = nullptr) {
    DayPicture(user, folder, step, window);
  }
  // The curve's value at x, linear between its stored points of the run.
  static double PlottedAt(CG2DDoc* doc, const PlotWaveform& c, int run, double x) {
    double x0 = NAN, y0 = NAN;
    for (int p = c.firstPoint[run]; p <= c.lastPoint[run]; ++p) {
      const double x1 = *doc->GetPointValue(nullptr, c.xColumn, p);
      const double y1 = *doc->GetPointValue(nullptr, c.yColumn, p);
      if (x1 == x) return y1;
      if (x1 > x && !std::isnan(x0)) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
      x0 = x1;
      y0 = y1;
    }
    return NAN;
  }
  // The plotted curve named so, or null.
  static const PlotWaveform* Curve(CG2DDoc* doc, const std::string& y) {
    for (int i = 0; i < doc->recordCount; ++i)
      if (doc->plotRecords[i].expressionText[1] == y) return &doc->plotRecords[i];
    return nullptr;
  }
  // The limits dialog's cell typed over (then left with Tab when asked).
  static void TypeCell(UserPath& user, QWidget* limits, int slot, int column, const char* text, bool leave = true) {
    auto* cell = limits->findChild<QTextEdit*>(QString::number(GridCellId(slot, column)));
    ASSERT_NE(cell, nullptr) << slot << " " << column;
    user.Click(cell, cell->rect().center());
    cell->selectAll();
    QTest::keyClicks(cell, text);
    if (leave) QTest::keyClick(cell, Qt::Key_Tab);
  }
  static CG3DView* ShownGraph(UserPath& user) {
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
      if (auto* frame = dynamic_cast<CMDIFrame*>(w); frame && frame->isVisible())
        if (auto* view = dynamic_cast<CG3DView*>(frame->view)) return view;
    return nullptr;
  }
  static CPMDoc* ShownPerformance(UserPath& user) {
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
      if (auto* frame = dynamic_cast<CMDIFrame*>(w); frame && frame->isVisible() && frame->view)
        if (auto* doc = dynamic_cast<CPMDoc*>(frame->view->Document())) return doc;
    return nullptr;
  }
  static CMCView* ShownHistogram(UserPath& user) {
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
      if (auto* frame = dynamic_cast<CMDIFrame*>(w); frame && frame->isVisible())
        if (auto* view = dynamic_cast<CMCView*>(frame->view)) return view;
    return nullptr;
  }
  // F2 in the limits, then the run waited for until it wrote its numeric
  // output anew and its plot and menu are back.
  static PlotWindow RunWithF2(UserPath& user, QWidget* limits, const std::string& output,
                              const char* menu = "Transient") {
    const std::string before = ReadWholeFile(output);
    limits->activateWindow();
    user.Pump(50);
    user.Key(Qt::Key_F2);
    PlotWindow w;
    user.WaitUntil([&] {
      w = FindPlotWindow(user);
      return w.doc && w.doc->recordCount > 0 && !RunFlags().runActive.load() &&
             user.FindMenuItem(menu, "Run").enabled && ReadWholeFile(output) != before;
    }, 30000);
    user.Pump(200);
    return w;
  }
};

// Step 5 over the example RC low-pass: its DC and transient runs from the
// Analysis menu and F2; the cursors read the stored values; a curve typed
// as an expression into the limits; R1 stepped in the Stepping dialog, its
// 3D plot and the performance plot of the peak; then R1 given a tolerance
// and a Monte Carlo run with its histogram. Every plotted value is the one
// the same run wrote to its numeric output.
TEST_F(DesktopDayTools, AfternoonReadsStepsAndVariesTheRuns) {
  const std::string pictures = Pictures();
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  std::string dcPrinted, dcSaved;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    // DC from the Analysis menu: the sweep of the circuit's source typed
    // into its limits, F2.
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "DC...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "DC..."));
    QWidget* dc = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (dc = user.FindWindow("DC Analysis Limits")) != nullptr; }));
    {
      QComboBox* variable = nullptr;
      for (QComboBox* box : dc->findChildren<QComboBox*>())
        if (box->isEnabled() && box->isEditable() && box->currentText() == "TEMP") variable = box;
      auto* range = ControlWithText<QLineEdit>(dc, "10,0,.5");
      ASSERT_TRUE(variable && range);
      user.Click(variable->lineEdit(), variable->lineEdit()->rect().center());
      variable->lineEdit()->selectAll();
      QTest::keyClicks(variable->lineEdit(), "V1");
      user.Click(range, range->rect().center());
      range->selectAll();
      QTest::keyClicks(range, "2,0,.25");
      // The row's numeric-output cell of the icon strip: V(IN) is printed.
      auto* dialog = dynamic_cast<CAnalysisLimitsDlg*>(dc);
      ASSERT_NE(dialog, nullptr);
      const int cell = dialog->IconCellWidth();
      user.Click(dc, QPoint(IconCellX(4, cell) + cell / 2, dialog->SlotTop(0) + dialog->RowHeight() / 2));
      Picture(user, pictures, "05_dc_limits", dc);
      const std::string dcOutput = dir_.Path("rc_lowpass_schematic.DNO");
      PlotWindow sweep = RunWithF2(user, dc, dcOutput, "DC");
      ASSERT_NE(sweep.doc, nullptr);
      Picture(user, pictures, "05_dc_sweep");
      for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
      // The divider: V(IN) follows V1, as printed and as plotted.
      const std::vector<Printed> swept = PrintedTables(ReadWholeFile(dcOutput));
      ASSERT_EQ(swept.size(), 1u) << ReadWholeFile(dcOutput).substr(ReadWholeFile(dcOutput).size() - 600);
      const PlotWaveform* in = sweep.doc->recordCount > 0 ? &sweep.doc->plotRecords[0] : nullptr;
      ASSERT_NE(in, nullptr);
      const int column = swept[0].Column(in->expressionText[1]);
      ASSERT_GE(column, 0) << in->expressionText[1];
      int points = 0;
      for (const auto& row : swept[0].rows) {
        EXPECT_NEAR(row[column], row[0], 1e-9);
        EXPECT_NEAR(PlottedAt(sweep.doc, *in, 0, row[0]), row[column], 1e-9) << row[0];
        ++points;
      }
      EXPECT_EQ(points, 51);  // NPts
      dcPrinted = ReadWholeFile(dcOutput);
      ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
      // Saved, the circuit keeps the typed limits for the batch program.
      ASSERT_TRUE(user.ChooseMenu("File", "Save"));
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      dcSaved = ReadWholeFile(file);
    }
    // The transient from its limits and F2.
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    PlotWindow w = RunWithF2(user, limits, output);
    ASSERT_NE(w.doc, nullptr);
    Picture(user, pictures, "05_transient");
    std::vector<Printed> printed = PrintedTables(ReadWholeFile(output));
    ASSERT_EQ(printed.size(), 1u);
    const Printed& table = printed[0];
    const int out = table.Column("V(OUT)");
    ASSERT_GE(out, 0);
    const PlotWaveform* vout = Curve(w.doc, "V(OUT)");
    ASSERT_NE(vout, nullptr);
    int compared = 0;
    for (const auto& row : table.rows) {
      EXPECT_NEAR(PlottedAt(w.doc, *vout, 0, row[0]), row[static_cast<std::size_t>(out)], 1e-9) << row[0];
      ++compared;
    }
    EXPECT_GT(compared, 200);

    // The cursors: Go To X at 2 ms reads the value written for 2 ms; the
    // arrow keys step along the stored points.
    auto* plot = dynamic_cast<CPlotViewWnd*>(w.plot);
    ASSERT_NE(plot, nullptr);
    user.LetRun("Go To X");
    bool went = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Go To X");
      if (!sheet || went) return;
      went = true;
      auto* edit = sheet->findChild<QLineEdit*>(QString::number(kGoToValueEdit));
      auto* left = sheet->findChild<QPushButton*>(QString::number(kGoToLeftButton));
      auto* close = sheet->findChild<QPushButton*>(QString::number(kGoToCloseButton));
      ASSERT_TRUE(edit && left && close);
      user.Click(edit, edit->rect().center());
      edit->selectAll();
      QTest::keyClicks(edit, "2m");
      user.Click(left, left->rect().center());
      Picture(user, pictures, "05_cursor_go_to", sheet);
      user.Click(close, close->rect().center());
    });
    driver.start(20);
    user.Click(plot, plot->rect().center());
    user.Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return went && user.FindWindow("Go To X") == nullptr; }));
    driver.stop();
    const int curve = plot->CursorCurve(0);
    ASSERT_GE(curve, 0);
    const PlotWaveform& c = w.doc->plotRecords[curve];
    const int column = table.Column(c.expressionText[1]);
    ASSERT_GE(column, 0) << c.expressionText[1];
    EXPECT_NEAR(c.cursorLeft[0], 2e-3, 1e-12);
    EXPECT_NEAR(c.cursorLeft[1], table.At(column, 2e-3), 1e-9);
    const int at = c.cursorPoint[0];
    plot->setFocus();
    user.Key(Qt::Key_Right);
    user.Key(Qt::Key_Right);
    EXPECT_EQ(c.cursorPoint[0], at + 2);
    EXPECT_DOUBLE_EQ(c.cursorLeft[0], *w.doc->GetPointValue(nullptr, c.xColumn, at + 2));
    EXPECT_DOUBLE_EQ(c.cursorLeft[1], *w.doc->GetPointValue(nullptr, c.yColumn, at + 2));
    Picture(user, pictures, "05_cursors");

    // A curve added in the limits and typed as an expression: V(IN) - V(OUT),
    // the resistor's voltage, over the same times.
    ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    QPushButton* add = ButtonOf(limits, "Add");
    ASSERT_NE(add, nullptr);
    user.Click(add, add->rect().center());
    // Add puts a copy of the current row under it: its Y is typed over,
    // and F2 runs what was typed with the focus still in the cell.
    TypeCell(user, limits, 1, 3, "V(IN)-V(OUT)", false);
    Picture(user, pictures, "05_expression_typed", limits);
    w = RunWithF2(user, limits, output);
    ASSERT_NE(w.doc, nullptr);
    Picture(user, pictures, "05_expression_curve");
    {
      const PlotWaveform* across = Curve(w.doc, "V(IN)-V(OUT)");
      ASSERT_NE(across, nullptr) << w.doc->recordCount << " " << w.doc->plotRecords[0].expressionText[1] << "/" << w.doc->plotRecords[1].expressionText[1] << "/" << w.doc->plotRecords[2].expressionText[1];
      const std::vector<Printed> again = PrintedTables(ReadWholeFile(output));
      ASSERT_EQ(again.size(), 1u);
      const int in = again[0].Column("V(IN)"), o = again[0].Column("V(OUT)"), typed = again[0].Column("V(IN)-V(OUT)");
      ASSERT_TRUE(in >= 0 && o >= 0) << again[0].names.size();
      int n = 0;
      for (const auto& row : again[0].rows) {
        const double expected = typed >= 0 ? row[typed] : row[in] - row[o];
        EXPECT_NEAR(PlottedAt(w.doc, *across, 0, row[0]), expected, 1e-9) << row[0];
        ++n;
      }
      EXPECT_GT(n, 200);
    }

    // R1 stepped over 1k, 2k and 3k in the Stepping dialog, then run.
    bool stepped = false;
    QTimer stepping;
    QObject::connect(&stepping, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Stepping");
      if (!dialog || stepped) return;
      auto* component = dialog->findChild<QRadioButton*>(QString::number(kSteppingComponentRadio));
      auto* linear = dialog->findChild<QRadioButton*>(QString::number(kSteppingLinearRadio));
      auto* name = dialog->findChild<QComboBox*>(QString::number(kSteppingName));
      auto* from = dialog->findChild<QLineEdit*>(QString::number(kSteppingFrom));
      auto* to = dialog->findChild<QLineEdit*>(QString::number(kSteppingTo));
      auto* step = dialog->findChild<QLineEdit*>(QString::number(kSteppingStep));
      auto* yes = dialog->findChild<QRadioButton*>(QString::number(kSteppingYes));
      auto* on = dialog->findChild<QRadioButton*>(QString::number(kSteppingOnRadio));
      QPushButton* ok = ButtonOf(dialog, "OK");
      if (!component || !linear || !name || !from || !to || !step || !yes || !on || !ok) return;
      stepped = true;
      user.Click(component, QPoint(6, component->height() / 2));
      user.Click(linear, QPoint(6, linear->height() / 2));
      name->lineEdit()->selectAll();
      QTest::keyClicks(name->lineEdit(), "R1");
      QTest::keyClick(name->lineEdit(), Qt::Key_Tab);
      if (auto* parameter = dialog->findChild<QComboBox*>(QString::number(kSteppingParam))) {
        parameter->lineEdit()->selectAll();
        QTest::keyClicks(parameter->lineEdit(), "Value");
        QTest::keyClick(parameter->lineEdit(), Qt::Key_Tab);
      }
      for (auto [edit, value] : {std::pair{from, "1k"}, std::pair{to, "3k"}, std::pair{step, "1k"}}) {
        edit->selectAll();
        QTest::keyClicks(edit, value);
      }
      user.Click(yes, QPoint(6, yes->height() / 2));
      user.Click(on, QPoint(6, on->height() / 2));
      Picture(user, pictures, "05_stepping_dialog", dialog);
      user.Click(ok, ok->rect().center());
    });
    stepping.start(20);
    // (The limits' Stepping button opens it.)
    QPushButton* steppingButton = ButtonOf(limits, "Stepping");
    ASSERT_NE(steppingButton, nullptr) << [&] {
      std::string all;
      for (const std::string& item : user.MenuItems("Transient")) all += item + "|";
      return all;
    }();
    user.Click(steppingButton, steppingButton->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return stepped && !user.FindWindow("Stepping"); }));
    stepping.stop();
    user.Pump(200);
    ASSERT_NE(limits = user.FindWindow("Transient Analysis Limits"), nullptr);
    w = RunWithF2(user, limits, output);
    ASSERT_NE(w.doc, nullptr);
    Picture(user, pictures, "05_stepped");
    const std::vector<Printed> steps = PrintedTables(ReadWholeFile(output));
    ASSERT_EQ(steps.size(), 3u);
    {
      const PlotWaveform* stepped = Curve(w.doc, "V(OUT)");
      ASSERT_NE(stepped, nullptr);
      ASSERT_EQ(stepped->firstPoint.size(), 3u);
      for (int run = 0; run < 3; ++run) {
        const Printed& t = steps[static_cast<std::size_t>(run)];
        for (const auto& row : t.rows)
          EXPECT_NEAR(PlottedAt(w.doc, *stepped, run, row[0]), row[t.Column("V(OUT)")], 1e-9) << run << " " << row[0];
      }
    }

    // Its 3D plot: at the stepped values of R1 the surface is the printed
    // V(OUT) at the printed times.
    {
      bool accepted = false;
      QTimer sheet;
      QObject::connect(&sheet, &QTimer::timeout, [&] {
        auto* modal = dynamic_cast<CG3DGetSheet*>(QApplication::activeModalWidget());
        if (!modal || accepted || !modal->isVisible()) return;
        accepted = true;
        Picture(user, pictures, "05_3d_sheet", modal);
        if (QPushButton* ok = ButtonOf(modal, "OK")) user.Click(ok, ok->rect().center());
      });
      sheet.start(20);
      ASSERT_TRUE(user.ChooseMenu("Transient", "Add 3D Plot")) << [&] {
        std::string all;
        for (const std::string& item : user.MenuItems("Transient")) all += item + "|";
        return all;
      }();
      CG3DView* graph = nullptr;
      ASSERT_TRUE(user.WaitUntil([&] { return accepted && !QApplication::activeModalWidget() && (graph = ShownGraph(user)); }));
      sheet.stop();
      const Graph3DGrid& g = graph->Graph()->grid;
      ASSERT_EQ(graph->Graph()->dataReady, 1) << graph->Graph()->messageText;
      int heights = 0;
      for (int run = 0; run < 3; ++run) {
        const double r1 = 1000.0 * (run + 1);
        const auto row = std::find_if(g.zs.begin(), g.zs.end(), [&](double z) { return std::fabs(z - r1) < 1e-6; });
        ASSERT_NE(row, g.zs.end()) << r1;
        const Printed& t = steps[static_cast<std::size_t>(run)];
        for (int c = 0; c < g.columns; ++c) {
          const double expected = t.At(t.Column("V(OUT)"), g.xs[static_cast<std::size_t>(c)]);
          if (std::isnan(expected)) continue;
          EXPECT_NEAR(g.Value(static_cast<int>(row - g.zs.begin()), c), expected, 1e-6) << r1 << " " << g.xs[c];
          ++heights;
        }
      }
      EXPECT_GE(heights, 3 * 5);
      Picture(user, pictures, "05_3d_plot");
    }

    // The performance plot of the stepped run: the peak of V(OUT) per R1,
    // as printed (the charge rises to the run's end).
    CPMDoc* performanceDoc = nullptr;
    {
      user.AnswerDialogWithText("Plot Properties", "High_Y(V(OUT),1)", "OK");
      ASSERT_TRUE(user.ChooseMenu("Transient", "Add Performance Plot"));
      CPMDoc* performance = nullptr;
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && (performance = ShownPerformance(user)); }));
      ASSERT_GE(performance->recordCount, 1) << performance->messageText;
      const PlotWaveform& p = performance->plotRecords[0];
      ASSERT_FALSE(p.firstPoint.empty());
      ASSERT_EQ(p.lastPoint[0] - p.firstPoint[0], 2);
      for (int i = 0; i < 3; ++i) {
        const Printed& t = steps[static_cast<std::size_t>(i)];
        double peak = -1e300;
        for (const auto& row : t.rows) peak = std::max(peak, row[t.Column("V(OUT)")]);
        EXPECT_NEAR(*performance->GetPointValue(nullptr, p.xColumn, p.firstPoint[0] + i), 1000.0 * (i + 1), 1e-6);
        EXPECT_NEAR(*performance->GetPointValue(nullptr, p.yColumn, p.firstPoint[0] + i), peak, 1e-9) << i;
      }
      Picture(user, pictures, "05_performance");
      performanceDoc = performance;
    }

    // Stepping off again (its dialog's Off), the analysis left, R1 given a
    // 20 % tolerance in its attribute dialog.
    {
      bool off = false;
      QTimer stepping;
      QObject::connect(&stepping, &QTimer::timeout, [&] {
        QWidget* dialog = user.FindWindow("Stepping");
        if (!dialog || off) return;
        auto* radio = dialog->findChild<QRadioButton*>(QString::number(kSteppingOffRadio));
        QPushButton* ok = ButtonOf(dialog, "OK");
        if (!radio || !ok) return;
        off = true;
        user.Click(radio, QPoint(6, radio->height() / 2));
        user.Click(ok, ok->rect().center());
      });
      stepping.start(20);
      // (The limits went for the performance plot's sheet: the analysis
      // menu opens the stepping as F11 does.)
      ASSERT_TRUE(user.ChooseMenu("Transient", "Stepping..."));
      ASSERT_TRUE(user.WaitUntil([&] { return off && !user.FindWindow("Stepping"); }));
      stepping.stop();
    }
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    // The performance and 3D plots went with their analysis; the circuit
    // keeps their documents for the next run.
    EXPECT_TRUE(user.WaitUntil([&] { return !ShownPerformance(user) && !ShownGraph(user); }));
    EXPECT_EQ(performanceDoc->view, nullptr);
    EXPECT_TRUE(performanceDoc->keptByCircuit);
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    user.AnswerDialogWithKeys("Resistor", "1k LOT=20%", "OK");
    user.DoubleClick(view, r1);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    Picture(user, pictures, "05_tolerance");

    // Monte Carlo on with five runs in its options, the run, then the
    // histogram of the peak: one value per run, those the output printed.
    limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    bool monteCarlo = false;
    QTimer options;
    QObject::connect(&options, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Monte Carlo Options");
      if (!dialog || monteCarlo) return;
      auto* on = ControlWithText<QRadioButton>(dialog, "On");
      auto* runs = dialog->findChild<QLineEdit*>(QString::number(kMcRuns));
      QPushButton* ok = ButtonOf(dialog, "OK");
      if (!on || !runs || !ok) return;
      monteCarlo = true;
      user.Click(on, QPoint(6, on->height() / 2));
      user.Click(runs, runs->rect().center());
      runs->selectAll();
      QTest::keyClicks(runs, "5");
      Picture(user, pictures, "05_monte_carlo_options", dialog);
      user.Click(ok, ok->rect().center());
    });
    options.start(20);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Monte Carlo Options..."));
    ASSERT_TRUE(user.WaitUntil([&] { return monteCarlo && !user.FindWindow("Monte Carlo Options"); }));
    options.stop();
    if (!(limits = user.FindWindow("Transient Analysis Limits"))) {
      ASSERT_TRUE(user.ChooseMenu("Transient", "Limits..."));
      ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    }
    w = RunWithF2(user, limits, output);
    ASSERT_NE(w.doc, nullptr);
    // The run brought the performance plot back over its five runs.
    ASSERT_TRUE(user.WaitUntil([&] { return ShownPerformance(user) == performanceDoc; }));
    EXPECT_FALSE(performanceDoc->keptByCircuit);
    Picture(user, pictures, "05_monte_carlo_runs");
    const std::vector<Printed> runs = PrintedTables(ReadWholeFile(output));
    ASSERT_EQ(runs.size(), 5u) << [&] {
      std::string all;
      for (const std::string& m : user.MessagesSeen()) all += m + "|";
      return all;
    }();
    std::vector<double> peaks;
    for (const Printed& t : runs) {
      double peak = -1e300;
      for (const auto& row : t.rows) peak = std::max(peak, row[t.Column("V(OUT)")]);
      peaks.push_back(peak);
    }
    EXPECT_LT(*std::min_element(peaks.begin(), peaks.end()), *std::max_element(peaks.begin(), peaks.end()));
    user.AnswerDialogInField("Properties - " + file, std::to_string(kPlotFunctionText), "High_Y(V(OUT),1)", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Monte Carlo Histogram"));
    CMCView* histogram = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && (histogram = ShownHistogram(user)); }));
    user.Pump(100);
    const McHistogramState& s = histogram->HistogramDocument()->state;
    ASSERT_EQ(s.ValueCount(), 5) << histogram->HistogramDocument()->messageText;
    const McBins& bins = histogram->LastPaint().bins;
    std::vector<int> counted(static_cast<std::size_t>(bins.bins), 0);
    for (double v : peaks) {
      const double at = (v - s.xLow) / s.xBinWidth;
      ++counted[static_cast<std::size_t>(at < 1 ? 0 : std::min(static_cast<int>(at), bins.bins - 1))];
    }
    EXPECT_EQ(std::vector<int>(bins.counts.begin(), bins.counts.end() - 1), counted);
    Picture(user, pictures, "05_histogram");
  });
  EXPECT_EQ(status, 0);
  // The batch program's DC run of the saved circuit prints what the desktop
  // printed and plotted.
  EXPECT_NE(dcSaved.find("V1"), std::string::npos);
  EXPECT_FALSE(dcPrinted.empty());
  EXPECT_TRUE(BatchOutput("rc_lowpass_schematic.cir", dcSaved, "/D", ".DNO") == dcPrinted);
}

// Step 7, first part, over the example RC: its AC run, then Optimize makes
// R1 put the corner at 100 Hz, where the phase of V(OUT) is -45 degrees (by
// hand: R1 || RL = 1 / (2 pi 100 Hz 1u) = 1591.55 Ohm with RL = 3k gives
// R1 = 3390.0 Ohm); Apply writes it into the schematic and the run again
// falls 3 dB there. Then the active and the passive filter
// designers each place their default low-pass (a 1 kHz pass edge) as a
// circuit whose own AC run falls 3 dB at the designed edge.
TEST_F(DesktopDayTools, ToolsOptimizeTheCornerAndPlaceDesignedFilters) {
  const std::string pictures = Pictures();
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.ANO");
  double optimized = NAN, cornerAfter = NAN;
  // The user's library folder, where the designed macro and Filter.cmp go.
  UserLibraryFolder libraries(dir_.Path("my_library"));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    libraries.Use();
    // The source gets its small-signal magnitude in its attribute dialog.
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "V1", &view, &at));
    user.AnswerDialogWithKeys("", "PULSE(1 2 0.1m 1u 1u 10m 20m) AC 1", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "AC...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "AC..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow("AC Analysis Limits")) != nullptr; }));
    auto* range = ControlWithText<QLineEdit>(limits, "1E8,1Meg");
    ASSERT_NE(range, nullptr);
    user.Click(range, range->rect().center());
    range->selectAll();
    QTest::keyClicks(range, "10k,1");
    TypeCell(user, limits, 0, 3, "dB(V(OUT))");
    TypeCell(user, limits, 1, 3, "ph(V(OUT))", false);
    Picture(user, pictures, "07_ac_limits", limits);
    PlotWindow w = RunWithF2(user, limits, output, "AC");
    ASSERT_NE(w.doc, nullptr);
    const PlotWaveform* db = Curve(w.doc, "dB(V(OUT))");
    ASSERT_NE(db, nullptr);
    // 750 Ohm and 1u: the corner at 212.2 Hz before.
    EXPECT_NEAR(CornerOf(w.doc, *db), 1 / (2 * M_PI * 750e-6), 2);
    Picture(user, pictures, "07_ac_before");

    bool finished = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<COptimizeDlg*>(QApplication::activeModalWidget());
      if (!dialog || finished) return;
      finished = true;
      const auto type = [&](int id, const char* text) {
        auto* edit = dialog->Item<QLineEdit>(id);
        user.Click(edit, edit->rect().center());
        edit->selectAll();
        QTest::keyClicks(edit, text);
      };
      const auto press = [&](int id) {
        auto* button = qobject_cast<QPushButton*>(dialog->GetDlgItem(id));
        if (button) user.Click(button, button->rect().center());
      };
      type(kOptNameEdit, "R1");
      type(kOptLowEdit, "100");
      type(kOptHighEdit, "10k");
      auto* kind = dialog->Item<QComboBox>(kOptGoalKind);
      kind->setFocus();
      QTest::keyClick(kind, Qt::Key_Up);  // None -> Equates
      type(kOptGoalFunction, "Y_Level(ph(V(OUT)),1,1,100)");
      type(kOptGoalTo, "-45");
      press(kOptOptimize);  // returns when the run ends
      optimized = EvaluateTextDefault(dialog->Item<QLineEdit>(kOptValueCell)->text().toStdString().c_str(), nullptr);
      Picture(user, pictures, "07_optimized", dialog);
      press(kOptApply);
      press(kOptClose);
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("AC", "Optimize..."));
    ASSERT_TRUE(user.WaitUntil([&] { return finished && !QApplication::activeModalWidget(); }, 30000));
    poll.stop();
    EXPECT_NEAR(optimized, 3390.0, 3390.0 * 0.005);
    // The circuit has the value; its AC run has the corner at 100 Hz.
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next)
      if (auto* item = static_cast<DrawingItem*>(n);
          item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == "R1") {
        EXPECT_NEAR(EvaluateTextDefault(GetAttributeText(item, kAttrIdResistance), nullptr), optimized,
                    1e-3 * optimized);
      }
    if (!(limits = user.FindWindow("AC Analysis Limits"))) {
      ASSERT_TRUE(user.ChooseMenu("AC", "Limits..."));
      ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow("AC Analysis Limits")) != nullptr; }));
    }
    w = RunWithF2(user, limits, output, "AC");
    ASSERT_NE(w.doc, nullptr);
    db = Curve(w.doc, "dB(V(OUT))");
    ASSERT_NE(db, nullptr);
    cornerAfter = CornerOf(w.doc, *db);
    Picture(user, pictures, "07_ac_after");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Design", "Active Filters...").enabled; }));

    // The designers' default low-passes placed as circuits, each run.
    struct Design {
      const char* item;
      const char* title;
      const char* picture;
      bool macro;
    };
    for (const Design& d : {Design{"Active Filters...", "Active Filter Designer", "07_active", false},
                            Design{"Passive Filters...", "Passive Filter Designer", "07_passive", true}}) {
      std::string macroName;
      std::set<QWidget*> before;
      for (QMdiSubWindow* sub : user.MainWindow()->findChildren<QMdiSubWindow*>()) before.insert(sub);
      SheetDriver driver({[&](QWidget* sheet) {
                           if (!ChooseTab(sheet, "Specifications")) return false;
                           Picture(user, pictures, std::string(d.picture) + "_design", sheet);
                           // The active filter goes into the window as a circuit; the
                           // passive one, designed by its order, as a macro (named by the
                           // cutoff and the order) that a test circuit places.
                           if (d.macro)
                             if (auto* order = sheet->findChild<QRadioButton*>("16293"))
                               QTest::mouseClick(order, Qt::LeftButton, Qt::NoModifier, QPoint(4, order->height() / 2));
                           if (!ChooseTab(sheet, "Options")) return false;
                           if (auto* saveAs = ControlWithText<QRadioButton>(sheet, d.macro ? "Macro" : "Circuit"))
                             QTest::mouseClick(saveAs, Qt::LeftButton, Qt::NoModifier, QPoint(4, saveAs->height() / 2));
                           if (auto* name = sheet->findChild<QLineEdit*>("16320"))
                             macroName = (std::filesystem::path(name->text().toStdString()).parent_path() /
                                          "L_B_S_1000_3.MAC").string();
                           Picture(user, pictures, std::string(d.picture) + "_sheet", sheet);
                           return ClickOKLater(sheet);
                         }},
                         d.title);
      ASSERT_TRUE(user.ChooseMenu("Design", d.item));
      QMdiSubWindow* placed = nullptr;
      ASSERT_TRUE(user.WaitUntil([&] {
        for (QMdiSubWindow* sub : user.MainWindow()->findChildren<QMdiSubWindow*>())
          if (!before.count(sub) && sub->isVisible() && dynamic_cast<CCirWindowView*>(sub->widget()) == nullptr)
            placed = sub;
        return placed != nullptr && !QApplication::activeModalWidget();
      })) << d.item << [&] {
        std::string all;
        for (const std::string& m : user.MessagesSeen()) all += m + "|";
        if (QWidget* m = QApplication::activeModalWidget()) all += "modal " + m->windowTitle().toStdString();
        return all;
      }();
      Picture(user, pictures, std::string(d.picture) + "_placed");
      for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
      if (d.macro) {
        // Named by the design: low-pass, Butterworth, standard ladder, the
        // cutoff and the order; written into the user's library folder with
        // the Filter.cmp that defines it.
        EXPECT_EQ(macroName, libraries.Folder() + "/L_B_S_1000_3.MAC");
        EXPECT_NE(ReadWholeFile(macroName).find("[Main]"), std::string::npos) << macroName;
        EXPECT_NE(ReadWholeFile(libraries.Folder() + "/Filter.cmp").find("L_B_S_1000_3"), std::string::npos);
      }
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "AC...").enabled; }));
      ASSERT_TRUE(user.ChooseMenu("Analysis", "AC..."));
      QWidget* filterLimits = nullptr;
      ASSERT_TRUE(user.WaitUntil([&] { return (filterLimits = user.FindWindow("AC Analysis Limits")) != nullptr; }));
      QPushButton* run = ButtonOf(filterLimits, "Run");
      ASSERT_NE(run, nullptr);
      user.Click(run, run->rect().center());
      PlotWindow f;
      ASSERT_TRUE(user.WaitUntil([&] {
        f = FindPlotWindow(user);
        return f.doc && f.doc->recordCount > 0 && !RunFlags().runActive.load() && user.FindMenuItem("AC", "Run").enabled;
      }, 30000));
      user.Pump(200);
      Picture(user, pictures, std::string(d.picture) + "_ac");
      const PlotWaveform& gain = f.doc->plotRecords[0];
      ASSERT_FALSE(gain.firstPoint.empty()) << gain.expressionText[1];
      // The Butterworth's edge: 3.01 dB down at the 1 kHz pass edge.
      EXPECT_NEAR(CornerOf(f.doc, gain), 1000, 10) << d.item << " " << gain.expressionText[1];
      for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
      ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Design", "Active Filters...").enabled; }));
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(cornerAfter, 100, 1);
}

// Step 7, second part: a new model library in the model program, a diode
// part with a forward curve typed into its table (the currents of IS =
// 20 fA, N = 1.6, RS = 0.5 Ohm), Optimize from the window's tool bar, and
// Create Part writes the fitted model into a library that opens as text.
TEST_F(DesktopDayTools, ToolsFitADiodeAndSaveItsModel) {
  const std::string pictures = Pictures();
  const std::string file = Example("rc_lowpass.cir");
  const std::string library = dir_.Path("day_diode.lib");
  std::string written;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    WhenShown newPart("New Part", [](QWidget* dialog) {
      auto* types = dialog->findChild<QListWidget*>("15495");
      ASSERT_NE(types, nullptr);
      const QList<QListWidgetItem*> diode = types->findItems("DIODE", Qt::MatchExactly);
      ASSERT_FALSE(diode.isEmpty()) << [&] {
        std::string all;
        for (int i = 0; i < types->count(); ++i) all += types->item(i)->text().toStdString() + "|";
        return all;
      }();
      QTest::mouseClick(types->viewport(), Qt::LeftButton, Qt::NoModifier, types->visualItemRect(diode.front()).center());
      if (auto* ok = Named<QPushButton>(dialog, "OK")) ok->click();
    });
    user.AnswerDialog("Did you know?", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "New Model Library"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && ModelProgramView(user) != nullptr; }));
    CMDLView* view = ModelProgramView(user);
    ASSERT_EQ(view->Model().PartCount(), 1);
    ASSERT_EQ(view->Model().Part(0)->type, kMdlDiode);
    // The part's name, then Vf and If of each measured point (a cell takes
    // its text when the focus leaves it).
    user.MainWindow()->activateWindow();
    (void)QTest::qWaitForWindowActive(user.MainWindow(), 1000);
    auto* name = view->findChild<QLineEdit*>("7202");
    ASSERT_NE(name, nullptr);
    user.Click(name, name->rect().center());
    QTest::keyClicks(name, "DDAY");
    QTest::keyClick(name, Qt::Key_Tab);
    int row = 0;
    for (double current = 1e-6; current < 0.2; current *= 10, ++row) {
      const double vf = 1.6 * 0.025864 * std::log(current / 2e-14 + 1) + current * 0.5;
      for (int column = 0; column < 2; ++column) {
        auto* cell = view->findChild<QLineEdit*>(QString::number(kMdlCell + 15 * column + row));
        ASSERT_NE(cell, nullptr) << column << " " << row;
        user.Click(cell, cell->rect().center());
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", column == 0 ? vf : current);
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Tab);
      }
    }
    user.Pump(100);
    Picture(user, pictures, "07_diode_data");
    ASSERT_EQ(view->Model().Part(0)->graphs[0].pointCount, row);
    QToolButton* optimize = nullptr;
    for (QToolButton* b : view->frame->findChildren<QToolButton*>())
      if (b->objectName() == QString::number(kCmdMdlOptimizePart)) optimize = b;
    ASSERT_NE(optimize, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return optimize->isEnabled(); }));
    user.AnswerDialog("Did you know?", "OK");  // the fitting tip
    user.Click(optimize, optimize->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return view->Engine().runLock == 1 && !view->Busy(); }, 20000));
    user.Pump(100);
    Picture(user, pictures, "07_diode_fitted");
    const std::vector<double>& values = view->Model().Part(0)->values;
    const int is = ModelParamIndex(ModelTypeOfPart(kMdlDiode, 1), "IS");
    const int n = ModelParamIndex(ModelTypeOfPart(kMdlDiode, 1), "N");
    ASSERT_TRUE(is >= 0 && n >= 0);
    EXPECT_NEAR(values[static_cast<std::size_t>(is)] / 2e-14, 1, 0.1);
    EXPECT_NEAR(values[static_cast<std::size_t>(n)], 1.6, 0.02);
    // Create Part: the file-name dialog with the library's name typed.
    user.AnswerDialogWithText("Create Part", library, "OK");
    // (its button on the window's tool bar)
    QToolButton* create = nullptr;
    for (QToolButton* b : view->frame->findChildren<QToolButton*>())
      if (b->objectName() == "15376") create = b;
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return create->isEnabled(); }));
    user.Click(create, create->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && !ReadWholeFile(library).empty(); }));
    user.Pump(200);
    written = ReadWholeFile(library);
    Picture(user, pictures, "07_diode_library");
    // The tips that came on the way say something; nothing else was reported.
    for (const std::string& m : user.MessagesSeen())
      if (m.rfind("Did you know?: ", 0) == 0)
        EXPECT_NE(m.find_first_not_of(" \n", 15), std::string::npos) << m;
      else
        ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(written.find(".MODEL DDAY D"), std::string::npos) << written;
  EXPECT_NE(written.find("IS="), std::string::npos) << written;
}

}  // namespace
}  // namespace orvx::testing
