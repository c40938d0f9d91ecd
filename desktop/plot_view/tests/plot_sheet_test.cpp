// The 2D plot property sheet offscreen: its page set, the plot page's
// plot-number rule and refresh interval, the format page's refusals, the
// colour page's all-curves item and marker rule, the scope page's
// exclusive pairs and end-of-run tool, and Cancel after Apply.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/tests/limits_curves_fixture.h"
// clang-format on

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <memory>

#include "catalog/analysis_kinds.h"
#include "core/lists/doc_list.h"
#include "core/mem/mem.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class PlotSheetTest : public QtAppTest {
 protected:
  // Three curves of a transient run against T, plot 1 of page 0, 0..1.
  void MakeCurves(int analysisKind = kAnalysisTransient) { testing::FillThreeCurves(doc, analysisKind); }
  // Visits the pages from last to first, so each has been active once and page 0 is in front at
  // the end. Tests can then work with the controls of pages they do not turn to themselves.
  static void ShowAllPages(CG2DPropSheet& sheet) {
    sheet.Initialize();
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
  }
  CAnalysisLimitsDoc doc;
  // The start page, handed to the sheet by pointer. Like the document it belongs to the fixture,
  // so both outlive the sheets, which are locals of the tests.
  int page = 0;
};

TEST_F(PlotSheetTest, APlotWithoutCurvesGetsNoCurvePages) {
  // No curves and no circuit to build them from: no curve pages, only the
  // FFT page, the numeric-output pages and the tool bar.
  CG2DPropSheet empty(nullptr, &doc, kKindPlot2D, kPlotSheetModeView, &page);
  EXPECT_EQ(empty.PageCount(), 4);
  EXPECT_NE(empty.FFTPage(), nullptr);
  EXPECT_EQ(empty.PlotPage(), nullptr);
  EXPECT_NE(empty.NumericOutputPage(), nullptr);
  EXPECT_NE(empty.ToolBarPage(), nullptr);
  // From here on the document has curves, so the refusals below come from the kind of view or the
  // running analysis and not from an empty plot.
  MakeCurves();
  // A thumbnail, a dialog's plot view or a run going on opens nothing.
  bool changed = false;
  EXPECT_EQ(OpenPlotPropertySheet(nullptr, &doc, kKindThumbnail, false, [&] { changed = true; }), 0);
  EXPECT_EQ(OpenPlotPropertySheet(nullptr, &doc, kKindDialogPlotView, false, [&] { changed = true; }), 0);
  EXPECT_EQ(OpenPlotPropertySheet(nullptr, &doc, kKindPlot2D, true, [&] { changed = true; }), 0);
  EXPECT_FALSE(changed);
  // Mode 2 starts on the first page and curve.
  doc.selectedCurve = 2;
  // Page 3 and curve 2 are set on purpose, so the zeros checked below can come from the mode alone
  // and not from values that were zero already.
  page = 3;
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  sheet.Initialize();
  EXPECT_EQ(sheet.PageCount(), 9);
  EXPECT_NE(sheet.ToolBarPage(), nullptr);
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  EXPECT_EQ(sheet.PlotPage()->CurveList()->currentRow(), 0);
  EXPECT_EQ(sheet.Result(), kSheetBuilt);
}

TEST_F(PlotSheetTest, TheSheetTakesTheRoomOfItsPages) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeView, &page);
  sheet.show();
  // Layout requests are handled in the event loop, so the sizes are read after one pass of it.
  QCoreApplication::processEvents();
  EXPECT_GE(sheet.width(), 700);
  EXPECT_GE(sheet.height(), 540);
  EXPECT_GE(sheet.PlotPage()->CurveList()->width(), 200);
  sheet.reject();
}

TEST_F(PlotSheetTest, CopiesThatCannotBeMadeAreReportedAndCloseTheSheet) {
  MakeCurves();
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  // The allocation is tried twice. A single failure would be made good by the retry and the sheet
  // would open as usual.
  FailNextHeapCalls(2);  // the request and its retry
  sheet.Initialize();
  // Drops any failures still waiting, so the checks and the clean-up below get memory again.
  FailNextHeapCalls(0);
  EXPECT_TRUE(sheet.Copies().work.empty());
  // The report may reach the host as a dialog or in the error window; either one counts.
  EXPECT_FALSE(host.dialogs.empty() && host.errorWindow.empty()) << "15002 is reported";
  // The sheet's result is read after a pass of the event loop, which lets a queued close take
  // effect.
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet.result(), 2);
  EXPECT_EQ(doc.plotRecords[0].rangeHigh[1], 1) << "the document is as it was";
}

TEST_F(PlotSheetTest, PlotNumbersSnapBackAndTheIntervalIsKeptInRange) {
  MakeCurves();
  // Curve 2 gets plot 3 to itself, so giving it a log Y axis does not touch the two linear curves
  // left in plot 1.
  doc.plotRecords[2].plotNumber = 3;
  doc.plotRecords[2].axisLinear[1] = 0;  // plot 3 is a log plot
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DPlotPage& plot = *sheet.PlotPage();
  EXPECT_EQ(sheet.HintFor(plot.PlotTypeCombo()), 19554);
  // A transient plot offers the rectangular plot type only.
  EXPECT_EQ(plot.PlotTypeCombo()->count(), 1);
  EXPECT_FALSE(plot.PlotTypeCombo()->isEnabled());
  plot.CurveList()->setCurrentRow(0);
  // The entries count from plot 1, so index 2 is plot 3. That plot is logarithmic and curve 0 is
  // linear, so the handler refuses the move and puts the combo back on 1.
  plot.PlotNumberCombo()->setCurrentIndex(2);  // plot 3
  plot.OnPlotGroupChanged();
  EXPECT_EQ(plot.PlotNumberCombo()->currentText(), "1");
  plot.PlotNumberCombo()->setCurrentIndex(4);  // plot 5, empty
  plot.OnPlotGroupChanged();
  EXPECT_EQ(sheet.Copies().work[0].plotNumber, 5);
  // An unticked item hides its curve once it is the selected one.
  plot.CurveList()->item(1)->setCheckState(Qt::Unchecked);
  plot.CurveList()->setCurrentRow(1);
  EXPECT_EQ(sheet.Copies().work[1].hidden, 1);
  // Zero is below the range, and the document gets 1 on OK. The 20000 at the end of the test is
  // cut to the upper limit in the same way.
  plot.IntervalSpin()->setValue(0);
  sheet.accept();
  EXPECT_EQ(doc.refreshInterval, 1);
  EXPECT_EQ(doc.plotRecords[0].plotNumber, 5);
  EXPECT_EQ(doc.plotRecords[1].hidden, 1);
  // OK writes to two places, the plot records and the limits rows behind the curves. A row keeps
  // the plot number as text, and a hidden curve appears there as enable 2.
  EXPECT_EQ(std::string(doc.rows[0].plotNumber), "5");
  EXPECT_EQ(doc.rows[1].enable, 2);
  EXPECT_TRUE(sheet.RowsWritten());
  plot.IntervalSpin()->setValue(20000);
  EXPECT_EQ(plot.IntervalSpin()->value(), kRefreshIntervalMax);
}

TEST_F(PlotSheetTest, ACPlotsOfferPolarAndSmithCharts) {
  MakeCurves(kAnalysisAC);
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  QComboBox* type = sheet.PlotPage()->PlotTypeCombo();
  ASSERT_EQ(type->count(), 3);
  EXPECT_EQ(type->itemText(2), "Smith Chart");
  // Index 1 is the polar chart. The type belongs to the plot, so the handler sets it on all three
  // curves and not just on the selected one.
  type->setCurrentIndex(1);
  sheet.PlotPage()->OnPlotTypeChanged();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sheet.Copies().work[static_cast<std::size_t>(i)].plotKind, kPlotPolar);
  sheet.accept();
  EXPECT_EQ(doc.rows[2].chartType, kPlotPolar);
}

TEST_F(PlotSheetTest, TheFormatPageRefusesEmptyRangesAndBadDivisions) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DFormatPage& format = *sheet.FormatPage();
  int beeps = 0;
  format.beep = [&] { ++beeps; };
  // The Y range is 0 to 1, so a low bound of 1 would leave it empty; the handler beeps and puts
  // the old 0 back. Its first argument is the axis, 0 for X and 1 for Y, and its second is true
  // for the high bound.
  format.Edit(kFormatLowEdit[1])->setText("1");  // equal to the high bound
  format.OnBoundEdited(1, false);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(format.Edit(kFormatLowEdit[1])->text(), "0");
  // A Y bound is the curve's own unless the plot has one Y scale.
  format.Edit(kFormatHighEdit[1])->setText("4");
  format.OnBoundEdited(1, true);
  EXPECT_EQ(sheet.Copies().work[0].rangeHigh[1], 4);
  EXPECT_EQ(sheet.Copies().work[1].rangeHigh[1], 1);
  // Box 0 gives the plot one Y scale. Before it is ticked, the edit to 4 reaches curve 0 and
  // leaves curve 1 at 1; afterwards the edit to 6 reaches curve 1 as well.
  format.Box(kFormatOptionBoxes[0])->setChecked(true);
  format.OnOptionClicked(0);
  format.Edit(kFormatHighEdit[1])->setText("6");
  format.OnBoundEdited(1, true);
  EXPECT_EQ(sheet.Copies().work[1].rangeHigh[1], 6);
  // Divisions: 2 to 100 only.
  format.Edit(kFormatDivisions[0])->setText("1");
  format.OnDivisionsEdited(0);
  EXPECT_EQ(format.Options().xDivisions, 2);
  EXPECT_EQ(format.Edit(kFormatDivisions[0])->text(), "2");
  format.Edit(kFormatDivisions[0])->setText("40");
  format.OnDivisionsEdited(0);
  EXPECT_EQ(format.Options().xDivisions, 40);
  // The log box with bounds 0 and 0 forces a decade's bounds.
  format.Edit(kFormatLowEdit[0])->setText("0");
  // Zero has no logarithm, so ticking the box has to raise the low bound; it becomes 1e-6.
  format.Box(kFormatLogBox[0])->setChecked(true);
  format.OnLogClicked(0);
  EXPECT_EQ(sheet.Copies().work[0].rangeLow[0], 1e-6);
  // Automatic scaling of X from the curves' data, for the whole plot.
  for (int i = 0; i < 3; ++i) doc.plotRecords[i].extents.minX = 0, doc.plotRecords[i].extents.maxX = 4.3;
  // Returns to a linear axis, so the scaling works on the data from 0 to 4.3 without the log rule.
  // The new high bound may lie above the data, hence the >= in the check.
  format.Box(kFormatLogBox[0])->setChecked(false);
  format.OnLogClicked(0);
  format.OnAutoScale(0);
  EXPECT_GE(sheet.Copies().work[2].rangeHigh[0], 4.3);
  EXPECT_EQ(doc.plotRecords[2].rangeHigh[0], 1) << "the document waits for OK";
  // A bad Smith text beeps.
  format.Edit(kFormatSmithEdit)->setText("-2");
  // This is the second beep after the one for the refused low bound, so the division count of 1 in
  // between was turned down without a sound.
  format.OnSmithEdited();
  EXPECT_EQ(beeps, 2);
  sheet.accept();
  EXPECT_EQ(doc.axisOptions.xDivisions, 40);
  EXPECT_EQ(doc.plotRecords[1].rangeHigh[1], 6);
  EXPECT_GE(doc.plotRecords[0].rangeHigh[0], 4.3);
}

TEST_F(PlotSheetTest, ASmithScaleIsThePlotsAndAcceptedOnlyAboveZero) {
  MakeCurves(kAnalysisAC);
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DFormatPage& format = *sheet.FormatPage();
  EXPECT_TRUE(format.Edit(kFormatSmithEdit)->isEnabled());
  // The m stands for milli, so 50m is 0.05. The plot records keep the text as typed and its value,
  // and the limits row gets the text.
  format.Edit(kFormatSmithEdit)->setText("50m");
  format.OnSmithEdited();
  EXPECT_EQ(sheet.Copies().work[2].smithText, "50m");
  sheet.accept();
  EXPECT_DOUBLE_EQ(doc.plotRecords[1].smithValue, 0.05);
  EXPECT_EQ(doc.rows[1].smithScaleFactor, "50m");
}

TEST_F(PlotSheetTest, AnXNumberFormatIsThePlotsAYFormatTheCurves) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DFormatPage& format = *sheet.FormatPage();
  // The comma expression changes the spec and then returns true, which counts as OK. The later
  // callback changes its spec too but returns false, so that change must not reach the curve.
  format.editFormat = [](FormatSpec& spec) { return SetFormatSpec(&spec, "6F"), true; };
  // The arguments are the number of the format and the axis, the same indices as in numberFormats.
  // The X format set here reaches curve 2 as well, while the Y format stays with curve 0, the
  // selected one.
  format.OnFormatButton(0, 0);
  format.OnFormatButton(1, 1);
  const auto text = [&](int curve, int which, int axis) {
    return std::string(sheet.Copies().work[static_cast<std::size_t>(curve)].numberFormats[which][axis].text);
  };
  EXPECT_EQ(text(2, 0, 0), "6F");
  EXPECT_EQ(text(0, 1, 1), "6F");
  EXPECT_NE(text(2, 1, 1), "6F");
  EXPECT_EQ(format.findChild<QLabel*>(QString::number(kFormatLabels[0][0]))->text().toStdString(),
            sheet.Copies().work[0].numberFormats[0][0].GetLabel());
  // A dialog cancelled changes nothing.
  format.editFormat = [](FormatSpec& spec) { return SetFormatSpec(&spec, "2E"), false; };
  format.OnFormatButton(0, 1);
  EXPECT_NE(text(0, 0, 1), "2E");
  sheet.accept();
  EXPECT_EQ(std::string(doc.plotRecords[1].numberFormats[0][0].text), "6F");
  EXPECT_EQ(std::string(doc.rows[0].formats.second[1].text), "6F");
}

TEST_F(PlotSheetTest, TheAllCurvesItemSetsEveryCurveAndArrowsHaveNoMarkers) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DColorPage& colour = *sheet.ColorPage();
  // The list holds the fixed items, then the all-curves item, then one item for each of the three
  // curves. Curve k is therefore found at FirstCurveItem() + k.
  ASSERT_EQ(colour.ItemCount(), colour.FixedCount() + 1 + 3);
  colour.SelectItem(colour.AllCurvesItem());
  colour.OnWidthChosen(4);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(colour.Item(colour.FirstCurveItem() + k).width, 4);
  // The graph background has no width.
  colour.SelectItem(CG2DColorPage::kGraphBackground);
  EXPECT_FALSE(colour.Combo(kColorWidthCombo)->isEnabled());
  // Called although the combo is disabled, to show that the handler itself leaves the width at 1.
  colour.OnWidthChosen(7);
  EXPECT_EQ(colour.Item(CG2DColorPage::kGraphBackground).width, 1);
  // A curve drawn as arrows takes no markers.
  colour.SelectItem(colour.FirstCurveItem() + 1);
  EXPECT_TRUE(colour.Combo(kColorMarkerCombo)->isEnabled());
  colour.OnStyleChosen(3);
  EXPECT_FALSE(colour.Combo(kColorMarkerCombo)->isEnabled());
  colour.OnPaletteColour(5, false);
  // The curve chosen on the scales page is the colour page's when it shows again.
  sheet.show();
  // Page 1 is the scales page and page 2 the colour page. The colour page takes over the chosen
  // curve as it is shown, so the order is leave, choose, return.
  sheet.SetActivePage(1);
  sheet.FormatPage()->CurveList()->setCurrentRow(2);
  sheet.SetActivePage(2);
  EXPECT_EQ(colour.ItemList()->currentRow(), colour.FirstCurveItem() + 2);
  sheet.accept();
  EXPECT_EQ(doc.plotRecords[2].style.lineWidth, 4);
  EXPECT_EQ(doc.plotRecords[1].style.curveKind, 3);
  EXPECT_EQ(doc.plotRecords[1].style.lineColor, ProgramPalette()[5]);
  EXPECT_EQ(doc.rows[1].style.lineColor, ProgramPalette()[5]) << "the row keeps the colour for the next run";
}

TEST_F(PlotSheetTest, TheAnalysisTextItemEditsThePlotsFont) {
  MakeCurves();
  doc.documentFont.height = 12;
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DColorPage& colour = *sheet.ColorPage();
  colour.editFont = [](FontDesc& font) { return font.height = 20, true; };
  colour.SelectItem(CG2DColorPage::kAnalysisText);
  EXPECT_TRUE(colour.findChild<QPushButton*>(QString::number(kColorFontButton))->isEnabled());
  EXPECT_FALSE(colour.Combo(kColorWidthCombo)->isEnabled());
  colour.OnFontButton();
  colour.OnPaletteColour(4, false);
  // Apply stores the new font in the document at once. The Cancel after it must therefore undo a
  // change already made, from height 20 back to 12, and not just drop the sheet's copy.
  sheet.OnApplyNow();
  EXPECT_EQ(doc.documentFont.height, 20);
  EXPECT_EQ(doc.documentFont.colour, ProgramPalette()[4]);
  sheet.reject();
  EXPECT_EQ(doc.documentFont.height, 12);
  EXPECT_EQ(doc.documentFont.colour, 0u);
}

// The window's own items: a font typed into the page's font controls and
// a colour go to the document on Apply, back on Cancel; a stability plot
// lists its margin items (their pens and the margin text's font), other
// plots do not.
TEST_F(PlotSheetTest, TheWindowItemsEditTheDocumentsColoursAndFonts) {
  MakeCurves();
  doc.windowColours.trackerFont.height = 12;
  // Copied after the font height is set, so it is the state the sheet opens with. Comparing the
  // whole structure at the end also catches a field that Cancel leaves changed.
  const PlotWindowColours opened = doc.windowColours;
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DColorPage& colour = *sheet.ColorPage();
  // ItemOf turns an item's constant into its place in the list, or -1 when this plot does not list
  // it. The window's items come after the common ones.
  EXPECT_GE(colour.ItemOf(CG2DColorPage::kDataPointLabels), CG2DColorPage::kCommonItems);
  EXPECT_EQ(colour.ItemOf(CG2DColorPage::kMarginLine), -1) << "a transient plot has no margins";
  colour.SelectItem(CG2DColorPage::kTracker);
  // The hint line names the chosen item; the palettes' labels say which
  // of its colours they set.
  for (int i = 0; i < sheet.PageCount(); ++i)
    if (sheet.Page(i) == &colour) sheet.SetActivePage(i);
  EXPECT_EQ(sheet.HintFor(colour.ItemList()), 19188);
  EXPECT_EQ(colour.findChild<QLabel*>("20200")->text(), "Text Color");
  EXPECT_EQ(colour.findChild<QLabel*>("20209")->text(), "Background Color");
  QComboBox* size = colour.Combo(kFontSizeCombo);
  ASSERT_TRUE(size->isEnabled());
  EXPECT_FALSE(colour.Combo(kColorWidthCombo)->isEnabled());
  // The size is typed in points while the document holds a font height, so the check converts it
  // back with FontHeightToPoints.
  size->setEditText("20");
  colour.OnSizeEntered();
  // True sets the background colour and false the text colour. An item with a single colour, such
  // as the select box, takes it through false.
  colour.OnPaletteColour(6, true);
  colour.OnPaletteColour(9, false);
  // A colour-only item has no font.
  colour.SelectItem(CG2DColorPage::kSelectBox);
  EXPECT_FALSE(colour.Combo(kFontSizeCombo)->isEnabled());
  EXPECT_EQ(sheet.HintFor(colour.ItemList()), 19122);
  EXPECT_EQ(colour.findChild<QLabel*>("20200")->text(), "Select Box");
  EXPECT_EQ(colour.findChild<QLabel*>("20209")->text(), "");
  colour.OnPaletteColour(4, false);
  sheet.OnApplyNow();
  EXPECT_EQ(FontHeightToPoints(doc.windowColours.trackerFont.height), 20);
  EXPECT_EQ(doc.windowColours.trackerBackground, ProgramPalette()[6]);
  EXPECT_EQ(doc.windowColours.trackerFont.colour, ProgramPalette()[9]);
  EXPECT_EQ(doc.windowColours.selectBoxColour, ProgramPalette()[4]);
  sheet.reject();
  EXPECT_EQ(doc.windowColours, opened);
}

// The page's format buttons edit the point tags' X and Y formats together
// and the formula texts' format; the labels show them, Cancel puts them
// back.
TEST_F(PlotSheetTest, TheColourPagesFormatButtonsEditThePlotsNumberFormats) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DColorPage& colour = *sheet.ColorPage();
  // The callback gets the X spec at index 0 and the Y spec at index 1. They end up in
  // numberFormats[0] and [1] of the plot style, and the formula format in [2].
  colour.editTagFormats = [](FormatSpec* tags) {
    SetFormatSpec(&tags[0], "5E");
    SetFormatSpec(&tags[1], "2F");
    return true;
  };
  colour.editFormulaFormat = [](FormatSpec& formula) { return SetFormatSpec(&formula, "7"), true; };
  colour.OnFormatButton(false);
  colour.OnFormatButton(true);
  EXPECT_EQ(colour.findChild<QLineEdit*>("15691")->text().toStdString(), colour.Format(0).GetLabel());
  EXPECT_EQ(colour.findChild<QLineEdit*>("15694")->text().toStdString(), colour.Format(2).GetLabel());
  sheet.OnApplyNow();
  EXPECT_STREQ(doc.plotStyle.numberFormats[0].text, "5E");
  EXPECT_STREQ(doc.plotStyle.numberFormats[1].text, "2F");
  EXPECT_STREQ(doc.plotStyle.numberFormats[2].text, "7");
  sheet.reject();
  EXPECT_STREQ(doc.plotStyle.numberFormats[2].text, "3");
}

TEST_F(PlotSheetTest, ADigitalCurveKeepsItsPlotStyle) {
  MakeCurves();
  // The flag is set before the sheet is made and works per curve: curve 0 keeps its style combo,
  // and the digital curve can still choose a marker.
  doc.plotRecords[1].digital = 1;
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DColorPage& colour = *sheet.ColorPage();
  colour.SelectItem(colour.FirstCurveItem());
  EXPECT_TRUE(colour.Combo(kColorStyleCombo)->isEnabled());
  EXPECT_TRUE(colour.CheckBox()->isEnabled());
  colour.SelectItem(colour.FirstCurveItem() + 1);
  EXPECT_FALSE(colour.Combo(kColorStyleCombo)->isEnabled());
  EXPECT_TRUE(colour.Combo(kColorMarkerCombo)->isEnabled());
}

TEST_F(PlotSheetTest, AStabilityPlotsMarginItemsSetItsMarginStyle) {
  MakeCurves(kAnalysisStability);
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DColorPage& colour = *sheet.ColorPage();
  const int line = colour.ItemOf(CG2DColorPage::kMarginLine);
  ASSERT_GE(line, 0);
  // The margin items stand together, with the text last of three, and push the all-curves item and
  // the curves further down. Fixed list positions would therefore be wrong in a stability plot.
  EXPECT_EQ(colour.ItemOf(CG2DColorPage::kMarginText), line + 2);
  EXPECT_EQ(colour.AllCurvesItem(), line + 3);
  colour.SelectItem(line);
  EXPECT_TRUE(colour.Combo(kColorWidthCombo)->isEnabled());
  colour.OnWidthChosen(5);
  colour.OnPaletteColour(12, false);
  colour.SelectItem(colour.ItemOf(CG2DColorPage::kMarginText));
  colour.OnPaletteColour(2, true);
  sheet.OnApplyNow();
  EXPECT_EQ(doc.marginStyle.referencePen.width, 5);
  EXPECT_EQ(doc.marginStyle.referencePen.colour, ProgramPalette()[12]);
  EXPECT_EQ(doc.marginStyle.textBackground, ProgramPalette()[2]);
  sheet.reject();
  // The test leaves the document's margin style at its built-in values before opening, so a newly
  // made StabilityMarginStyle tells what Cancel has to bring back.
  EXPECT_EQ(doc.marginStyle.referencePen.width, StabilityMarginStyle{}.referencePen.width);
}

TEST_F(PlotSheetTest, TheScopePageKeepsItsPairsExclusive) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  CG2DScopePage& scope = *sheet.ScopePage();
  // Outside a stability run the margin switches are off limits.
  for (int id = kScopeStabilityFirst; id <= kScopeStabilityLast; ++id)
    EXPECT_FALSE(scope.Box(id)->isEnabled());
  // Each pair is listed in both directions, because either box must switch the other off. The
  // partner is ticked first so that there is something to clear.
  const struct {
    int on, partner;
  } pairs[] = {{18401, 18407}, {18407, 18401}, {18405, 18408}, {18408, 18405}};
  for (const auto& p : pairs) {
    scope.Box(p.partner)->setChecked(true);
    scope.OnControlClicked(p.partner);
    scope.Box(p.on)->setChecked(true);
    scope.OnControlClicked(p.on);
    EXPECT_FALSE(scope.Box(p.partner)->isChecked()) << p.on;
  }
  scope.findChild<QRadioButton*>(QString::number(kScopeNoTool))->setChecked(true);
  scope.OnControlClicked(kScopeNoTool);
  sheet.accept();
  EXPECT_EQ(doc.displayOptions.startTool, -1);
  EXPECT_EQ(doc.displayOptions.log25, 1);
  EXPECT_EQ(doc.displayOptions.minorLog, 0);
}

TEST_F(PlotSheetTest, TheScopePagesDefaultsComeFromAndGoToThe2DPlotDefaults) {
  PlotDisplayOptions defaults;
  defaults.dataPoints = 1;
  SetStabilitySwitches(defaults, 1);
  // The callbacks refer to `defaults`, a local of this test, and stay registered after the sheets
  // are gone. The empty set installed at the end must come before the local dies, or a later page
  // would use a dead reference.
  SetPlotSheetDefaults({[&] { return defaults; }, [&](const PlotDisplayOptions& b) { defaults = b; }, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  MakeCurves();
  {
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
    ShowAllPages(sheet);
    CG2DScopePage& scope = *sheet.ScopePage();
    // Outside a stability plot the defaults come without the margin switches.
    scope.OnResetToDefaults();
    EXPECT_TRUE(scope.Box(18400)->isChecked());
    // The defaults have the stability switches on, yet a transient plot leaves them off. Saving
    // then writes that state back, which is why marginLine is 0 in the defaults afterwards.
    EXPECT_FALSE(scope.Box(kScopeStabilityFirst)->isChecked());
    scope.Box(18402)->setChecked(true);
    scope.OnControlClicked(18402);
    // Saving goes to the defaults straight away, so the Cancel that follows does not take it back.
    scope.OnSaveAsDefaults();
    EXPECT_EQ(defaults.tokens, 1);
    EXPECT_EQ(defaults.marginLine, 0);
    sheet.reject();
    EXPECT_EQ(doc.displayOptions.dataPoints, 0) << "Cancel keeps the document's own";
  }
  // Without a document the page edits the defaults; its reset is the
  // built-in block with the stability switches on.
  CPropertySheet2 preferences("Preferences", nullptr, nullptr, nullptr);
  auto* page2 = new CG2DScopePage(nullptr, nullptr);
  preferences.AddPage(page2);
  preferences.Initialize();
  EXPECT_TRUE(page2->DefaultsMode());
  // Box 18402 shows the tokens switch. It is ticked because the sheet above saved it, and with no
  // document the page reads the defaults.
  EXPECT_TRUE(page2->Box(18402)->isChecked());
  page2->OnResetToDefaults();
  EXPECT_FALSE(page2->Box(18402)->isChecked());
  EXPECT_TRUE(page2->Box(kScopeStabilityFirst)->isChecked());
  preferences.accept();
  EXPECT_EQ(defaults.tokens, 0);
  EXPECT_EQ(defaults.marginArrow, 1);
  SetPlotSheetDefaults({});
}

TEST_F(PlotSheetTest, TheColourPageWithoutADocumentEditsTheTenDefaultCurveStyles) {
  PlotStyle style;
  style.frameColour = 0x808080;
  std::vector<CurveStyle> curves(kDefaultCurveStyles);
  // Colours of 0x10 times the index tell the curves apart: the item of the fourth curve, index 3,
  // must show 0x30.
  for (int k = 0; k < kDefaultCurveStyles; ++k) curves[static_cast<std::size_t>(k)].lineColor = 0x10 * k;
  SetPlotSheetDefaults({nullptr, nullptr, [&] { return style; }, [&](const PlotStyle& s) { style = s; },
                        [&] { return curves; }, [&](const std::vector<CurveStyle>& c) { curves = c; },
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  CPropertySheet2 preferences("Preferences", nullptr, nullptr, nullptr);
  auto* colour = new CG2DColorPage(nullptr);
  preferences.AddPage(colour);
  preferences.Initialize();
  ASSERT_TRUE(colour->DefaultsMode());
  ASSERT_EQ(colour->ItemCount(), colour->FixedCount() + 1 + kDefaultCurveStyles);
  EXPECT_EQ(colour->ItemList()->item(colour->FirstCurveItem())->text(), "Curve 1");
  EXPECT_EQ(colour->ItemList()->item(colour->ItemCount() - 1)->text(), "Curve 10");
  EXPECT_EQ(colour->Item(colour->FirstCurveItem() + 3).colour, 0x30);
  // Index 9 is the last style, shown as "Curve 10". Checking curves[8] as well shows that its
  // neighbour keeps width 1.
  colour->SelectItem(colour->FirstCurveItem() + 9);
  colour->OnWidthChosen(3);
  // The grid item's colour is kept in the style's frameColour, which is where the check after OK
  // looks for it.
  colour->SelectItem(CG2DColorPage::kGrid);
  colour->OnPaletteColour(1, false);
  preferences.accept();
  EXPECT_EQ(curves[9].lineWidth, 3);
  EXPECT_EQ(curves[8].lineWidth, 1);
  EXPECT_EQ(style.frameColour, ProgramPalette()[1]);
  SetPlotSheetDefaults({});
}

// In the preferences Defaults gives the program's own colours (not the
// user's), and only OK stores them.
TEST_F(PlotSheetTest, TheDefaultsPagesDefaultsButtonGivesTheBuiltInColoursUntilCancelled) {
  PlotStyle style, builtIn;
  style.backgroundColour = 0x123456;
  builtIn.backgroundColour = 0xFFFFFF;
  std::vector<CurveStyle> curves(kDefaultCurveStyles), builtInCurves(kDefaultCurveStyles);
  for (int k = 0; k < kDefaultCurveStyles; ++k)
    builtInCurves[static_cast<std::size_t>(k)].lineColor = 0x100 + k;
  PlotSheetDefaults defaults;
  defaults.plotStyle = [&] { return style; };
  defaults.storePlotStyle = [&](const PlotStyle& s) { style = s; };
  defaults.curveStyles = [&] { return curves; };
  defaults.storeCurveStyles = [&](const std::vector<CurveStyle>& c) { curves = c; };
  defaults.builtInPlotStyle = [&] { return builtIn; };
  defaults.builtInCurveStyles = [&] { return builtInCurves; };
  SetPlotSheetDefaults(defaults);
  // The cancelled turn comes first. It must leave the user's style and curves as they were, so the
  // accepted turn starts from the same values.
  for (const bool accept : {false, true}) {
    CPropertySheet2 preferences("Preferences", nullptr, nullptr, nullptr);
    auto* colour = new CG2DColorPage(nullptr);
    preferences.AddPage(colour);
    preferences.Initialize();
    EXPECT_TRUE(colour->findChild<QPushButton*>("1349")->isHidden());
    // click() emits clicked, so the button's connection is tested along with the reset. The tenth
    // built-in curve has the colour 0x100 + 9 = 0x109.
    colour->findChild<QPushButton*>("1348")->click();
    EXPECT_EQ(colour->Item(CG2DColorPage::kGraphBackground).colour, 0xFFFFFF);
    EXPECT_EQ(colour->Item(colour->FirstCurveItem() + 9).colour, 0x109);
    if (accept)
      preferences.accept();
    else
      preferences.reject();
    EXPECT_EQ(style.backgroundColour, accept ? 0xFFFFFFu : 0x123456u);
    EXPECT_EQ(curves[9].lineColor, accept ? 0x109u : 0u);
  }
  SetPlotSheetDefaults({});
}

TEST_F(PlotSheetTest, CancelAfterApplyRestoresTheDocumentAsItWasOpened) {
  MakeCurves(kAnalysisStability);
  const PlotDisplayOptions options = doc.displayOptions;
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  ShowAllPages(sheet);
  EXPECT_TRUE(sheet.ScopePage()->Box(kScopeStabilityFirst)->isEnabled());
  // One change is made on each of three pages, so Cancel is checked for the display options, a
  // curve's style and the axis ranges together.
  sheet.ScopePage()->Box(18400)->setChecked(true);
  sheet.ScopePage()->OnControlClicked(18400);
  sheet.ColorPage()->SelectItem(sheet.ColorPage()->FirstCurveItem());
  sheet.ColorPage()->OnWidthChosen(9);
  CG2DFormatPage& format = *sheet.FormatPage();
  // An X bound belongs to the whole plot, so this edit shows up in curve 2 as well.
  format.Edit(kFormatHighEdit[0])->setText("5");
  format.OnBoundEdited(0, true);
  sheet.OnApplyNow();
  EXPECT_EQ(sheet.Result(), kSheetApplied);
  EXPECT_EQ(doc.displayOptions.dataPoints, 1);
  EXPECT_EQ(doc.plotRecords[0].style.lineWidth, 9);
  EXPECT_EQ(doc.plotRecords[2].rangeHigh[0], 5);
  // Cancel goes back to the state at opening, not to the one Apply stored: the width returns from
  // 9 to 1 and the high bound from 5 to 1. The rows no longer count as written.
  sheet.reject();
  EXPECT_EQ(sheet.Result(), kSheetCancelled);
  EXPECT_TRUE(doc.displayOptions == options);
  EXPECT_EQ(doc.plotRecords[0].style.lineWidth, 1);
  EXPECT_EQ(doc.plotRecords[2].rangeHigh[0], 1);
  EXPECT_FALSE(sheet.RowsWritten());
}

// What the user sees of the scales and colour pages: a missing control,
// label or curve sample exceeds the tolerance.
class GoldenImagesPlotSheet : public PlotSheetTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
    style_ = std::make_unique<GoldenStyleScope>();
    MakeCurves();
    // The colours are fixed here, so a change to the plot's default colours does not alter the
    // images.
    doc.plotStyle.backgroundColour = 0xFFFFFF;
    doc.plotStyle.frameColour = 0x808080;
    doc.plotStyle.zeroLine.colour = 0x000000;
    const ColorValue colours[3] = {0x0000FF, 0x00A000, 0xFF0000};
    for (int i = 0; i < 3; ++i)
      doc.plotRecords[i].style.lineColor = doc.plotRecords[i].style.textColor = colours[i];
  }
  std::unique_ptr<GoldenStyleScope> style_;
};

TEST_F(GoldenImagesPlotSheet, ScalesAndColourPages) {
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  sheet.Initialize();
  // Pages are picked by their index in the sheet. Inserting a page ahead of these shifts the
  // numbers, and the grabs would then be compared with the wrong images.
  sheet.SetActivePage(1);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "plot_sheet_scales_page.png"));
  sheet.SetActivePage(2);
  sheet.ColorPage()->SelectItem(sheet.ColorPage()->FirstCurveItem() + 1);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "plot_sheet_colour_page.png"));
  sheet.SetActivePage(4);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "plot_sheet_fft_page.png"));
  sheet.SetActivePage(5);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "plot_sheet_numeric_header_page.png"));
  sheet.SetActivePage(6);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "plot_sheet_numeric_output_page.png"));
  sheet.SetActivePage(7);
  EXPECT_TRUE(MatchesGolden(sheet.grab().toImage(), "plot_sheet_waveform_page.png"));
  sheet.reject();
}

}  // namespace
}  // namespace orvx
