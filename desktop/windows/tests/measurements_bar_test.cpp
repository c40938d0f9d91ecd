// The measurements bar over a transient plot of two curves: the default
// tables and their values against hand figures, a failed cell painted red
// (its selected row too), cached cells not evaluated again, the cell menu's
// texts and commands, tool tips, AutoRun; and the settings dialog's
// buttons, drops and the carrying over of the cells on OK.
#include "desktop/windows/analysis/measurements_bar.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/measurement_set.h"
// The context's records have members named like Qt's "slots" keyword.
#undef slots
#include "engine/context/thread.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/measurements/measurement_tables.h"
#include "plots/performance/performance_context.h"
#include "plots/tests/column_plot.h"
#include "desktop/windows/analysis/measurements_settings_dlg.h"
#include "desktop/windows/tests/current_plot_test.h"

namespace orvx {
namespace {

class Plot : public testing::ColumnPlot {
 public:
  Plot() : testing::ColumnPlot(kAnalysisTransient, kPlotNoPerformanceTexts) {
    EXPECT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, 3), 0);
    recordCount = recordCapacity = 3;
    // A triangle 0 .. 10 .. 0 over 0 .. 4 s, a constant 1 V, and a curve
    // switched off in the plot.
    SetCurve(0, {0, 1, 2, 3, 4}, {0, 5, 10, 5, 0}, "V(A)");
    SetCurve(1, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, "V(B)");
    SetCurve(2, {0, 1, 2, 3, 4}, {2, 2, 2, 2, 2}, "V(C)").hidden = 1;
    branches.emplace_back();
  }
};

class AutoRunFiles : public IDocumentFiles {
 public:
  bool AutoRunActive() override { return true; }
};

class MeasurementsBarTest : public CurrentPlotTest {
 protected:
  void SetUp() override {
    InstallPerformanceFunctions();
    // The run's time range, which TSTART and TMAX of the calls read.
    circuit.reset(NewCTDocument(2));
    ASSERT_NE(circuit, nullptr);
    CThread* context = CCTDoc::GetThread(circuit.get(), 0);
    ASSERT_NE(context, nullptr);
    context->startTime = 0;
    context->stopTime = 4;
    plot.ownerDoc = circuit.get();
    MakeCurrent(plot);
    frame.resize(900, 600);
    frame.show();
  }
  void TearDown() override {
    CloseMeasurementsBar(plot);
    plot.ownerDoc = nullptr;
    Services::SetPerformance(nullptr);
    CurrentPlotTest::TearDown();
  }
  CMeasurementsBar* Open() {
    ToggleMeasurementsBar(plot);
    return plot.measurementSet.bar;
  }
  int Row(const char* function) const {
    const auto& names = plot.measurementSet.functionNames;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == function) return static_cast<int>(i);
    return -1;
  }
  static double Number(QTableWidget* grid, int row, int column) {
    int error = 0;
    const double v = ParseNumber(grid->item(row, column)->text().toStdString().c_str(), &error);
    EXPECT_EQ(error, 0) << grid->item(row, column)->text().toStdString();
    return v;
  }
  std::unique_ptr<CCTDoc> circuit;
  QMainWindow frame;
  Plot plot;
};

// A stepped run of two branches: the bar shows the branch the cursor was
// put in last, and follows it to another branch.
TEST_F(MeasurementsBarTest, TheBarShowsTheBranchOfTheCursor) {
  // V(A): the triangle up to 10 V, then one up to 3 V.
  PlotWaveform& a = plot.SetCurve(0, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, {0, 5, 10, 5, 0, 0, 1, 3, 1, 0}, "V(A)");
  a.firstPoint = {0, 5};
  a.lastPoint = {4, 9};
  plot.branches.emplace_back();
  CMeasurementsBar* bar = Open();
  ASSERT_NE(bar, nullptr);
  plot.measurementSet.AllocCaches(2);
  QTableWidget* grid = bar->Grid(0);
  const int high = Row("High_Y");
  ASSERT_GE(high, 0);
  bar->Refresh(true);
  EXPECT_NEAR(Number(grid, high, 1), 10, 1e-9);
  // A cursor placed in the second branch; the plot has the bar refreshed.
  ASSERT_TRUE(plot.NoteCursorBranch(1));
  InstallMeasurementsBar();
  LifecycleHooks().refreshMeasurementsBar(plot);
  EXPECT_NEAR(Number(grid, high, 1), 3, 1e-9);
  // A cursor in no branch changes nothing.
  EXPECT_FALSE(plot.NoteCursorBranch(-1));
  EXPECT_EQ(plot.displayBranch, 1);
}

TEST_F(MeasurementsBarTest, FirstOpeningMakesTheDefaultTablesAndShowsTheHandValues) {
  CMeasurementsBar* bar = Open();
  ASSERT_NE(bar, nullptr);
  const MeasurementSet& set = plot.measurementSet;
  EXPECT_EQ(bar->windowTitle(), "Measurements");
  // A set without sizes docks at the defaults' 38 x 160 (at least the
  // bar's smallest).
  const DockBarState first = MeasurementsBarDockDefaults();
  EXPECT_EQ(first.floating, 0);
  EXPECT_EQ(first.rect[2], 38);
  EXPECT_EQ(first.rect[3], 160);
  EXPECT_EQ(first.mruDockId, 59422);
  EXPECT_EQ(bar->sizeHorz.cy, 160);
  EXPECT_STREQ(set.numberFormat.text, "3");
  ASSERT_EQ(set.columns.size(), 2u);  // the curve switched off has no column
  QTableWidget* grid = bar->Grid(0);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Function");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "V(A)");
  EXPECT_EQ(grid->rowCount(), static_cast<int>(set.functionNames.size()));
  // The triangle: top 10 V, bottom 0 V, mean over 0 .. 4 s the area 20 V s
  // over 4 s.
  EXPECT_NEAR(Number(grid, Row("High_Y"), 1), 10, 1e-9);
  EXPECT_NEAR(Number(grid, Row("Low_Y"), 1), 0, 1e-9);
  EXPECT_NEAR(Number(grid, Row("Average"), 1), 5, 1e-9);
  EXPECT_NEAR(Number(grid, Row("High_Y"), 2), 1, 1e-9);
  // A constant has no period: the cell failed.
  const int period = Row("Period");
  EXPECT_TRUE(grid->item(period, 2)->data(kMeasurementErrorRole).toBool());
  EXPECT_FALSE(grid->item(Row("High_Y"), 2)->data(kMeasurementErrorRole).toBool());

  // Hidden and shown again: the cached values are only formatted.
  const int evaluated = bar->evaluations;
  ToggleMeasurementsBar(plot);
  EXPECT_FALSE(MeasurementsBarShown(&plot));
  ToggleMeasurementsBar(plot);
  EXPECT_TRUE(MeasurementsBarShown(&plot));
  EXPECT_EQ(bar->evaluations, evaluated);
}

TEST_F(MeasurementsBarTest, AFailedCellIsRedAndItsSelectedRowHasARedBackground) {
  CMeasurementsBar* bar = Open();
  ASSERT_NE(bar, nullptr);
  QTableWidget* grid = bar->Grid(0);
  grid->resize(400, 300);
  const int period = Row("Period");
  const QRect cell = grid->visualItemRect(grid->item(period, 2));
  const auto reds = [&] {
    const QImage shot = grid->viewport()->grab().toImage();
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (shot.pixel(x, y) == qRgb(255, 0, 0)) ++n;
    return n;
  };
  EXPECT_LT(reds(), cell.width() * cell.height() / 2);  // the cell's empty text alone
  grid->selectRow(period);
  EXPECT_GT(reds(), cell.width() * cell.height() / 2);
}

TEST_F(MeasurementsBarTest, TheCellMenuOffersWhatTheClickedCellAllows) {
  CMeasurementsBar* bar = Open();
  ASSERT_NE(bar, nullptr);
  const int high = Row("High_Y");
  auto menu = bar->CellMenu(high, 0);
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0], (std::pair<int, std::string>{kCmdEditMeasurementRow, "&Edit High_Y on Every Curve..."}));
  EXPECT_EQ(menu[1].first, kCmdDeleteMeasurementRow);
  menu = bar->CellMenu(high, 1);
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].second, "&Edit High_Y(V(A))...");
  EXPECT_EQ(menu[1].second, "Comment High_Y(V(A)) &Out");

  // Out and in again: the cell's text comes back, evaluated afresh.
  QTableWidget* grid = bar->Grid(0);
  const QString shown = grid->item(high, 1)->text();
  bar->clickedRow = high;
  bar->clickedColumn = 1;
  bar->OnCommand(kCmdToggleMeasurementCell);
  EXPECT_EQ(plot.measurementSet.cells.At(high, 0).parameters.front(), ';');
  EXPECT_EQ(grid->item(high, 1)->text(), "");
  EXPECT_EQ(bar->CellTip(high, 0, 0), "");  // a commented-out cell has no tip
  EXPECT_EQ(bar->CellMenu(high, 1)[1].second, "Comment High_Y(V(A)) &In");
  bar->OnCommand(kCmdToggleMeasurementCell);
  EXPECT_EQ(grid->item(high, 1)->text(), shown);
  EXPECT_EQ(bar->CellTip(high, 0, 0), "High_Y(V(A),1)");

  // A tip longer than the tool tip's buffer is cut to 79 characters.
  plot.measurementSet.cells.At(high, 0).parameters = std::string(100, '1');
  EXPECT_EQ(bar->CellTip(high, 0, 0).size(), 79u);

  // Edit row on a row whose first cell is empty: the picker (cancelled
  // here) edits the first cell that has parameters, whose text then goes
  // to every cell of the row.
  MeasurementCellGrid& cells = plot.measurementSet.cells;
  cells.At(high, 0).parameters.clear();
  cells.At(high, 1).parameters = "1";
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  bar->clickedColumn = 0;
  bar->OnCommand(kCmdEditMeasurementRow);
  EXPECT_EQ(cells.At(high, 0).parameters, "1");

  // Delete row: one row fewer in the set and the grid.
  const std::size_t rows = plot.measurementSet.functionNames.size();
  bar->OnCommand(kCmdDeleteMeasurementRow);
  EXPECT_EQ(plot.measurementSet.functionNames.size(), rows - 1);
  EXPECT_EQ(grid->rowCount(), static_cast<int>(rows - 1));
  EXPECT_EQ(plot.measurementSet.RowCount(), static_cast<int>(rows - 1));
}

TEST_F(MeasurementsBarTest, NothingWhileAnAutoRunBatchRunsAndNoValuesWithoutCurves) {
  AutoRunFiles files;
  Services::SetDocumentFiles(&files);
  EXPECT_EQ(Open(), nullptr);
  Services::SetDocumentFiles(nullptr);

  plot.recordCount = 0;
  CMeasurementsBar* bar = Open();
  ASSERT_NE(bar, nullptr);
  // No curves: no columns, and no cell is evaluated.
  EXPECT_EQ(bar->Grid(0)->columnCount(), 1);
  EXPECT_EQ(bar->evaluations, 0);
}

TEST_F(MeasurementsBarTest, ADocumentClosedUnderItsBarTakesTheBarWithIt) {
  const RunLifecycleHooks hooks = LifecycleHooks();
  InstallMeasurementsBar();
  auto other = std::make_unique<Plot>();
  CurrentAnalysis().plotDocument = other.get();
  ToggleMeasurementsBar(*other);
  QPointer<CMeasurementsBar> bar = other->measurementSet.bar;
  ASSERT_FALSE(bar.isNull());
  other.reset();
  EXPECT_TRUE(bar.isNull());
  // And a bar that goes first (with the main window) is forgotten by its set.
  CurrentAnalysis().plotDocument = &plot;
  ToggleMeasurementsBar(plot);
  delete plot.measurementSet.bar;
  EXPECT_EQ(plot.measurementSet.bar, nullptr);
  SetMeasurementBarDestroyer(nullptr);
  LifecycleHooks() = hooks;
}

// ---------------------------------------------------------------- settings

class MeasurementSettingsTest : public MeasurementsBarTest {
 protected:
  void SetUp() override {
    MeasurementsBarTest::SetUp();
    MeasurementSet& set = plot.measurementSet;
    set.columns = {{"V(A)", 80}, {"V(B)", 90}};
    set.functionNames = {"High_Y", "Low_Y"};
    set.cells.SetSize(2, 2);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) set.cells.At(r, c).parameters = "p" + std::to_string(r) + std::to_string(c);
    columns = set.columns;
    names = set.functionNames;
  }
  static void Click(CMeasurementsSettingsDlg& dialog, int id) { dialog.OnCommand(id); }
  static QMimeData* Drag(const char* format, const char* text) {
    auto* data = new QMimeData;
    data->setData(format, QByteArray(text, static_cast<int>(std::strlen(text)) + 1));
    return data;
  }
  std::vector<MeasurementColumn> columns;
  std::vector<std::string> names;
};

TEST_F(MeasurementSettingsTest, ButtonsMoveCurvesAndFunctionsAndOkCarriesTheCellsOver) {
  CMeasurementsSettingsDlg dialog(nullptr, plot, columns, names);
  dialog.Initialize();
  // V(C) is switched off in the plot: nothing is left to add.
  EXPECT_EQ(dialog.AvailableCurves()->count(), 0);
  EXPECT_FALSE(dialog.Item<QPushButton>(kAddCurvesButton)->isEnabled());
  EXPECT_EQ(dialog.AvailableFunctions()->count(), 25);  // no margins in a transient
  // Remove V(A): it becomes available again.
  dialog.ChosenCurves()->setCurrentRow(0);
  Click(dialog, kRemoveCurveButton);
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].curveText, "V(B)");
  EXPECT_EQ(columns[0].width, 90);
  EXPECT_EQ(dialog.AvailableCurves()->count(), 1);
  // Add it back (it goes to the end), then up again with its button.
  dialog.AvailableCurves()->item(0)->setSelected(true);
  Click(dialog, kAddCurvesButton);
  Click(dialog, kCurveUpButton);
  // Low_Y up by its button; Peak_Y added twice.
  dialog.ChosenFunctions()->setCurrentRow(1);
  Click(dialog, kFunctionUpButton);
  dialog.AvailableFunctions()->clearSelection();
  dialog.AvailableFunctions()->item(PerformanceFunctionRowIndex("Peak_Y"))->setSelected(true);
  Click(dialog, kAddFunctionsButton);
  Click(dialog, kAddFunctionsButton);
  EXPECT_EQ(names, (std::vector<std::string>{"Low_Y", "High_Y", "Peak_Y", "Peak_Y"}));
  dialog.OnOK();
  EXPECT_EQ(dialog.rowMap, (std::vector<int>{1, 0, -1, -1}));
  EXPECT_EQ(dialog.columnMap, (std::vector<int>{-1, 1}));  // V(A) was added again: a new column

  ApplyMeasurementSettings(plot, columns, names, dialog.columnMap, dialog.rowMap, dialog.reset);
  const MeasurementCellGrid& cells = plot.measurementSet.cells;
  ASSERT_EQ(cells.rowCount, 4);
  EXPECT_EQ(cells.At(0, 1).parameters, "p11");  // Low_Y on V(B) kept its text
  EXPECT_EQ(cells.At(1, 1).parameters, "p01");
  EXPECT_EQ(cells.At(0, 0).parameters, MakeDefaultCellParameters(plot, kPerfLowY, 0));
  EXPECT_EQ(cells.At(2, 1).parameters, MakeDefaultCellParameters(plot, kPerfPeakY, 1));
}

TEST_F(MeasurementSettingsTest, DropsFollowTheirFormatsAndDraggedItemsGetDefaults) {
  CMeasurementsSettingsDlg dialog(nullptr, plot, columns, names);
  dialog.Initialize();
  const QPoint end(5, 10000);  // below the last item: appended
  // A curve is refused by a function list, a function by a curve list.
  std::unique_ptr<QMimeData> curve(Drag(kCurveDragFormat, "V(A)"));
  std::unique_ptr<QMimeData> function(Drag(kFunctionDragFormat, "RMS"));
  EXPECT_EQ(dialog.ChosenFunctions()->DragOver(curve.get(), {}, end, true), Qt::IgnoreAction);
  EXPECT_EQ(dialog.ChosenCurves()->DragOver(function.get(), {}, end, true), Qt::IgnoreAction);
  // An available function dropped on the chosen list is copied in, as a
  // new row.
  EXPECT_EQ(dialog.ChosenFunctions()->DragOver(function.get(), {}, end, true), Qt::CopyAction);
  EXPECT_TRUE(dialog.ChosenFunctions()->Drop(function.get(), Qt::CopyAction, end));
  EXPECT_EQ(names.back(), "RMS");
  // A chosen function dropped on the available list: that list stays.
  const int available = dialog.AvailableFunctions()->count();
  EXPECT_TRUE(dialog.AvailableFunctions()->Drop(function.get(), Qt::MoveAction, {5, 5}));
  EXPECT_EQ(dialog.AvailableFunctions()->count(), available);
  dialog.OnOK();
  EXPECT_EQ(dialog.rowMap.back(), -1);
}

TEST_F(MeasurementSettingsTest, DefaultsGiveEveryCellDefaultParametersAndAHiddenCurveNone) {
  CMeasurementsSettingsDlg dialog(nullptr, plot, columns, names);
  dialog.Initialize();
  Click(dialog, kMeasurementDefaultsButton);
  EXPECT_TRUE(dialog.reset);
  EXPECT_EQ(names.size(), 10u);                             // the transient's defaults
  EXPECT_EQ(plot.measurementSet.functionNames.size(), 2u);  // the set is left alone until OK
  dialog.OnOK();
  ApplyMeasurementSettings(plot, columns, names, dialog.columnMap, dialog.rowMap, dialog.reset);
  EXPECT_EQ(plot.measurementSet.cells.At(0, 0).parameters,
            MakeDefaultCellParameters(plot, PerformanceFunctionIndex(names[0]), 0));

  // A column whose curve is switched off gets no call.
  std::vector<MeasurementColumn> hidden = {{"V(C)", 100}};
  ApplyMeasurementSettings(plot, hidden, {"High_Y"}, {-1}, {-1}, false);
  EXPECT_EQ(plot.measurementSet.cells.At(0, 0).parameters, "");
}

}  // namespace
}  // namespace orvx
