// The distortion numeric-output page on screen: the measure list's moves
// and ticks, the scale combos, Apply To All, Reset, the automatic name,
// Cancel, and how the page looks.
#include "desktop/windows/analysis/distortion_numeric_output_page.h"
#include "desktop/windows/analysis/performance_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "catalog/analysis_kinds.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/dialog_template.h"
#include "plots/performance/performance_doc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Each test gets fresh settings, which a page edits in place through a pointer, and a second
// record that serves as the page's saved copy.
class DistOutputPageTest : public QtAppTest {
 protected:
  void SetUp() override {
    InitDistortionOutputSettings(settings);
    // The copy is taken after the defaults are filled in, so both records start out equal.
    saved = settings;
  }
  DistortionOutputSettings settings, saved;
};

TEST_F(DistOutputPageTest, ListMovesTicksAndScaling) {
  CDistortionNumericOutputPage page(&settings, &saved, kAnalysisHmDistortion, {}, nullptr, "/c/amp.cir");
  ASSERT_TRUE(page.Initialize());
  // The automatic name comes from the circuit path: the folder is dropped and the extension
  // replaced, so "/c/amp.cir" gives "amp.HWNO". The edit field stays disabled while the name is
  // automatic.
  EXPECT_EQ(settings.fileName, "amp.HWNO");
  EXPECT_EQ(page.Item<QLineEdit>(kDistPageFileName)->text().toStdString(), "amp.HWNO");
  EXPECT_FALSE(page.Control(kDistPageFileName)->isEnabled());
  CDistOutputList* list = page.List();
  ASSERT_EQ(list->count(), 189);
  ASSERT_EQ(list->currentRow(), 0);

  // Down, then up again: the order follows, the line stays selected.
  EXPECT_TRUE(page.OnCommand(kDistPageDown));
  EXPECT_EQ(list->currentRow(), 1);
  // The order array maps a row to an item number. It starts as 0, 1, ... and after Down row 0
  // holds item 1 and row 1 holds item 0; the list line carries the same item number in its user
  // data.
  EXPECT_EQ(settings.order[0], 1);
  EXPECT_EQ(settings.order[1], 0);
  EXPECT_EQ(list->item(0)->data(Qt::UserRole).toInt(), 1);
  EXPECT_TRUE(page.Modified());
  // The selection followed item 0 to row 1, which is why this Up brings it back to row 0.
  page.OnCommand(kDistPageUp);
  EXPECT_EQ(settings.order[0], 0);
  page.OnCommand(kDistPageUp);  // the first line up: nothing
  EXPECT_EQ(settings.order[0], 0);

  // A tick follows the line's check box.
  list->item(2)->setCheckState(Qt::Checked);
  // With the moves undone, row numbers and item numbers agree again, so a list row also serves as
  // the index into the settings here and below.
  EXPECT_EQ(settings.shown[2], 1);
  page.OnCommand(kDistPageUntickAll);
  EXPECT_EQ(std::count(settings.shown.begin(), settings.shown.end(), 1), 0);
  EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);

  // The scale texts of the selected item: an unchanged text changes nothing.
  page.State().ClearModified();
  list->setCurrentRow(77);  // H2V(%)
  auto* factor = page.Item<QComboBox>(kDistPageScaleFactor);
  EXPECT_EQ(factor->currentText().toStdString(), "None");
  EXPECT_EQ(factor->count(), 11);
  EXPECT_EQ(page.Item<QComboBox>(kDistPageScaleUnits)->count(), 37);
  page.OnScaleFactorChange("None");
  page.OnScaleUnitsChange("Auto");
  EXPECT_FALSE(page.Modified());
  page.OnScaleFactorChange("m");
  EXPECT_TRUE(page.Modified());
  // The factor becomes part of the line's text, "H2V(%)" turning into "H2V(m%)", and rewriting the
  // line must not lose the selection.
  EXPECT_EQ(list->item(77)->text().toStdString(), "H2V(m%)");
  EXPECT_EQ(list->currentRow(), 77);

  // The factor of the selected item 77 is copied to the others; indexes 0 and 188 are the two ends
  // of the 189 items.
  EXPECT_TRUE(page.OnCommand(kDistPageApplyAll));
  EXPECT_EQ(settings.scaleFactor[0], "m");
  EXPECT_EQ(settings.scaleFactor[188], "m");

  page.ResetPage();
  EXPECT_EQ(settings.scaleFactor[77], "None");
  EXPECT_EQ(list->item(77)->text().toStdString(), "H2V(%)");
  // Everything was unticked earlier, so these 14 ticks come from the reset alone.
  EXPECT_EQ(std::count(settings.shown.begin(), settings.shown.end(), 1), 14);

  // Automatic name off: the name may be typed and is taken on OK.
  page.Item<QCheckBox>(kDistPageAutoName)->setChecked(false);
  page.OnCommand(kDistPageAutoName);
  EXPECT_TRUE(page.Control(kDistPageFileName)->isEnabled());
  EXPECT_TRUE(page.Control(kDistPageBrowse)->isEnabled());
  page.Item<QLineEdit>(kDistPageFileName)->setText("mine.txt");
  page.TakeData();
  EXPECT_EQ(settings.fileName, "mine.txt");
  EXPECT_EQ(settings.automaticName, 0);
}

TEST_F(DistOutputPageTest, IntermodulationPageAndCancel) {
  // The fixture's defaults are replaced by those of the intermodulation kind, and the copy is
  // taken again so that the two records still match.
  SetDefaultDistortionOutput(settings, kAnalysisImDistortion);
  saved = settings;
  CDistortionNumericOutputPage page(&settings, &saved, kAnalysisImDistortion, {0x24314240}, nullptr, "");
  ASSERT_TRUE(page.Initialize());
  EXPECT_EQ(page.List()->count(), 29);
  // The page is never shown, so isVisible would be false for every control; isHidden tells whether
  // this one was hidden explicitly.
  EXPECT_TRUE(page.Control(kDistPageXVin)->isHidden());
  EXPECT_TRUE(page.Control(kDistPageXGroup)->isHidden());
  page.OnCommand(kDistPageTickAll);
  EXPECT_EQ(settings.shown[0], 1);
  page.Item<QCheckBox>(kDistPageLimits)->setChecked(false);
  page.TakeData();
  EXPECT_EQ(settings.limits, 0);
}

TEST_F(DistOutputPageTest, TheSheetPutsItsCopyBackOnCancel) {
  CG2DDoc analysis(kAnalysisImDistortion, kPlotNoPerformanceTexts);
  CPDDoc plot;
  plot.parentPlot = &analysis;
  SetDefaultDistortionOutput(plot.distortionOutput, kAnalysisImDistortion);
  // The order of the two rounds matters. OK leaves limits at 0 and item 0 shown; the next sheet
  // copies that state when it is built, the edits reverse both values, and Cancel must bring them
  // back. The checks after the branches are therefore the same for both rounds.
  for (const int closing : {kIdOk, kIdCancel}) {
    CPMPropSheet sheet(nullptr, plot, kAnalysisImDistortion, {0x24314240}, "");
    ASSERT_EQ(sheet.PageCount(), 1);
    EXPECT_EQ(sheet.CurveCount(), 1);
    sheet.Initialize();
    auto* page = dynamic_cast<CDistortionNumericOutputPage*>(sheet.Page(0));
    ASSERT_TRUE(page);
    page->Initialize();
    if (closing == kIdOk) {
      page->OnCommand(kDistPageTickAll);
      page->Item<QCheckBox>(kDistPageLimits)->setChecked(false);
      // TakeData is not called here: after OnOK the record must hold the box's state anyway.
      sheet.OnOK();
      EXPECT_EQ(sheet.closingCommand, kIdOk);
    } else {
      // Edits reach the document's record at once; Cancel puts back the
      // copy the sheet took (the settings the OK above left).
      page->OnCommand(kDistPageUntickAll);
      page->Item<QCheckBox>(kDistPageLimits)->setChecked(true);
      page->TakeData();
      EXPECT_EQ(plot.distortionOutput.shown[0], 0);
      sheet.OnCancel();
      EXPECT_EQ(sheet.closingCommand, kIdCancel);
    }
    EXPECT_EQ(plot.distortionOutput.limits, 0);
    EXPECT_EQ(plot.distortionOutput.shown[0], 1);
  }
  // A sheet of another analysis has no numeric-output page.
  CPMPropSheet other(nullptr, plot, kAnalysisTransient, {}, "");
  EXPECT_EQ(other.PageCount(), 0);
}

TEST_F(DistOutputPageTest, WriteCommandWritesThePlotsOutput) {
  testing::ScratchFolder folder;
  CCTDoc circuit{2};  // a text document
  circuit.pathName = folder.Path("amp.cir");
  CG2DDoc analysis(kAnalysisHmDistortion, kPlotNoPerformanceTexts);
  analysis.ownerDoc = &circuit;
  analysis.branches.emplace_back();
  CPDDoc plot;
  plot.parentPlot = &analysis;
  // The page is declared last and so destroyed first, which keeps the chain from plot to analysis
  // to circuit valid for its whole life.
  CDistortionNumericOutputPage page(&plot.distortionOutput, nullptr, kAnalysisHmDistortion, {}, &plot,
                                    circuit.pathName);
  ASSERT_TRUE(page.Initialize());
  // With the title header and the limits left out, the file begins with the result line compared
  // below.
  page.Item<QCheckBox>(kDistPageTitleHeader)->setChecked(false);
  page.Item<QCheckBox>(kDistPageLimits)->setChecked(false);
  page.OnCommand(kDistPageWrite);
  const std::string text = testing::ReadBytes(folder.Path("amp.HWNO"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the file is not checked.
  EXPECT_EQ(text.rfind("* RLoad=0 Vnoise(RMS)=0 Vnoise=0\r\n", 0), 0u) << text;
}

TEST_F(DistOutputPageTest, GoldenImagesOfTheHarmonicPage) {
  GoldenStyleScope style;
  CDistortionNumericOutputPage page(&settings, &saved, kAnalysisHmDistortion, {}, nullptr, "/c/amp.cir");
  page.Initialize();
  // A fixed size and a round of event processing settle the layout before the page is grabbed, as
  // the stored image is compared with the result.
  page.resize(page.minimumSize());
  page.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(page.grab().toImage(), "distortion_numeric_output_page.png"));
}

}  // namespace
}  // namespace orvx
