// The FFT window's plot page on screen: the waveform and window combos,
// the function buttons with the reference frequency edit enabled only for
// the relative functions, the Y axis switched with the function, and a
// transient plot without time-domain curves.
#include "desktop/windows/analysis/fft_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <memory>

#include "catalog/analysis_kinds.h"
#include "circuit/file/result_windows.h"
#include "core/math/data_windows.h"
#include "core/profile/palette.h"
#include "engine/context/documents.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {
namespace {

class FFTPlotPageTest : public QtAppTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocPlotRecords(&source.plotRecords, &source.recordTotal, 3), 0);
    source.recordCount = source.recordCapacity = source.recordTotal;
    const char* names[][2] = {{"T", "V(IN)"}, {"V(IN)", "V(OUT)"}, {"TIME", "I(R1)"}};
    for (int i = 0; i < 3; ++i) {
      source.plotRecords[i].expressionText[0] = names[i][0];
      source.plotRecords[i].expressionText[1] = names[i][1];
    }
    doc.BindToSource(source);
  }
  // A shown window with one row, over V(IN), and its curve.
  void MakeOneCurveWindow() {
    doc.kind = kKindFFT;
    doc.assumeView = true;
    doc.AddFFTRow("V(IN)");
    doc.UpdateFFT(0);
    ASSERT_EQ(doc.InUseRecords().size(), 1u);
  }
  CG2DDoc source{kAnalysisTransient, 0};
  CFFTDoc doc;
};

TEST_F(FFTPlotPageTest, ControlsFollowTheSelectedRowAndTheFunction) {
  std::vector<PerformanceRow> rows;
  rows.emplace_back().fft.waveform = "I(R1)";
  rows.back().fft.window = kWindowHann;
  rows.back().fft.function = kFFTFunctionThd;
  rows.back().fft.refText = "1k";
  CFFTPlotPage page(doc, rows);
  ASSERT_TRUE(page.Initialize());
  auto* waveform = page.Item<QComboBox>(kFFTWaveformCombo);
  ASSERT_EQ(waveform->count(), 2);  // the curves against time only
  EXPECT_EQ(waveform->itemText(1).toStdString(), "I(R1)");
  EXPECT_EQ(waveform->currentIndex(), 1);
  auto* window = page.Item<QComboBox>(kFFTWindowCombo);
  EXPECT_EQ(window->count(), 15);
  EXPECT_EQ(window->currentData().toInt(), kWindowHann);
  EXPECT_TRUE(page.Item<QRadioButton>(kFFTFunctionThd)->isChecked());
  EXPECT_EQ(page.Item<QLineEdit>(kFFTReferenceEdit)->text().toStdString(), "1k");

  // The reference edit is there only for the relative functions.
  const struct {
    int function;
    bool reference;
    int yLinear;  // after the click, from a logarithmic start for dB-like ones
  } cases[] = {{kFFTFunctionMag, false, 0},    {kFFTFunctionDb, false, 1},    {kFFTFunctionReal, false, 1},
               {kFFTFunctionIMag, false, 1},   {kFFTFunctionPhase, false, 1}, {kFFTFunctionHarmn, true, 0},
               {kFFTFunctionDbHarmn, true, 1}, {kFFTFunctionThd, true, 1},    {kFFTFunctionIhd, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    page.Item<QRadioButton>(c.function)->setChecked(true);
    page.OnFunctionClicked(c.function);
    EXPECT_EQ(rows[0].fft.function, c.function);
    EXPECT_EQ(page.Control(kFFTReferenceEdit)->isEnabled(), c.reference);
    EXPECT_EQ(rows[0].yLinear, c.yLinear);
  }
  // Real and imaginary parts leave a logarithmic axis as it is.
  page.OnFunctionClicked(kFFTFunctionMag);
  page.OnFunctionClicked(kFFTFunctionReal);
  EXPECT_EQ(rows[0].yLinear, 0);
  EXPECT_EQ(page.CurveList()->item(0)->text().toStdString(), "RE(FFTS(HAN(I(R1))))");

  window->setCurrentIndex(0);
  page.OnWindowChange();
  EXPECT_EQ(rows[0].fft.window, 0);
  waveform->setCurrentIndex(0);
  page.OnWaveformChange();
  EXPECT_EQ(rows[0].fft.waveform, "V(IN)");
  EXPECT_TRUE(page.Modified());
}

TEST_F(FFTPlotPageTest, APlotWithoutTimeCurvesKeepsTheRowsWaveform) {
  for (int i = 0; i < 3; ++i) source.plotRecords[i].expressionText[0] = "V(IN)";
  std::vector<PerformanceRow> rows(1);
  rows[0].fft.waveform = "V(9)";
  CFFTPlotPage page(doc, rows);
  ASSERT_TRUE(page.Initialize());
  EXPECT_EQ(page.Item<QComboBox>(kFFTWaveformCombo)->count(), 0);
  EXPECT_EQ(rows[0].fft.waveform, "V(9)");
  page.OnAddCurve();
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].rowId, rows[0].rowId);
  page.OnDeleteCurve();
  EXPECT_EQ(rows.size(), 1u);
}

// The sheet's FFT page shows an FFT window's display levels and points
// mode; the integral needs no point count; OK puts the choices into the
// window's parameters.
TEST_F(FFTPlotPageTest, TheFFTPageEditsTheWindowsLevelsAndPointsMode) {
  doc.kind = kKindFFT;
  doc.fft.baseLine = "-100";
  CFFTPropSheet sheet(nullptr, doc, kPlotSheetFftPage);
  sheet.Initialize();
  CFFTPage* page = sheet.ParametersPage();
  ASSERT_EQ(sheet.Page(sheet.ActiveIndex()), page);
  EXPECT_EQ(page->ViewKind(), kKindFFT);
  EXPECT_TRUE(page->Edit(kFftFirstLevelEdit)->isVisibleTo(page));
  EXPECT_EQ(page->Edit(kFftFirstLevelEdit)->text().toStdString(), "-100");
  EXPECT_TRUE(page->PointsCombo()->isEnabled());
  page->Radio(kFftModeIntegral)->click();
  EXPECT_FALSE(page->PointsCombo()->isEnabled());
  page->Edit(kFftSecondLevelEdit)->setText("-80");
  page->Box(kFftSecondSwitchBox)->click();
  sheet.accept();
  EXPECT_EQ(doc.fft.pointsMode, kFftModeIntegral);
  EXPECT_EQ(doc.fft.phaseLimit, "-80");
  EXPECT_EQ(doc.fft.plotNegativeFrequencies, 1);
  EXPECT_EQ(doc.fft.baseLine, "-100");
  EXPECT_EQ(doc.fft.value, kFftParametersFftWindow);
}

// The sheet carries the 2D plot's scope page: OK keeps its switches, Cancel
// (also after an Apply) takes them back.
TEST_F(FFTPlotPageTest, TheSheetsScopePageEditsTheWindowsDisplaySwitches) {
  doc.kind = kKindFFT;
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    doc.displayOptions.SetDefaults();
    CFFTPropSheet sheet(nullptr, doc, 0);
    sheet.Initialize();
    ASSERT_NE(sheet.ScopePage(), nullptr);
    sheet.SetActivePage(sheet.PageCount() - 1);
    QCheckBox* branchInfo = sheet.ScopePage()->Box(16503);
    ASSERT_NE(branchInfo, nullptr);
    EXPECT_TRUE(branchInfo->isEnabled());  // offered by FFT windows
    branchInfo->setChecked(true);
    sheet.ScopePage()->OnControlClicked(16503);
    sheet.OnApplyNow();
    EXPECT_EQ(doc.displayOptions.trackerBranchInfo, 1);
    if (accept)
      sheet.accept();
    else
      sheet.reject();
    EXPECT_EQ(doc.displayOptions.trackerBranchInfo, accept ? 1 : 0);
  }
}

// The format and colour pages edit the window's curves; Apply and OK make
// the curves again from the rows, which keep what the pages changed.
TEST_F(FFTPlotPageTest, TheFormatAndColourPagesOutlastTheCurvesRebuild) {
  ASSERT_NO_FATAL_FAILURE(MakeOneCurveWindow());
  {
    CFFTPropSheet sheet(nullptr, doc, kPlotSheetFftPage);
    sheet.Initialize();
    ASSERT_NE(sheet.FormatPage(), nullptr);
    ASSERT_NE(sheet.ColorPage(), nullptr);
    ASSERT_EQ(sheet.PageCount(), 5);
    EXPECT_EQ(sheet.Page(sheet.ActiveIndex()), sheet.ParametersPage())
        << "the FFT page is the start page asked";
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
    CG2DFormatPage& format = *sheet.FormatPage();
    format.Edit(kFormatLowEdit[1])->setText("-100");
    format.OnBoundEdited(1, false);
    format.Edit(kFormatHighEdit[1])->setText("10");
    format.OnBoundEdited(1, true);
    CG2DColorPage& colour = *sheet.ColorPage();
    colour.SelectItem(colour.FirstCurveItem());
    colour.OnPaletteColour(5, false);
    sheet.OnApplyNow();
    const PlotWaveform& c = doc.plotRecords[0];
    EXPECT_EQ(c.style.lineColor, ProgramPalette()[5]);
    EXPECT_EQ(c.rangeLow[1], -100);
    EXPECT_EQ(c.rangeHigh[1], 10);
    EXPECT_EQ(doc.rows[0].autoScale[1], 0) << "a typed range is not scaled away";
    EXPECT_EQ(doc.rows[0].autoScale[0], 1);
    // The pages go on over the new curves: a second change and OK.
    colour.SelectItem(colour.FirstCurveItem());
    colour.OnWidthChosen(3);
    sheet.accept();
  }
  EXPECT_EQ(doc.plotRecords[0].style.lineWidth, 3);
  EXPECT_EQ(doc.plotRecords[0].style.lineColor, ProgramPalette()[5]);
  EXPECT_EQ(doc.rows[0].style.lineWidth, 3);
  // Cancel leaves the curves as they were.
  {
    CFFTPropSheet sheet(nullptr, doc, 0);
    sheet.Initialize();
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
    sheet.ColorPage()->SelectItem(sheet.ColorPage()->FirstCurveItem());
    sheet.ColorPage()->OnWidthChosen(7);
    sheet.reject();
  }
  EXPECT_EQ(doc.plotRecords[0].style.lineWidth, 3);
  EXPECT_EQ(doc.rows[0].style.lineWidth, 3);
}

// Cancel after an Apply makes the window's curves again from the rows and
// the FFT parameters the sheet found: a row added and applied goes again.
TEST_F(FFTPlotPageTest, CancelAfterApplyPutsBackTheCurvesTheSheetFound) {
  ASSERT_NO_FATAL_FAILURE(MakeOneCurveWindow());
  const std::string points = doc.fft.numberOfPoints;
  {
    CFFTPropSheet sheet(nullptr, doc, 0);
    sheet.Initialize();
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
    sheet.PlotPage()->OnAddCurve();
    sheet.ParametersPage()->PointsCombo()->setCurrentIndex(0);
    sheet.OnApplyNow();
    ASSERT_EQ(doc.rows.size(), 2u);
    EXPECT_EQ(doc.InUseRecords().size(), 2u);
    EXPECT_EQ(doc.fft.numberOfPoints, "1024");
    sheet.reject();
  }
  EXPECT_EQ(doc.rows.size(), 1u);
  EXPECT_EQ(doc.InUseRecords().size(), 1u);
  EXPECT_EQ(doc.fft.numberOfPoints, points);
}

// Rows the plot page adds or deletes are on the format and colour pages at
// once; what those pages give a new row (colour, grid spacing, unit
// prefix) and the axis kind a function chose outlast OK's rebuild and the
// window's saved record.
TEST_F(FFTPlotPageTest, RowsAddedOnThePlotPageAreEditedOnTheOtherPagesBeforeOK) {
  doc.kind = kKindFFT;
  doc.assumeView = true;
  const int first = doc.AddFFTRow("V(IN)", kFFTFunctionMag).rowId;
  doc.UpdateFFT(0);
  std::string prefix;
  {
    CFFTPropSheet sheet(nullptr, doc, 0);
    sheet.Initialize();
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
    CFFTPlotPage& plot = *sheet.PlotPage();
    CG2DFormatPage& format = *sheet.FormatPage();
    CG2DColorPage& colour = *sheet.ColorPage();
    plot.OnAddCurve();
    plot.OnAddCurve();
    ASSERT_EQ(plot.CurveList()->count(), 3);
    ASSERT_EQ(format.CurveList()->count(), 3);
    ASSERT_EQ(colour.CurveItemCount(), 3);
    // The first added row goes; the pages follow.
    plot.CurveList()->setCurrentRow(1);
    plot.OnDeleteCurve();
    ASSERT_EQ(format.CurveList()->count(), 2);
    ASSERT_EQ(colour.CurveItemCount(), 2);
    // The first row changes from Mag to dB: its logarithmic Y axis becomes
    // linear; the last row is edited on the other pages.
    plot.CurveList()->setCurrentRow(0);
    plot.Item<QRadioButton>(kFFTFunctionDb)->setChecked(true);
    plot.OnFunctionClicked(kFFTFunctionDb);
    EXPECT_EQ(format.CurveList()->item(0)->text().toStdString().rfind("dB(Harm(", 0), 0u);
    format.CurveList()->setCurrentRow(1);
    format.OnCurveSelected();
    format.Edit(kFormatFirstGrid[1])->setText("5");
    format.OnGridEdited(1, false);
    QComboBox* prefixes = format.Combo(kFormatPrefixCombo[1]);
    ASSERT_GT(prefixes->count(), 2);
    prefixes->setCurrentIndex(2);
    prefix = prefixes->currentText().toStdString();
    format.OnUnitChosen(1, false);
    colour.SelectItem(colour.FirstCurveItem() + 1);
    colour.OnPaletteColour(4, false);
    sheet.accept();
  }
  ASSERT_EQ(doc.rows.size(), 2u);
  EXPECT_EQ(doc.rows[0].rowId, first);
  EXPECT_EQ(doc.rows[0].fft.function, kFFTFunctionDb);
  EXPECT_EQ(doc.rows[0].yLinear, 1);
  ASSERT_EQ(doc.recordCount, 2);
  EXPECT_EQ(doc.plotRecords[0].axisLinear[1], 1);
  const PerformanceRow& edited = doc.rows[1];
  EXPECT_EQ(edited.style.lineColor, ProgramPalette()[4]);
  EXPECT_EQ(edited.gridSteps[1], 5);
  EXPECT_EQ(edited.unitPrefix[1], prefix);
  EXPECT_EQ(doc.plotRecords[1].style.lineColor, ProgramPalette()[4]);
  EXPECT_EQ(doc.plotRecords[1].unitText[1], prefix);
  EXPECT_NE(doc.rows[0].style.lineColor, ProgramPalette()[4]) << "the other row keeps its colour";
  // The circuit file's record keeps them.
  FFTWindow saved;
  FFTRecordFromDocument(saved, doc);
  CFFTDoc again;
  FFTDocumentFromRecord(again, saved);
  ASSERT_EQ(again.rows.size(), 2u);
  EXPECT_EQ(again.rows[1].gridSteps[1], 5);
  EXPECT_EQ(again.rows[1].unitPrefix[1], prefix);
  EXPECT_EQ(again.rows[1].autoScale[1], 0);
}

// What a user sees of a new FFT window: the spectrum of a 1 kHz sine with
// a 3 kHz overtone as its dB curve, and the message of a row whose
// waveform the plot does not have. A missing curve, label or message
// exceeds the tolerance.
class SineRun : public CG2DDoc {
 public:
  SineRun() : CG2DDoc(kAnalysisTransient, 0) {
    EXPECT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, 1), 0);
    recordCount = recordCapacity = recordTotal;
    plotRecords[0].expressionText[0] = "T";
    plotRecords[0].expressionText[1] = "V(IN)";
    plotRecords[0].xColumn = 0;
    plotRecords[0].yColumn = 1;
    for (int k = 0; k < 401; ++k) {
      const double t = k * 1e-3 / 400, w = 2 * M_PI * 1e3;
      time_.push_back(t);
      value_.push_back(std::sin(w * t) + 0.1 * std::sin(3 * w * t));
    }
    plotRecords[0].firstPoint = {0};
    plotRecords[0].lastPoint = {400};
    plotRecords[0].currentPoint = 400;
    BranchRecord r;
    r.runRange[1] = 1e-3;
    branches.push_back(r);
    runFinished = 1;
  }
  const double* GetPointValue(CThread*, int column, int index) override {
    const std::vector<double>& v = column == 0 ? time_ : value_;
    return index >= 0 && static_cast<std::size_t>(index) < v.size() ? &v[static_cast<std::size_t>(index)]
                                                                    : &zero_;
  }

 private:
  std::vector<double> time_, value_;
  double zero_ = 0;
};

class GoldenImagesFFTWindow : public QtAppTest {};

TEST_F(GoldenImagesFFTWindow, ASinesSpectrumAndAMissingWaveform) {
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  GoldenStyleScope style;
  SineRun run;
  CFFTDoc doc;
  doc.kind = kKindFFT;
  doc.assumeView = true;
  doc.BindToSource(run);
  doc.fft.lowerLimit = "0";
  doc.fft.upperLimit = "1m";
  doc.fft.numberOfPoints = "64";
  doc.plotStyle.backgroundColour = 0xFFFFFF;
  doc.AddFFTRow("V(IN)").style.lineColor = 0x0000FF;
  doc.AddFFTRow("V(9)");
  auto view = std::make_unique<CFFTView>(&doc);
  view->resize(480, 320);
  ASSERT_EQ(doc.UpdateFFT(1), 0);
  view->RefreshFromDocument();
  // The message is the plot's own message object, drawn by the plot.
  ASSERT_NE(doc.MessageObject(), nullptr);
  EXPECT_NE(std::string(doc.MessageObject()->text).find("Can't find waveform V(9)."), std::string::npos);
  EXPECT_TRUE(MatchesGolden(view->grab().toImage(), "fft_window.png"));
}

}  // namespace
}  // namespace orvx
