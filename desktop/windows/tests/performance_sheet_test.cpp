// The performance plot's property sheet on screen, over an analysis that
// steps a resistor at two temperatures: adding and deleting curves, the
// refused every-value and plot choices, and the distortion page's buttons
// (PHASE, dBm on X, the plot split on OK, the product frequencies and the
// harmonic number's limits).
#include "desktop/windows/analysis/performance_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/palette.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/toolbar_page.h"
#include "plots/distortion/distortion_output.h"
#include "plots/limits/limits_doc.h"
#include "plots/performance/distortion_page_rules.h"
#include "plots/performance/performance_context.h"
#include "plots/tests/ramp_analysis.h"
#include "desktop/plot_view/num_out_header_page.h"
#include "desktop/plot_view/waveform_page.h"
#include "plots/waveforms/user_file_writer.h"
#include "desktop/windows/analysis/distortion_numeric_output_page.h"
#include "desktop/windows/analysis/performance_function_sheet.h"
#include "desktop/windows/analysis/performance_window.h"

namespace orvx {
namespace {

class PerformanceSheetTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    analysis.temperatures.values = {0, 100};
    analysis.stepping = std::make_shared<PlotStepping>();
    CStepping& step = analysis.stepping->records.emplace_back();
    step.flags |= kStepOn;
    step.bound = 1;
    step.listValues = {1e3, 2e3, 3e3};
    step.listTexts = {"1k", "2k", "3k"};
    for (int t = 0; t < 2; ++t)
      for (int r = 0; r < 3; ++r) {
        BranchRecord& b = analysis.branches.emplace_back();
        b.temperatureIndex = t;
        b.temperature = t * 100;
        b.steppedIndices[0] = r;
        b.steppedValues[0] = step.listValues[static_cast<std::size_t>(r)];
      }
    doc.parentPlot = &analysis;
    doc.analysisKind = kAnalysisTransient;
  }
  // Two rows: temperature on X in plot 1, the step record on X in plot 2.
  void TwoRows() {
    ASSERT_EQ(doc.AddRow(kAnalysisTransient), 0);
    ASSERT_EQ(doc.AddRow(kAnalysisTransient), 0);
    doc.rows[0].selection.expression = "Peak_Y(V(OUT),1,1)";
    doc.rows[0].selection.xVariable = kQuantityTemperature;
    doc.rows[1].selection.xVariable = kQuantityStep;
    doc.rows[1].plotGroup = 2;
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CG2DDoc analysis{kAnalysisTransient, 0};
  CPMDoc doc;
};

TEST_F(PerformanceSheetTest, AddCopiesTheSelectedRowAndDeleteKeepsTheLast) {
  ASSERT_EQ(doc.AddRow(kAnalysisTransient), 0);
  doc.rows[0].selection.expression = "Peak_Y(V(OUT),1,1)";
  doc.rows[0].rowId = 1;
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  ASSERT_NE(page->CurveList(), nullptr);
  // With one curve Delete does nothing.
  page->Item<QPushButton>(kPMDeleteCurve)->click();
  EXPECT_EQ(sheet.Rows().size(), 1u);
  doc.rescaleFlag = 1;
  page->Item<QPushButton>(kPMAddCurve)->click();
  ASSERT_EQ(sheet.Rows().size(), 2u);
  EXPECT_EQ(sheet.Rows()[1].selection.expression, "Peak_Y(V(OUT),1,1)");
  EXPECT_EQ(sheet.Rows()[1].rowId, 2);
  EXPECT_EQ(doc.rescaleFlag, 0);  // a copy needs no rescale
  EXPECT_EQ(page->CurveList()->count(), 2);
  EXPECT_EQ(page->CurveList()->currentRow(), 1);
  // The document keeps its row until the sheet applies.
  EXPECT_EQ(doc.rows.size(), 1u);
  page->Item<QPushButton>(kPMDeleteCurve)->click();
  EXPECT_EQ(sheet.Rows().size(), 1u);
  EXPECT_EQ(page->CurveList()->currentRow(), 0);
}

// The function builder opens the performance-function sheet on the
// expression; the call chosen there replaces the selected text.
TEST_F(PerformanceSheetTest, TheFunctionBuilderPutsTheChosenCallIntoTheExpression) {
  ASSERT_EQ(doc.AddRow(kAnalysisTransient), 0);
  doc.rows[0].selection.expression = "Peak_Y(V(OUT),1,1)";
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  auto* edit = page->Item<QLineEdit>(kPMExpressionEdit);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTimer::singleShot(0, [] {
    auto* picker = dynamic_cast<CPerformanceFunctionSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Page().Functions()->currentText().toStdString(), "Peak_Y");
    picker->Page().Parameter(0)->setText("2");
    picker->OnOK();
  });
  page->Item<QPushButton>(kPlotFunctionBuilder)->click();
  EXPECT_EQ(edit->text().toStdString(), "Peak_Y(V(OUT),1,2)");
  EXPECT_EQ(sheet.Rows()[0].selection.expression, "Peak_Y(V(OUT),1,2)");
}

TEST_F(PerformanceSheetTest, EveryValueOfAnotherCurvesXQuantityIsRefused) {
  TwoRows();
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  page->CurveList()->setCurrentRow(1);
  auto* temperature = page->CaseCombo(kCaseKindTemperature);
  ASSERT_NE(temperature, nullptr);
  ASSERT_GE(temperature->count(), 3);
  EXPECT_EQ(temperature->itemData(0).toInt(), kSelectEvery);
  const int before = temperature->currentIndex();
  ASSERT_NE(before, 0);
  temperature->setCurrentIndex(0);  // every value: curve 0 has it on X
  EXPECT_EQ(temperature->currentIndex(), before);
  EXPECT_NE(sheet.Rows()[1].selection.temperature, kSelectEvery);
  // Another value is taken.
  temperature->setCurrentIndex(before == 1 ? 2 : 1);
  EXPECT_EQ(sheet.Rows()[1].selection.temperature, before == 1 ? 1 : 0);
}

TEST_F(PerformanceSheetTest, ACurveStaysOutOfAPlotWithAnotherXQuantity) {
  TwoRows();
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  page->CurveList()->setCurrentRow(1);
  auto* plot = page->Item<QComboBox>(kPMPlotNumberCombo);
  EXPECT_EQ(plot->currentData().toInt(), 2);
  plot->setCurrentIndex(plot->findData(1));
  page->OnPlotGroupChanged();
  EXPECT_EQ(plot->currentData().toInt(), 2);
  EXPECT_EQ(sheet.Rows()[1].plotGroup, 2);
  plot->setCurrentIndex(plot->findData(3));
  page->OnPlotGroupChanged();
  EXPECT_EQ(sheet.Rows()[1].plotGroup, 3);
}

TEST_F(PerformanceSheetTest, OKPutsTheRowsIntoTheDocumentAndCancelDoesNot) {
  TwoRows();
  {
    CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
    sheet.Initialize();
    auto* edit = sheet.PlotPage()->Item<QLineEdit>(kPMExpressionEdit);
    edit->setText("Peak_Y(V(OUT),1,2)");
    sheet.OnCancel();
  }
  EXPECT_EQ(doc.rows[0].selection.expression, "Peak_Y(V(OUT),1,1)");
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  auto* edit = sheet.PlotPage()->Item<QLineEdit>(kPMExpressionEdit);
  edit->setText("Peak_Y(V(OUT),1,2)");
  sheet.OnOK();
  EXPECT_EQ(doc.rows[0].selection.expression, "Peak_Y(V(OUT),1,2)");
}

class DistortionSheetTest : public QtAppTest {
 protected:
  void Make(int type) {
    Services::SetReportHost(&host);
    analysis = std::make_unique<CAnalysisLimitsDoc>(type);
    doc.parentPlot = analysis.get();
    doc.analysisKind = type;
    ASSERT_EQ(doc.AddRow(type), 0);
  }
  QAbstractButton* Button(CPMPlotPage* page, int id) { return page->Item<QAbstractButton>(id); }
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  std::unique_ptr<CAnalysisLimitsDoc> analysis;
  CPMDoc doc;
};

TEST_F(DistortionSheetTest, PhaseForcesVoltageAndAbsoluteAndDbmNeedsAPowerAxis) {
  Make(kAnalysisHmDistortion);
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  ASSERT_NE(dynamic_cast<CDistPlotPage*>(page), nullptr);
  ASSERT_NE(Button(page, kDistPhaseRadio), nullptr);
  Button(page, kDistPowerRadio)->click();
  Button(page, kDistYDb)->click();
  EXPECT_TRUE(Button(page, kDistPowerRadio)->isChecked());
  Button(page, kDistPhaseRadio)->click();
  EXPECT_TRUE(Button(page, kDistVoltageRadio)->isChecked());
  EXPECT_FALSE(Button(page, kDistPowerRadio)->isChecked());
  EXPECT_TRUE(Button(page, kDistYAbsolute)->isChecked());
  EXPECT_FALSE(Button(page, kDistPowerRadio)->isEnabled());
  EXPECT_FALSE(Button(page, kDistYDb)->isEnabled());
  const auto y = static_cast<std::uint32_t>(sheet.Rows()[0].selection.distortionYFlags);
  EXPECT_EQ(y & 0x206100u, 0x202100u);  // PHASE, voltage, absolute
  // dBm on the X axis only for POUT and PIN.
  Button(page, kDistXVin)->click();
  EXPECT_FALSE(Button(page, kDistXDbm)->isEnabled());
  Button(page, kDistXPout)->click();
  EXPECT_TRUE(Button(page, kDistXDbm)->isEnabled());
  Button(page, kDistXDbm)->click();
  EXPECT_EQ(sheet.Rows()[0].selection.distortionXFlags & 0x1F, 0x8);
  EXPECT_EQ(sheet.Rows()[0].selection.distortionXFlags & 0x80, 0x80);
  // Back on VIN the dBm choice becomes absolute.
  Button(page, kDistXVin)->click();
  EXPECT_TRUE(Button(page, kDistXAbsolute)->isChecked());
  EXPECT_EQ(sheet.Rows()[0].selection.distortionXFlags & 0x180, 0x100);
}

// A distortion plot's colour page lists its labels' background at index
// 10, after the items every window has, and no 2D plot cursor items.
TEST_F(DistortionSheetTest, TheColourPageEditsTheLabelBackgroundAtIndexTen) {
  Make(kAnalysisImDistortion);
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  for (int i = 0; i < sheet.PageCount(); ++i)
    if (sheet.Page(i) == sheet.ColorPage()) sheet.SetActivePage(i);
  CPMColorPage& colour = *sheet.ColorPage();
  ASSERT_TRUE(colour.Initialised());
  EXPECT_EQ(colour.ItemOf(CG2DColorPage::kDistortion), 10);
  EXPECT_EQ(colour.ItemOf(CG2DColorPage::kCursorPrimary), -1);
  EXPECT_EQ(colour.ItemList()->item(10)->text(), "Distortion Labels");
  colour.SelectItem(10);
  colour.OnPaletteColour(11, false);
  sheet.OnApplyNow();
  EXPECT_EQ(doc.labelBackground, ProgramPalette()[11]);
  EXPECT_EQ(doc.labelBackgroundChanged, 1);
  sheet.reject();
  EXPECT_EQ(doc.labelBackground, 0xFFFFFFu) << "Cancel restores the opening colour";
}

TEST_F(DistortionSheetTest, OKSplitsPlotsByXQuantity) {
  Make(kAnalysisHmDistortion);
  ASSERT_EQ(doc.AddRow(kAnalysisHmDistortion), 0);
  doc.rows[0].selection.distortionXFlags = 0x242;  // VIN
  doc.rows[1].selection.distortionXFlags = 0x241;  // F
  doc.rows[0].plotGroup = doc.rows[1].plotGroup = 1;
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  sheet.OnOK();
  EXPECT_EQ(doc.rows[0].plotGroup, 1);
  EXPECT_EQ(doc.rows[1].plotGroup, 2);
}

// A distortion run over three frequencies and two levels plots its curve
// against the level, split into one plot branch per frequency: the
// Waveforms page offers the frequencies (and not the level on X), and the
// frequency chosen is the branch that is exported.
TEST_F(DistortionSheetTest, TheWaveformsPageChoosesTheExportedFrequency) {
  Make(kAnalysisHmDistortion);
  analysis->stepping = std::make_shared<PlotStepping>();
  analysis->stepping->records.resize(kCaseStepRows);
  const auto steps = [&](int record, std::vector<double> values, std::vector<std::string> texts) {
    CStepping& step = analysis->stepping->records[static_cast<std::size_t>(record)];
    step.flags |= kStepOn;
    step.bound = 1;
    step.listValues = std::move(values);
    step.listTexts = std::move(texts);
  };
  steps(50, {1e3, 2e3, 4e3}, {"1k", "2k", "4k"});
  steps(51, {0.1, 0.2}, {"100m", "200m"});
  for (int f = 0; f < 3; ++f)
    for (int level = 0; level < 2; ++level) {
      BranchRecord& b = analysis->branches.emplace_back();
      b.steppedIndices[50] = f;
      b.steppedIndices[51] = level;
    }
  PerformanceSelection& row = doc.rows[0].selection;
  row.xVariable = kQuantityStep + 51;
  row.steps[50] = kSelectEvery;
  // The curve's plot branches hold 1, 2 and 3 points.
  ASSERT_EQ(AllocPlotRecords(&doc.plotRecords, &doc.recordTotal, 1), 0);
  doc.recordCount = 1;
  PlotWaveform& curve = doc.plotRecords[0];
  curve.expressionText[0] = "VIN";
  curve.expressionText[1] = "THD";
  curve.firstPoint = {0, 1, 3};
  curve.lastPoint = {0, 2, 5};
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CG2DWaveformPage* page = sheet.ExportPage();
  ASSERT_NE(page, nullptr);
  for (int i = 0; i < sheet.PageCount(); ++i)
    if (sheet.Page(i) == page) sheet.SetActivePage(i);
  page->ExportList()->setCurrentRow(0);
  page->Box(kWaveAllPoints)->click();
  EXPECT_EQ(page->Edit(kWavePointCount)->text().toStdString(), "1");
  QComboBox* frequency = page->CaseCombo(kCaseKindStepRow + 50);
  ASSERT_NE(frequency, nullptr);
  ASSERT_EQ(frequency->count(), 3);
  EXPECT_EQ(frequency->itemText(2).toStdString(), "4k");
  EXPECT_TRUE(frequency->isEnabled());
  if (QComboBox* level = page->CaseCombo(kCaseKindStepRow + 51)) {
    EXPECT_FALSE(level->isEnabled());
  }
  frequency->setCurrentIndex(2);
  EXPECT_EQ(page->Edit(kWavePointCount)->text().toStdString(), "3");
  const PlotWaveform& work = sheet.Copies().work[0];
  EXPECT_EQ(work.rowExtra.steps[50], 2);
  EXPECT_EQ(ExportBranchOf(doc, 0, work.rowExtra), 2) << "the branch the export writes";
  sheet.reject();
}

TEST_F(DistortionSheetTest, HarmonicNumberIsAtLeastOne) {
  Make(kAnalysisHmDistortion);
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  Button(page, kDistHarmonicRadio)->click();
  auto* edit = page->Item<QLineEdit>(kDistHarmonicEdit);
  ASSERT_TRUE(edit->isEnabled());
  edit->setText("3");
  static_cast<CDistPlotPage*>(page)->OnHarmonicEdit();
  EXPECT_EQ(sheet.Rows()[0].selection.harmonic, 3);
  edit->setText("0");
  static_cast<CDistPlotPage*>(page)->OnHarmonicEdit();
  EXPECT_EQ(sheet.Rows()[0].selection.harmonic, 1);
}

// The intermodulation checks only inform: each message stands over the
// plot page and names its curve, and the rows are applied as they are.
TEST_F(DistortionSheetTest, IntermodChecksNameTheCurveOverThePage) {
  Make(kAnalysisImDistortion);
  ASSERT_EQ(doc.AddRow(kAnalysisImDistortion), 0);
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  ASSERT_TRUE(
      IntermodCheckMessages(static_cast<std::uint32_t>(sheet.Rows()[0].selection.distortionYFlags)).empty());
  sheet.Rows()[1].selection.distortionYFlags = 0x20000;  // IM2, no product, nothing to divide by
  host.mainWindow = true;
  host.dialogs.clear();
  sheet.OnOK();
  std::vector<std::string> checks;
  for (const MessageRecord& m : host.dialogs)
    if (m.text.find("Curve ") != std::string::npos) {
      EXPECT_EQ(m.owner, WindowOf(sheet.PlotPage()));
      checks.push_back(m.text);
    }
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_NE(checks[0].find("Curve 2: IM2"), std::string::npos) << checks[0];
  EXPECT_NE(checks[1].find("Curve 2: neither"), std::string::npos) << checks[1];
  EXPECT_TRUE(doc.rows[1].selection.distortionYFlags & 0x20000);
}

TEST_F(DistortionSheetTest, ProductLabelsShowTheFrequencies) {
  Make(kAnalysisImDistortion);
  analysis->F1 = 1000;
  analysis->F2 = 1100;
  doc.rows[0].selection.distortionYFlags = 0x24324240;  // IM2
  {
    CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
    sheet.Initialize();
    CPMPlotPage* page = sheet.PlotPage();
    EXPECT_EQ(Button(page, 2315)->text().toStdString(), "F1+F2=" + FormatNumber(2100.0, 3, 0, 0));
    EXPECT_EQ(Button(page, 2316)->text().toStdString(), "F2-F1=" + FormatNumber(100.0, 3, 0, 0));
    EXPECT_EQ(Button(page, 2319)->text().toStdString(), "2F1-F2=" + FormatNumber(900.0, 3, 0, 0));
    EXPECT_FALSE(Button(page, kDistMinusFL)->isEnabled());  // no third frequency
  }
  // A third frequency of 50 Hz, taken away.
  analysis->limitStrings[2] = "VLO";
  analysis->branches.emplace_back().loFrequency = 50;
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  ASSERT_TRUE(Button(page, kDistMinusFL)->isEnabled());
  Button(page, kDistMinusFL)->click();
  EXPECT_EQ(Button(page, 2315)->text().toStdString(), "F1+F2-FL=" + FormatNumber(2050.0, 3, 0, 0));
  EXPECT_EQ(sheet.Rows()[0].selection.distortionYFlags & 0x6000000, 0x4000000);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(PerformanceSheetTest, GoldenImageOfThePlotPage) {
  GoldenStyleScope style;
  TwoRows();
  {
    CPMPropSheet sheet(nullptr, doc, kSheetEditPlot, 0);
    sheet.show();
    QApplication::processEvents();
    EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "performance_plot_page.png"));
  }
}

// A plot of the ramps' peaks against the temperature, built as after a run.
class PerformancePagesTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    InstallPerformanceFunctions();
    const double slopes[] = {1, 2, 1.5, 3};
    ramps.temperatures.values = {0, 25, 50, 75};
    for (int i = 0; i < 4; ++i) {
      BranchRecord record;
      record.temperature = 25.0 * i;
      record.temperatureIndex = i;
      ramps.AddBranch(slopes[i], record);
    }
    plot.parentPlot = &ramps;
    plot.analysisKind = kAnalysisTransient;
    ASSERT_EQ(plot.AddRow(kAnalysisTransient), 0);
    plot.rows[0].selection.expression = "Peak_Y(V(OUT),1,1)";
    ASSERT_EQ(plot.GetDocData(1, 1), 0) << plot.messageText;
    plot.FitAutomaticAxes(0);
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  AnalysisPlot ramps;
  CPMDoc plot;
};

// The function and curve combos show the expression's call; choosing a
// function writes the call again with that function's defaults on the same
// curve, and a typed call is shown in the combos.
TEST_F(PerformancePagesTest, TheFunctionAndCurveCombosWriteTheCall) {
  CPMPropSheet sheet(nullptr, plot, kSheetEditPlot);
  sheet.Initialize();
  CPMPlotPage* page = sheet.PlotPage();
  auto* function = page->Item<QComboBox>(kPMFunctionCombo);
  auto* curve = page->Item<QComboBox>(kPMCurveCombo);
  auto* edit = page->Item<QLineEdit>(kPMExpressionEdit);
  ASSERT_TRUE(function && curve && edit);
  EXPECT_EQ(function->currentData().toInt(), kPerfPeakY);
  ASSERT_EQ(curve->count(), 1);
  EXPECT_EQ(curve->currentText().toStdString(), "V(OUT)");
  // Transient: RMS over the run's whole time range, on every point.
  function->setCurrentIndex(function->findData(kPerfRms));
  page->OnCallControl(kPMFunctionCombo);
  EXPECT_EQ(edit->text().toStdString(), "RMS(V(OUT),1,TSTART,TMAX)");
  EXPECT_EQ(sheet.Rows()[0].selection.expression, "RMS(V(OUT),1,TSTART,TMAX)");
  EXPECT_NE(sheet.Rows()[0].axisTexts[1].find("RMS"), std::string::npos);
  // A typed call: the combos follow; a text that is no call shows none.
  edit->setText("High_Y(V(OUT),1)");
  page->OnExpressionEdited();
  EXPECT_EQ(function->currentData().toInt(), kPerfHighY);
  EXPECT_EQ(curve->currentIndex(), 0);
  edit->setText("2*V(OUT)");
  page->OnExpressionEdited();
  EXPECT_EQ(function->currentIndex(), -1);
  EXPECT_EQ(curve->currentIndex(), -1);
}

// A performance plot's sheet: plot, scales, colours, scope, its numeric
// output and the window's tool bar. A distortion plot's: no tool bar, but
// the numeric-output header, its own numeric output (the sixth page) and,
// once it has curves, the waveform export.
TEST_F(PerformancePagesTest, ThePagesOfPerformanceAndDistortionSheets) {
  {
    CPMPropSheet sheet(nullptr, plot, kSheetEditPlot);
    ASSERT_EQ(sheet.PageCount(), 6);
    EXPECT_EQ(sheet.Page(3), sheet.ScopePage());
    EXPECT_EQ(sheet.Page(4), sheet.PerformanceOutputPage());
    ASSERT_NE(sheet.ToolBarPage(), nullptr);
    EXPECT_EQ(sheet.ToolBarPage()->Kind(), kKindPerformance);
    EXPECT_EQ(sheet.Page(5), sheet.ToolBarPage());
    EXPECT_EQ(sheet.HeaderPage(), nullptr);
  }
  CAnalysisLimitsDoc harmonic(kAnalysisHmDistortion);
  CPMDoc distortion;
  distortion.parentPlot = &harmonic;
  distortion.analysisKind = kAnalysisHmDistortion;
  ASSERT_EQ(distortion.AddRow(kAnalysisHmDistortion), 0);
  {
    CPMPropSheet sheet(nullptr, distortion, kSheetEditPlot);
    EXPECT_EQ(sheet.ToolBarPage(), nullptr);
    EXPECT_EQ(sheet.PerformanceOutputPage(), nullptr);
    ASSERT_EQ(sheet.PageCount(), 6);
    EXPECT_EQ(sheet.Page(3), sheet.ScopePage());
    EXPECT_EQ(sheet.Page(4), sheet.HeaderPage());
    EXPECT_EQ(sheet.NumericPageIndex(), 5);
    EXPECT_NE(dynamic_cast<CDistortionNumericOutputPage*>(sheet.Page(5)), nullptr);
    EXPECT_EQ(sheet.ExportPage(), nullptr);
  }
  ASSERT_EQ(AllocPlotRecords(&distortion.plotRecords, &distortion.recordTotal, 1), 0);
  distortion.recordCount = 1;
  CPMPropSheet sheet(nullptr, distortion, kSheetEditPlot);
  ASSERT_EQ(sheet.PageCount(), 7);
  EXPECT_EQ(sheet.Page(6), sheet.ExportPage());
}

// The numeric-output page edits what the plot's output writes: the tick,
// column label and order of each curve go into its row (and survive the
// curves being made again), the switches into the document; Cancel keeps
// both as they were.
TEST_F(PerformancePagesTest, TheNumericOutputPageSetsTheRowsAndTheOutputSwitches) {
  ASSERT_EQ(plot.AddRowAndRebuild(0), 0);
  plot.rows[1].selection.expression = "High_Y(V(OUT),1)";
  ASSERT_EQ(plot.GetDocData(1, 1), 0) << plot.messageText;
  plot.outputBranchTitles = 1;
  for (const bool accept : {false, true}) {
    CPMPropSheet sheet(nullptr, plot, kSheetEditPlot, 4);
    sheet.show();
    QApplication::processEvents();
    CPMNumericOutputPage* page = sheet.PerformanceOutputPage();
    ASSERT_TRUE(page && page->Initialised());
    // Every curve of the plot is listed; the file name is asked at each write.
    ASSERT_EQ(page->CurveList()->count(), 2);
    EXPECT_TRUE(page->Edit(kNumOutNameEdit)->isHidden());
    EXPECT_TRUE(page->Box(kNumOutBranchHeaderBox)->isChecked());
    page->CurveList()->setCurrentRow(1);
    page->OnMove(-1);
    page->CurveList()->item(1)->setCheckState(Qt::Unchecked);
    page->CurveList()->setCurrentRow(0);
    page->Edit(kNumOutLabelEdit)->setText("Peak");
    page->OnLabelEdited();
    page->Box(kNumOutBranchHeaderBox)->click();
    page->LayoutCombo()->setCurrentIndex(2);
    if (accept) {
      sheet.OnOK();
    } else {
      sheet.OnCancel();
      EXPECT_TRUE(plot.rows[1].alias.empty());
      EXPECT_EQ(plot.rows[0].numOutSwitch, 1);
      EXPECT_EQ(plot.outputBranchTitles, 1);
    }
    sheet.close();
  }
  // The second curve moved first and took the label; the first prints nothing.
  ASSERT_EQ(plot.rows.size(), 2u);
  EXPECT_EQ(plot.rows[1].alias, "Peak");
  EXPECT_LT(plot.rows[1].numOutOrder, plot.rows[0].numOutOrder);
  EXPECT_EQ(plot.rows[0].numOutSwitch, 0);
  EXPECT_EQ(plot.rows[1].numOutSwitch, 1);
  EXPECT_EQ(plot.outputBranchTitles, 0);
  EXPECT_EQ(plot.outputLayout, 3);
  ASSERT_EQ(plot.recordCount, 2);
  EXPECT_EQ(plot.plotRecords[1].alias, "Peak");
  EXPECT_EQ(plot.OutputCurves().front(), 1);
  EXPECT_EQ(plot.plotRecords[0].numOutPrintY, 0);
}

// On a new plot's first sheet the numeric-output page lists the curve
// under the expression typed on the plot page, with the performance plots'
// stored column formats (a new row has none of its own yet).
TEST_F(PerformancePagesTest, ANewPlotsNumericOutputPageNamesItsCurveAndGivesItsFormats) {
  CPMDoc fresh;
  fresh.parentPlot = &ramps;
  fresh.analysisKind = kAnalysisTransient;
  ASSERT_EQ(fresh.AddRow(kAnalysisTransient), 0);
  ASSERT_EQ(fresh.recordCount, 0);
  const std::array<FormatSpec, 2> stored = StoredNumericFormats(kKindPerformance);
  FormatSpec three;
  SetFormatSpec(&three, "3");
  StoreNumericFormats(kKindPerformance, {three, three});
  CPMPropSheet sheet(nullptr, fresh, kSheetNewPlot, 0);
  sheet.show();
  QApplication::processEvents();
  auto* expression = sheet.PlotPage()->findChild<QLineEdit*>(QString::number(kPMExpressionEdit));
  ASSERT_NE(expression, nullptr);
  // The page is shown for the first time, and again after the plot page
  // changed the expression.
  for (const char* typed : {"Peak_Y(V(OUT),1,1)", "Peak_Y(V(OUT),1,2)"}) {
    // As typed: the edit reports an edit, not a text set.
    expression->setText(typed);
    emit expression->textEdited(expression->text());
    sheet.SetActivePage(4);
    QApplication::processEvents();
    CPMNumericOutputPage* page = sheet.PerformanceOutputPage();
    ASSERT_TRUE(page && page->Initialised());
    ASSERT_EQ(page->CurveList()->count(), 1);
    EXPECT_EQ(page->CurveList()->item(0)->text().toStdString(), typed);
    EXPECT_EQ(page->FormatLabel(kNumOutYFormat).toStdString(), three.GetLabel());
    EXPECT_EQ(page->FormatLabel(kNumOutXFormat).toStdString(), three.GetLabel());
    sheet.SetActivePage(0);
    QApplication::processEvents();
  }
  sheet.OnOK();
  sheet.close();
  ASSERT_EQ(fresh.rows.size(), 1u);
  EXPECT_EQ(std::string(fresh.rows[0].formats[2][1].text), "3");
  StoreNumericFormats(kKindPerformance, stored);
}

// The window of a plot of the ramps' peaks against the temperature.
TEST_F(PerformancePagesTest, GoldenImageOfTheWindow) {
  GoldenStyleScope style;
  ASSERT_EQ(plot.recordCount, 1);
  EXPECT_EQ(plot.plotRecords[0].rangeHigh[0], 75);
  CPMView view(&plot);
  view.resize(420, 300);
  view.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(view.grab().toImage(), "performance_window.png"));
}

TEST_F(PerformancePagesTest, TheScalesPageSwitchesAutoScalingAndItsRangeReachesThePlot) {
  CPMPropSheet sheet(nullptr, plot, kSheetEditPlot, 1);
  sheet.show();
  QApplication::processEvents();
  CPMFormatPage* page = sheet.FormatPage();
  ASSERT_TRUE(page->Initialised());
  QPushButton* autoY = page->AutoScaleSwitch(1);
  ASSERT_NE(autoY, nullptr);
  EXPECT_TRUE(autoY->isChecked());
  // A range is typed only while its axis is not scaled automatically.
  EXPECT_FALSE(page->Edit(kFormatHighEdit[1])->isEnabled());
  autoY->click();
  EXPECT_EQ(sheet.Rows()[0].autoScale[1], 0);
  // ... and while the plot lets its Y scale be set.
  if (!page->Box(kFormatOptionBoxes[2])->isChecked()) page->Box(kFormatOptionBoxes[2])->click();
  ASSERT_TRUE(page->Edit(kFormatHighEdit[1])->isEnabled());
  page->Edit(kFormatHighEdit[1])->setText("5");
  page->OnBoundEdited(1, true);
  // Switched on again, the range is closed; off once more for OK.
  autoY->click();
  EXPECT_FALSE(page->Edit(kFormatHighEdit[1])->isEnabled());
  autoY->click();
  sheet.OnOK();
  ASSERT_EQ(plot.rows.size(), 1u);
  EXPECT_EQ(plot.rows[0].autoScale[1], 0);
  EXPECT_EQ(plot.rows[0].ranges[3], 5);
  ASSERT_EQ(plot.recordCount, 1);
  EXPECT_EQ(plot.plotRecords[0].rangeHigh[1], 5);
  // X kept its automatic scale over 0 .. 75 degrees.
  EXPECT_EQ(plot.plotRecords[0].rangeHigh[0], 75);
}

TEST_F(PerformancePagesTest, TheColourPageFollowsAddedCurvesAndColoursTheRows) {
  CPMPropSheet sheet(nullptr, plot, kSheetEditPlot, 2);
  sheet.show();
  QApplication::processEvents();
  CPMColorPage* colour = sheet.ColorPage();
  ASSERT_TRUE(colour->Initialised());
  EXPECT_EQ(colour->CurveItemCount(), 1);
  sheet.SetActivePage(0);
  sheet.PlotPage()->OnAddCurve();
  ASSERT_EQ(sheet.Rows().size(), 2u);
  EXPECT_EQ(colour->CurveItemCount(), 2);
  EXPECT_EQ(colour->ItemList()->count(), colour->FirstCurveItem() + 2);
  sheet.SetActivePage(2);
  colour->SelectItem(colour->FirstCurveItem() + 1);
  colour->OnPaletteColour(5, false);
  const std::uint32_t chosen = colour->CurveItemStyle(1, true).lineColor;
  EXPECT_NE(chosen, sheet.Rows()[0].style.lineColor);
  sheet.OnOK();
  ASSERT_EQ(plot.rows.size(), 2u);
  EXPECT_EQ(plot.rows[1].style.lineColor, chosen);
  EXPECT_NE(plot.rows[0].style.lineColor, chosen);
  ASSERT_EQ(plot.recordCount, 2);
  EXPECT_EQ(plot.plotRecords[1].style.lineColor, chosen);
}

TEST_F(PerformancePagesTest, CancelLeavesTheRowsAndCurvesAsTheyWere) {
  const CurveStyle before = plot.rows[0].style;
  {
    CPMPropSheet sheet(nullptr, plot, kSheetEditPlot, 2);
    sheet.show();
    QApplication::processEvents();
    sheet.ColorPage()->SelectItem(sheet.ColorPage()->FirstCurveItem());
    sheet.ColorPage()->OnPaletteColour(5, false);
    sheet.SetActivePage(0);
    sheet.PlotPage()->OnAddCurve();
    sheet.OnCancel();
  }
  ASSERT_EQ(plot.rows.size(), 1u);
  EXPECT_TRUE(plot.rows[0].style == before);
  EXPECT_EQ(plot.recordCount, 1);
  EXPECT_EQ(plot.plotRecords[0].style.lineColor, before.lineColor);
}

// The numeric output of an intermodulation plot lists four measures per
// curve: a curve added on the plot page adds them, a deleted one takes its
// own away; Cancel leaves the plot's list as it was.
TEST_F(DistortionSheetTest, TheNumericOutputFollowsAddedAndDeletedCurves) {
  Make(kAnalysisImDistortion);
  SetDefaultDistortionOutput(doc.distortionOutput, kAnalysisImDistortion);
  NormalizeDistortionOutputOrder(doc.distortionOutput, kAnalysisImDistortion, 1);
  const DistortionOutputSettings before = doc.distortionOutput;
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot, kPMNumericPageIndex);
  sheet.show();
  QApplication::processEvents();
  auto* numeric = dynamic_cast<CDistortionNumericOutputPage*>(sheet.Page(kPMNumericPageIndex));
  ASSERT_NE(numeric, nullptr);
  ASSERT_TRUE(numeric->Initialised());
  const int lines = numeric->List()->count();
  sheet.SetActivePage(0);
  sheet.PlotPage()->OnAddCurve();
  EXPECT_EQ(sheet.CurveCodes().size(), 2u);
  EXPECT_EQ(numeric->List()->count(), lines + 4);
  sheet.PlotPage()->CurveList()->setCurrentRow(0);
  sheet.PlotPage()->OnDeleteCurve();
  EXPECT_EQ(numeric->List()->count(), lines);
  sheet.OnCancel();
  EXPECT_EQ(doc.distortionOutput.items, before.items);
  EXPECT_EQ(doc.distortionOutput.order, before.order);
  EXPECT_EQ(doc.rows.size(), 1u);
}

TEST_F(DistortionSheetTest, GoldenImageOfTheIntermodulationPage) {
  GoldenStyleScope style;
  Make(kAnalysisImDistortion);
  analysis->F1 = 1000;
  analysis->F2 = 1100;
  CPMPropSheet sheet(nullptr, doc, kSheetEditPlot, 0);
  sheet.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "performance_intermodulation_page.png"));
}

}  // namespace
}  // namespace orvx
