// The plot sheet's numeric-output page offscreen: which switches can act
// in which run, the layout choices, the printed-curves filter and the
// tick-all button, the default file name, and OK and Cancel.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/numeric_output_page.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/tests/limits_curves_fixture.h"
// clang-format on

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/lists/doc_list.h"
#include "core/mem/mem.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Opens a plot property sheet on a small three-curve document, works the controls of its
// numeric-output page and compares the document, the sheet's working copies and the program's
// stored defaults. Curve edits wait in the working copies until OK or Apply, whereas a changed
// page format is seen in the document at once; Cancel restores both. One test puts the page into a
// plain property sheet instead, where it edits the stored defaults. Tests that change those
// defaults hold a guard object that puts the global values back.
class NumericOutputPageTest : public QtAppTest {
 protected:
  // Three curves against T; the second prints its values.
  void MakeCurves(int analysisKind = kAnalysisTransient) { Fill(doc, analysisKind); }
  static void Fill(CAnalysisLimitsDoc& doc, int analysisKind) {
    testing::FillThreeCurves(doc, analysisKind);
    doc.plotRecords[1].numOutPrintY = 1;
    // With the three master switches on, the controls that depend on them start enabled, and a
    // test can switch one off to see what goes with it.
    doc.numericOut.settings.write = doc.numericOut.settings.models = doc.numericOut.settings.values = 1;
  }
  // The sheet with every page shown once; its numeric-output page.
  CG2DNumericOutputPage* Open(CG2DPropSheet& sheet) {
    sheet.Initialize();
    // Counting down leaves page 0 active at the end.
    for (int i = sheet.PageCount() - 1; i >= 0; --i) sheet.SetActivePage(i);
    return sheet.NumericOutputPage();
  }
  // Gives the texts of the rows now in the list, so a curve hidden by the filter is missing from
  // the result.
  static QStringList Items(const CG2DNumericOutputPage& page) {
    QStringList out;
    for (int i = 0; i < page.CurveList()->count(); ++i) out << page.CurveList()->item(i)->text();
    return out;
  }
  CAnalysisLimitsDoc doc;
  int pageStore = 0;
};

// The stored 2D numeric-output choices, default column formats and page
// format, put back at the end of a test that changes them.
class StoredNumericDefaults {
 public:
  // Members are initialised in the order of their declaration: the two references are bound first,
  // and the saved copies are then taken through them. Moving the copies above the references would
  // read unbound references.
  StoredNumericDefaults()
      : options(GetProgramGlobals().numericOutputDefaults[kNumOut2D]),
        formats(GetProgramGlobals().prefAnalysisDefaults.plot.formats),
        savedOptions_(options),
        savedFormats_(formats),
        savedPageFormat_(StoredNumericPageFormat()) {}
  // Runs on every way out of a test, including the early return of a failed ASSERT, so later tests
  // find the globals unchanged.
  ~StoredNumericDefaults() {
    options = savedOptions_;
    formats = savedFormats_;
    StoreNumericPageFormat(savedPageFormat_);
  }
  // These refer to the global records themselves, so an assignment through them changes the stored
  // defaults at once.
  NumericOutputOptions& options;
  PlotNumberFormats& formats;

 private:
  const NumericOutputOptions savedOptions_;
  const PlotNumberFormats savedFormats_;
  const FormatSpec savedPageFormat_;
};

TEST_F(NumericOutputPageTest, SwitchesActOnlyWhereTheRunHasWhatTheyWrite) {
  struct Case {
    int analysis;
    int id;
    bool enabled;
  };
  // The operating, noise and low-edit controls each appear with an enabled and a disabled run. The
  // last row also relies on Fill having switched the models on, since that box depends on them.
  const Case cases[] = {{kAnalysisDC, kNumOutOperatingBox, false},
                        {kAnalysisTransient, kNumOutOperatingBox, true},
                        {kAnalysisTransient, kNumOutNoiseBox, false},
                        {kAnalysisDC, kNumOutNoiseBox, false},
                        {kAnalysisAC, kNumOutNoiseBox, true},
                        {kAnalysisStability, kNumOutNoiseBox, true},
                        {kAnalysisHmDistortion, kNumOutLowEdit, false},
                        {kAnalysisAC, kNumOutLowEdit, true},
                        {kAnalysisTransient, kNumOutZeroModelsBox, true}};
  for (const Case& c : cases) {
    // A new document for each case keeps settings from carrying over. It is declared before the
    // sheet that points to it, so it is destroyed after it.
    CAnalysisLimitsDoc run;
    Fill(run, c.analysis);
    CG2DPropSheet sheet(nullptr, &run, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CG2DNumericOutputPage* page = Open(sheet);
    ASSERT_NE(page, nullptr);
    // The decimal id is the object name, so a single lookup as QWidget serves check boxes and
    // edits alike.
    QWidget* control = page->findChild<QWidget*>(QString::number(c.id));
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(control->isEnabled(), c.enabled) << "analysis " << c.analysis << ", control " << c.id;
    sheet.reject();
  }
}

TEST_F(NumericOutputPageTest, MasterSwitchesAndLayoutChoices) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DNumericOutputPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  QComboBox* layout = page->LayoutCombo();
  ASSERT_EQ(layout->count(), 4);
  const char* texts[] = {"Horizontal", "Vertical", "Vertical X,Y Pairs", "Vertical X,Y Alternate"};
  // The item data is the stored layout value, not the row number: rows 2 and 3 carry 3 and 2.
  // Choosing row 2 therefore stores 3 as the column format.
  const int values[] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(layout->itemText(i).toStdString(), texts[i]);
    EXPECT_EQ(layout->itemData(i).toInt(), values[i]);
  }
  // Models off: its two detail switches go; values off: the layout goes;
  // write off: everything but the master switch.
  page->Box(kNumOutModelsBox)->click();
  EXPECT_FALSE(page->Box(kNumOutZeroModelsBox)->isEnabled());
  EXPECT_FALSE(page->Box(kNumOutUndefinedBox)->isEnabled());
  page->Box(kNumOutValuesBox)->click();
  EXPECT_FALSE(layout->isEnabled());
  EXPECT_FALSE(page->Box(kNumOutWaveformHeaderBox)->isEnabled());
  // The limits switch depends on the write switch alone, so it outlasts both the models and the
  // values going off.
  EXPECT_TRUE(page->Box(kNumOutLimitsBox)->isEnabled());
  page->Box(kNumOutWriteBox)->click();
  EXPECT_FALSE(page->Box(kNumOutLimitsBox)->isEnabled());
  EXPECT_FALSE(page->Box(kNumOutValuesBox)->isEnabled());
  // The master switch has to stay enabled, or writing could not be turned on again from the page.
  EXPECT_TRUE(page->Box(kNumOutWriteBox)->isEnabled());
  sheet.reject();
}

TEST_F(NumericOutputPageTest, TheFilterHidesUnprintedCurvesAndTickAllTakesThemAll) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DNumericOutputPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Items(*page), (QStringList{"v(1)", "v(2)", "v(3)"}));
  page->Box(kNumOutFilterBox)->click();
  EXPECT_EQ(Items(*page), QStringList{"v(2)"});
  // Unticking the one shown empties the list at its refill.
  page->CurveList()->item(0)->setCheckState(Qt::Unchecked);
  // No events are processed in between, so the refill must happen within the setCheckState call.
  EXPECT_TRUE(Items(*page).isEmpty());
  // Select All ticks every curve, those the filter hid too.
  page->findChild<QPushButton*>(QString::number(kNumOutTickAll))->click();
  EXPECT_EQ(Items(*page), (QStringList{"v(1)", "v(2)", "v(3)"}));
  // The flags are read from the sheet's working copies, because the document's own curves change
  // only with OK or Apply.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sheet.Copies().work[static_cast<std::size_t>(i)].numOutPrintY, 1);
  page->findChild<QPushButton*>(QString::number(kNumOutUntickAll))->click();
  EXPECT_TRUE(Items(*page).isEmpty());
  // A column label shows beside the expression.
  page->Box(kNumOutFilterBox)->click();
  // The filter has just been switched off, so all three curves are listed again although none is
  // ticked, and row 2 is v(3).
  page->CurveList()->setCurrentRow(2);
  page->Edit(kNumOutLabelEdit)->setText("Vout");
  // setText emits neither textEdited nor editingFinished, so the handler is called directly.
  page->OnLabelEdited();
  EXPECT_EQ(page->CurveList()->item(2)->text().toStdString(), "v(3) (Vout)");
  sheet.reject();
  EXPECT_EQ(doc.plotRecords[1].numOutPrintY, 1) << "Cancel leaves the document's curves";
  EXPECT_TRUE(doc.plotRecords[2].alias.empty());
}

TEST_F(NumericOutputPageTest, TheDefaultNameCarriesTheAnalysisLettersAndLocksTheNameBox) {
  for (const auto& [analysis, extension] : {std::pair{kAnalysisTransient, ".TNO"},
                                            std::pair{kAnalysisAC, ".ANO"}, std::pair{kAnalysisDC, ".DNO"}}) {
    CAnalysisLimitsDoc run;
    Fill(run, analysis);
    // A stored name opens the page with the default-name box unticked, so the click below ticks
    // it.
    run.numericOut.settings.fileName = "/tmp/mine.txt";
    CG2DPropSheet sheet(nullptr, &run, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CG2DNumericOutputPage* page = Open(sheet);
    ASSERT_NE(page, nullptr);
    QLineEdit* name = page->Edit(kNumOutNameEdit);
    QWidget* saveAs = page->findChild<QWidget*>(QString::number(kNumOutSaveAs));
    EXPECT_EQ(name->text().toStdString(), "/tmp/mine.txt");
    EXPECT_TRUE(name->isEnabled());
    page->Box(kNumOutDefaultNameBox)->click();
    const std::string shown = name->text().toStdString();
    // Guards the substr below: with fewer than four characters the unsigned subtraction would wrap
    // and substr would throw.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), extension);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());
    sheet.accept();
    EXPECT_TRUE(run.numericOut.settings.fileName.empty()) << "the default name is kept as no name";
  }
}

TEST_F(NumericOutputPageTest, OkStoresTheSettingsAndCancelPutsThemBack) {
  MakeCurves();
  // Limits off, the pairs layout, a chosen file name, the first curve ticked.
  const auto edit = [](CG2DNumericOutputPage* page) {
    page->Box(kNumOutLimitsBox)->click();
    page->LayoutCombo()->setCurrentIndex(2);
    // The document has no file name, so the default-name box starts ticked. It must be unticked
    // before the save-as click further down, because a disabled button ignores click().
    page->Box(kNumOutDefaultNameBox)->click();
    // Stands in for the file dialog: it fills in the name and returns true, as if the user had
    // confirmed the choice.
    page->chooseFile = [](std::string& name) {
      name = "/tmp/chosen.out";
      return true;
    };
    page->findChild<QPushButton*>(QString::number(kNumOutSaveAs))->click();
    page->CurveList()->item(0)->setCheckState(Qt::Checked);
  };
  {
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CG2DNumericOutputPage* page = Open(sheet);
    ASSERT_NE(page, nullptr);
    edit(page);
    sheet.reject();
  }
  // Cancel must leave the values found at opening. The same edits followed by OK give 1, 3, the
  // chosen path and a ticked first curve below, which shows that the edits themselves do take
  // effect.
  EXPECT_EQ(doc.numericOut.settings.limits, 0);
  EXPECT_EQ(doc.numericOut.settings.columnFormat, 0);
  EXPECT_TRUE(doc.numericOut.settings.fileName.empty());
  EXPECT_EQ(doc.plotRecords[0].numOutPrintY, 0);
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DNumericOutputPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  edit(page);
  sheet.accept();
  EXPECT_EQ(doc.numericOut.settings.limits, 1);
  EXPECT_EQ(doc.numericOut.settings.columnFormat, 3);
  EXPECT_EQ(doc.numericOut.settings.fileName, "/tmp/chosen.out");
  EXPECT_EQ(doc.plotRecords[0].numOutPrintY, 1);
  // The second curve was ticked by the fixture, and ticking the first must not disturb it.
  EXPECT_EQ(doc.plotRecords[1].numOutPrintY, 1);
}

TEST_F(NumericOutputPageTest, FormatButtonsEditTheColumnsAndThePageFormat) {
  MakeCurves();
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CG2DNumericOutputPage* page = Open(sheet);
  const char* typed = "3F";
  // The callback captures typed by reference, so assigning typed later changes what the next
  // format button enters without installing a new callback.
  page->editFormat = [&](FormatSpec& spec) {
    SetFormatSpec(&spec, typed);
    return true;
  };
  page->CurveList()->setCurrentRow(1);
  // A list row and a curve index differ once the filter hides curves, so the index is looked up
  // through the list.
  const int curve = page->ListedCurves()[1];
  page->findChild<QPushButton*>(QString::number(kNumOutYFormat))->click();
  EXPECT_EQ(page->FormatLabel(kNumOutYFormat),
            QString::fromStdString(sheet.Copies().work[curve].numberFormats[2][1].GetLabel()));
  // In numberFormats the first index, 2, picks the set this page edits; in the second, 0 is the X
  // column and 1 the Y column.
  EXPECT_EQ(std::string(sheet.Copies().work[curve].numberFormats[2][1].text), "3F");
  typed = "7E";
  page->findChild<QPushButton*>(QString::number(kNumOutXFormat))->click();
  page->findChild<QPushButton*>(QString::number(kNumOutCopyFormats))->click();
  // The copy takes both formats of the selected curve: its X format 7E and its earlier Y format 3F
  // must reach all three curves.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(sheet.Copies().work[i].numberFormats[2][0].text), "7E") << i;
    EXPECT_EQ(std::string(sheet.Copies().work[i].numberFormats[2][1].text), "3F") << i;
  }
  typed = "9G";
  page->findChild<QPushButton*>(QString::number(kNumOutPageFormat))->click();
  // Read before Apply: the page format goes straight to the document, unlike the column formats.
  EXPECT_EQ(std::string(doc.numericOut.settings.format.text), "9G");
  // Apply puts the columns' formats into the curves; Cancel puts back what
  // the sheet found, the page format as well.
  sheet.OnApplyNow();
  EXPECT_EQ(std::string(doc.plotRecords[0].numberFormats[2][1].text), "3F");
  sheet.reject();
  // Apply is not final. Cancel goes back to the formats from the sheet's opening, even though the
  // document already held the applied ones.
  EXPECT_NE(std::string(doc.plotRecords[0].numberFormats[2][1].text), "3F");
  EXPECT_EQ(std::string(doc.numericOut.settings.format.text), "5E");
}

TEST_F(NumericOutputPageTest, DefaultsComeFromAndGoToTheStoredRecordOfThe2DPlots) {
  // Must come before the first change to the globals, as it saves whatever it finds when
  // constructed.
  StoredNumericDefaults defaults;
  NumericOutputOptions& stored = defaults.options;
  PlotNumberFormats& formats = defaults.formats;
  // Starting from a blank record leaves the flags not named below off, the models among them.
  stored = NumericOutputOptions{};
  stored.flags[kNumOutWrite] = stored.flags[kNumOutValues] = stored.flags[kNumOutLimits] = 1;
  stored.columnFormat = 2;
  SetFormatSpec(&formats.third[1], "4F");
  FormatSpec pageFormat;
  SetFormatSpec(&pageFormat, "3G");
  StoreNumericPageFormat(pageFormat);
  MakeCurves(kAnalysisAC);
  {
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CG2DNumericOutputPage* page = Open(sheet);
    page->findChild<QPushButton*>(QString::number(kNumOutDefaults))->click();
    EXPECT_TRUE(page->Box(kNumOutLimitsBox)->isChecked());
    EXPECT_FALSE(page->Box(kNumOutModelsBox)->isChecked());
    // Stored layout 2 sits in row 3, so the choice must be found by item data. Taking 2 as a row
    // would show "Vertical X,Y Pairs".
    EXPECT_EQ(page->LayoutCombo()->currentText(), "Vertical X,Y Alternate");
    // The sampled range of the run's analysis.
    EXPECT_EQ(page->Edit(kNumOutLowEdit)->text(), "FMIN");
    EXPECT_EQ(page->Edit(kNumOutHighEdit)->text(), "FMAX");
    EXPECT_EQ(std::string(sheet.Copies().work[2].numberFormats[2][1].text), "4F");
    EXPECT_EQ(std::string(doc.numericOut.settings.format.text), "3G");
    EXPECT_EQ(page->FormatLabel(kNumOutPageFormat).toStdString(), pageFormat.GetLabel());
    // Set As Default: the switches, no range, the selected curve's formats
    // and the page format.
    page->Box(kNumOutModelsBox)->click();
    page->editFormat = [](FormatSpec& spec) {
      SetFormatSpec(&spec, "6G");
      return true;
    };
    // Set As Default takes its column formats from the selected curve, so curve 0 is selected
    // before its X format is edited.
    page->CurveList()->setCurrentRow(0);
    page->findChild<QPushButton*>(QString::number(kNumOutXFormat))->click();
    page->findChild<QPushButton*>(QString::number(kNumOutPageFormat))->click();
    page->findChild<QPushButton*>(QString::number(kNumOutSetDefault))->click();
    // Checked while the sheet is still open: Set As Default writes to the globals at once and does
    // not wait for OK.
    EXPECT_EQ(stored.flags[kNumOutModels], 1);
    EXPECT_EQ(stored.columnFormat, 2);
    // The low edit was showing FMIN, but that name is not written to the stored record.
    EXPECT_EQ(stored.range[0], "");
    EXPECT_EQ(std::string(formats.third[0].text), "6G");
    // The Y format was not edited here. 4F came into curve 0 with the Defaults button and goes
    // back unchanged.
    EXPECT_EQ(std::string(formats.third[1].text), "4F");
    EXPECT_EQ(std::string(StoredNumericPageFormat().text), "6G");
    sheet.reject();
  }
}

TEST_F(NumericOutputPageTest, OutsideASheetThePageEditsTheStoredDefaults) {
  StoredNumericDefaults defaults;
  NumericOutputOptions& stored = defaults.options;
  PlotNumberFormats& formats = defaults.formats;
  stored = NumericOutputOptions{};
  stored.flags[kNumOutWrite] = stored.flags[kNumOutModels] = 1;
  formats.third[0] = FormatSpec{};
  StoreNumericPageFormat(FormatSpec{});
  // The cancelled pass has to come first. It leaves the globals as set above, so the accepted pass
  // starts from the same state; the other way round, the cancelled pass would open on already
  // accepted values.
  for (const bool accept : {false, true}) {
    CPropertySheet2 preferences("Preferences", nullptr, nullptr, nullptr);
    auto* page = new CG2DNumericOutputPage(nullptr, kKindPlot2D);
    preferences.AddPage(page);
    preferences.Initialize();
    EXPECT_TRUE(page->Box(kNumOutModelsBox)->isChecked());
    EXPECT_FALSE(page->CurveList()->isEnabled());
    EXPECT_FALSE(page->Edit(kNumOutNameEdit)->isEnabled());
    EXPECT_TRUE(page->findChild<QPushButton*>(QString::number(kNumOutSetDefault))->isHidden());
    // Defaults: the program's initial choices (the models off, the rest on).
    page->findChild<QPushButton*>(QString::number(kNumOutDefaults))->click();
    EXPECT_FALSE(page->Box(kNumOutModelsBox)->isChecked());
    EXPECT_TRUE(page->Box(kNumOutLimitsBox)->isChecked());
    // The X button edits the default column format.
    page->editFormat = [](FormatSpec& spec) {
      SetFormatSpec(&spec, "2F");
      return true;
    };
    page->findChild<QPushButton*>(QString::number(kNumOutXFormat))->click();
    // The page format has a stored default too.
    QPushButton* pageFormat = page->findChild<QPushButton*>(QString::number(kNumOutPageFormat));
    ASSERT_TRUE(pageFormat->isEnabled());
    pageFormat->click();
    // The expected label is built from the same text through GetLabel, so the test does not depend
    // on the label's wording.
    FormatSpec shown;
    SetFormatSpec(&shown, "2F");
    EXPECT_EQ(page->FormatLabel(kNumOutPageFormat).toStdString(), shown.GetLabel());
    if (accept)
      preferences.accept();
    else
      preferences.reject();
    // The models began at 1 and the limits at 0, and Defaults flips both, so each check tells a
    // kept edit from a dropped one.
    EXPECT_EQ(stored.flags[kNumOutModels], accept ? 0 : 1) << accept;
    EXPECT_EQ(stored.flags[kNumOutLimits], accept ? 1 : 0) << accept;
    EXPECT_EQ(std::string(formats.third[0].text), accept ? "2F" : "") << accept;
    EXPECT_EQ(std::string(StoredNumericPageFormat().text), accept ? "2F" : "") << accept;
  }
}

}  // namespace
}  // namespace orvx
