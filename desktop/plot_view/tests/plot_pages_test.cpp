// The case selector's widgets on the cases page and dialog, the plot page
// base's title handling and what it reads back in the distortion runs.
#include "desktop/plot_view/plot_pages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <memory>

#include "catalog/analysis_kinds.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// Three temperatures by two Monte Carlo cases: branch 2 x temperature +
// case; step rows added on request take the case's index as their value.
class PlotPagesTest : public QtAppTest {
 protected:
  // Builds six branches with the temperature as the outer loop, so a branch's index is 2 x
  // temperature index + case index: branch 3 is temperature 1 (27 degrees) with case index 1.
  // monteCarloRun counts from 1, the indices from 0. The branch numbers expected further down rely
  // on this order.
  void SetUp() override {
    doc.temperatures.values = {0, 27, 50};
    doc.temperatures.severalTemperatures = 1;
    doc.monteCarloActive = 1;
    for (int t = 0; t < 3; ++t)
      for (int m = 0; m < 2; ++m) {
        BranchRecord r;
        r.temperature = doc.temperatures.values[static_cast<std::size_t>(t)];
        r.temperatureIndex = t;
        r.monteCarloRun = m + 1;
        // The step values run along with the case, so "2k" (index 1) belongs to case 2. A test
        // that wants other combinations has to overwrite them before it opens a page.
        for (int& i : r.steppedIndices) i = m;
        doc.branches.push_back(r);
      }
  }
  // Appends to the rows already there and names the new ones from the current size, so two calls
  // for one row give R1 and R2. To begin again at R1, reset doc.stepping first.
  void AddStepRows(int rows) {
    if (!doc.stepping) doc.stepping = std::make_shared<PlotStepping>();
    for (int k = 0; k < rows; ++k) {
      CStepping s;
      s.name = "R" + std::to_string(doc.stepping->records.size() + 1);
      s.flags |= kStepOn;
      s.bound = 1;
      s.listValues = {1, 2, 3};
      s.listTexts = {"1k", "2k", "3k"};
      doc.stepping->records.push_back(s);
    }
  }
  // The page in a sheet of its own, initialised as showing it would.
  template <typename Page>
  Page* Open(std::unique_ptr<CPropertySheet2>& sheet, Page* page) {
    // The controls can be used once Initialize has run, so whatever the page starts from must be
    // in the document or the page before this call. The caller keeps the sheet as long as it uses
    // the returned page; no test deletes the page itself.
    sheet = std::make_unique<CPropertySheet2>("Cases", nullptr, nullptr, nullptr);
    sheet->AddPage(page);
    sheet->Initialize();
    return page;
  }
  static QComboBox* Combo(QWidget& owner, int id) { return owner.findChild<QComboBox*>(QString::number(id)); }
  CG2DDoc doc{kAnalysisTransient};
};

TEST_F(PlotPagesTest, CasesPageTemplateColumnsAndScrolling) {
  struct Case {
    int stepRows, templateId, columns;
    bool scrollBar;
  };
  // Temperature and Monte Carlo case are two rows; the step rows add one each.
  for (const Case c : {Case{5, kCasesPageSmallTemplate, 7, false}, Case{6, kCasesPageLargeTemplate, 6, false},
                       Case{26, kCasesPageLargeTemplate, 6, true}}) {
    SCOPED_TRACE(c.stepRows);
    // Without this the rows would pile up: the second turn would have 5 + 6 = 11 step rows instead
    // of 6.
    doc.stepping.reset();
    AddStepRows(c.stepRows);
    PlotRowExtra selection;
    std::unique_ptr<CPropertySheet2> sheet;
    CCasesPage& page = *Open(sheet, new CCasesPage(&doc, &selection));
    EXPECT_EQ(page.TemplateId(), c.templateId);
    EXPECT_EQ(page.Columns(), c.columns);
    EXPECT_EQ(!page.ScrollBar()->isHidden(), c.scrollBar);
    // Temperature, the step rows, the case: the pair after a full row
    // starts the next row under the first pair.
    const int kinds = c.stepRows + 2;
    QComboBox* first = page.CaseCombo(kCaseKindTemperature);
    ASSERT_TRUE(first);
    if (kinds <= c.columns) continue;
    // Pair 0 is the temperature and pair k is step row k - 1. With 6 columns the second row starts
    // at pair 6, which is step row 5, named R6.
    QComboBox* below = page.CaseCombo(kCaseKindStepRow + c.columns - 1);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->x(), first->x());
    EXPECT_GT(below->y(), first->y());
    if (!c.scrollBar) continue;
    // 28 pairs in rows of 6: five rows, four visible, one scroll step.
    EXPECT_EQ(kinds, 28);
    EXPECT_EQ(page.LargestScroll(), 1);
    // The case is the last pair, number 27 counted from 0, so it stands in row 27 / 6 = 4, just
    // below the visible rows 0 to 3.
    EXPECT_TRUE(page.CaseCombo(kCaseKindMonteCarlo)->isHidden());
    page.Scroll(3, 0);
    EXPECT_EQ(page.ScrollPosition(), 1);
    page.Scroll(1, 0);
    EXPECT_EQ(page.ScrollPosition(), 1) << "stops at the largest position";
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(page.CaseCombo(kCaseKindMonteCarlo)->isHidden());
    // `below` is in row 1 and the case in row 4, three row heights apart. The row height is read
    // after scrolling, so the hidden first combo must still keep its distance from the others.
    EXPECT_EQ(page.CaseCombo(kCaseKindMonteCarlo)->y(), below->y() + (below->y() - first->y()) * 3);
  }
}

TEST_F(PlotPagesTest, CasesPageAndDialogPreselectAndReadTheChosenBranch) {
  AddStepRows(1);
  PlotRowExtra selection;
  std::unique_ptr<CPropertySheet2> sheet;
  auto* made = new CCasesPage(&doc, &selection);
  made->preselectBranch = 3;  // 27 degrees, case 2
  CCasesPage& page = *Open(sheet, made);
  QComboBox* temperature = page.CaseCombo(kCaseKindTemperature);
  ASSERT_EQ(temperature->count(), 3);
  EXPECT_EQ(temperature->currentText().toStdString(), "27");
  EXPECT_EQ(page.CaseCombo(kCaseKindMonteCarlo)->currentText().toStdString(), "2");
  EXPECT_EQ(page.CaseCombo(kCaseKindStepRow)->currentText().toStdString(), "2k");
  EXPECT_EQ(page.CaseLabel(kCaseKindStepRow)->text().toStdString(), "R1");
  EXPECT_EQ(page.CurrentBranch(), 3);
  // Moves the temperature alone. The case stays at index 1, so the choice read back after accept
  // is branch 2 x 2 + 1 = 5.
  temperature->setCurrentIndex(2);
  sheet->accept();
  EXPECT_EQ(selection.temperature, 2);
  EXPECT_EQ(selection.monteCarlo, 1);
  EXPECT_EQ(FindBranch(doc, page.Dimensions(), selection), 5);

  // A temperature no branch has is not offered.
  doc.temperatures.values.push_back(75);
  PlotRowExtra chosen;
  CBranchSelDlg dialog(nullptr, &doc, &chosen);
  dialog.Initialize();
  ASSERT_EQ(Combo(dialog, 20501)->count(), 3);
  Combo(dialog, 20501)->setCurrentIndex(1);
  Combo(dialog, 20492)->setCurrentIndex(1);
  // One row of pairs shown: the buttons move up under it.
  QWidget* ok = dialog.findChild<QWidget*>("1");
  // QRect::bottom() is the last pixel inside the rectangle, so the + 1 gives the first free one
  // below the combo. The button is to end up 4 pixels further down.
  const int comboBottom = Combo(dialog, 20501)->geometry().bottom() + 1;
  const int height = dialog.height();
  ASSERT_GT(ok->y(), comboBottom + 4);
  const int shrink = ok->y() - (comboBottom + 4);
  dialog.FitDialog();
  EXPECT_EQ(ok->y(), comboBottom + 4);
  EXPECT_EQ(dialog.height(), height - shrink);
  dialog.accept();
  EXPECT_EQ(chosen.temperature, 1);
  EXPECT_EQ(chosen.monteCarlo, 1);
}

TEST_F(PlotPagesTest, LinkedStepsFollowTheChangedCombo) {
  AddStepRows(2);
  // Ties both step rows to the temperature, so all three list values occur and R1 and R2 agree in
  // each branch. The fixture's own values would give indices 0 and 1 and no 2.
  for (BranchRecord& r : doc.branches) r.steppedIndices[0] = r.steppedIndices[1] = r.temperatureIndex;
  doc.simultaneousStepping = 1;
  PlotRowExtra selection;
  std::unique_ptr<CPropertySheet2> sheet;
  CCasesPage& page = *Open(sheet, new CCasesPage(&doc, &selection));
  QComboBox* first = page.CaseCombo(kCaseKindStepRow);
  QComboBox* second = page.CaseCombo(kCaseKindStepRow + 1);
  ASSERT_EQ(first->count(), 3);
  // No branch has R1 at 3k and R2 at 1k, so the second combo has to move along. The change made
  // from code is enough to trigger this; no handler is called by hand.
  first->setCurrentIndex(2);
  EXPECT_EQ(second->currentIndex(), 2);
  EXPECT_TRUE(page.Modified());
}

// A page with an automatic title of its own.
class TitledPage : public CPlotPage {
 public:
  explicit TitledPage(CG2DDoc* d) : CPlotPage(17011, d) {}
  int manualCalls = 0;

 protected:
  bool OnInitDialog() override {
    SetUpTitle();
    return true;
  }
  void MakeAutoTitle() override {
    TitleEdit()->setText("AUTO");
    TitleEdit()->setReadOnly(true);
  }
  void OnManualTitle() override { ++manualCalls; }
};

TEST_F(PlotPagesTest, AutomaticAndManualTitleOkAndCancel) {
  doc.titleText = "Found";
  doc.autoTitle = 1;
  {
    std::unique_ptr<CPropertySheet2> sheet;
    TitledPage& page = *Open(sheet, new TitledPage(&doc));
    EXPECT_EQ(page.TitleEdit()->text().toStdString(), "AUTO");
    EXPECT_TRUE(page.TitleEdit()->isReadOnly());
    page.AutoTitleBox()->setChecked(false);
    // setChecked emits toggled but not clicked, so the click handler has to be called explicitly.
    page.OnAutoTitleClicked();
    EXPECT_FALSE(page.TitleEdit()->isReadOnly());
    EXPECT_EQ(page.TitleEdit()->text().toStdString(), "AUTO") << "the text stays";
    EXPECT_EQ(page.manualCalls, 1);
    page.TitleEdit()->setText("Mine");
    page.AutoTitleBox()->setChecked(true);
    page.OnAutoTitleClicked();
    EXPECT_EQ(page.TitleEdit()->text().toStdString(), "AUTO");
    page.AutoTitleBox()->setChecked(false);
    page.OnAutoTitleClicked();
    page.TitleEdit()->setText("Edited");
    // Changes the document directly while the page is open. The checks after Cancel then show that
    // title and flag are put back to their values at opening, not merely left alone.
    doc.titleText = "changed meanwhile";
    doc.autoTitle = 0;
    sheet->reject();
  }
  EXPECT_EQ(doc.titleText, "Found");
  EXPECT_EQ(doc.autoTitle, 1);
  std::unique_ptr<CPropertySheet2> sheet;
  TitledPage& page = *Open(sheet, new TitledPage(&doc));
  page.AutoTitleBox()->setChecked(false);
  page.OnAutoTitleClicked();
  page.TitleEdit()->setText(QString(150, 'x'));
  sheet->accept();
  EXPECT_EQ(doc.autoTitle, 0);
  EXPECT_EQ(doc.titleText.size(), static_cast<std::size_t>(kPlotTitleLimit));
}

TEST_F(PlotPagesTest, AxisKindAndCurveNameCombos) {
  AddStepRows(1);
  std::unique_ptr<CPropertySheet2> sheet;
  TitledPage& page = *Open(sheet, new TitledPage(&doc));
  // These stack objects are declared after the sheet, so they are destroyed first and leave the
  // page's list of children. In the other order the page would delete them as its own.
  QComboBox first(&page), third(&page);
  page.firstAxisCombo = &first;
  page.thirdCombo = &third;
  page.FillAxisKinds(kCaseKindMonteCarlo, true, kCaseKindSecondSweep, true);
  ASSERT_EQ(first.count(), 3);
  EXPECT_EQ(first.itemData(0).toInt(), kCaseKindTemperature);
  EXPECT_EQ(first.itemText(2).toStdString(), "R1");
  EXPECT_EQ(first.currentData().toInt(), kCaseKindMonteCarlo);
  // A kind not offered: the first combo keeps its place, a new second
  // combo takes the last entry.
  EXPECT_EQ(third.currentData().toInt(), kCaseKindStepRow);
  // kCaseKindRun is not among the entries, and the first combo still stands on the Monte Carlo
  // case from the call before.
  page.FillAxisKinds(kCaseKindRun, true, kCaseKindRun, false);
  EXPECT_EQ(first.currentData().toInt(), kCaseKindMonteCarlo);

  QComboBox names;
  CPlotPage::FillCurveNameCombo(&names, {"V(1)", "", "I(R1)"}, "i(r1)", 0);
  ASSERT_EQ(names.count(), 2);
  EXPECT_EQ(names.currentIndex(), 1);
  CPlotPage::FillCurveNameCombo(&names, {"V(1)", "I(R1)"}, "V(9)", 1);
  EXPECT_EQ(names.currentIndex(), 1);
}

// Without curves the document's limits rows that a run plots name the
// curves; once curves exist their expressions do.
TEST_F(PlotPagesTest, CurveNamesFallBackToThePlottedLimitsRows) {
  CAnalysisLimitsDoc limits(kAnalysisTransient);
  ASSERT_EQ(limits.SetPlotRowCount(3), 0);
  const struct {
    const char* plot;
    const char* y;
  } rows[] = {{"1", "V(OUT)"}, {"", "V(IN)"}, {"2", "I(R1)"}};
  for (int i = 0; i < 3; ++i) {
    // The second row gets an empty plot text, so the run does not plot it and V(IN) must be
    // missing from the combo.
    SetPlotRowGroupText(&limits.rows[static_cast<std::size_t>(i)], rows[i].plot);
    limits.rows[static_cast<std::size_t>(i)].yExp = rows[i].y;
  }
  std::unique_ptr<CPropertySheet2> sheet;
  TitledPage& page = *Open(sheet, new TitledPage(&limits));
  QComboBox names;
  page.FillCurveNameCombo(&names, "i(r1)", 0);
  ASSERT_EQ(names.count(), 2);
  EXPECT_EQ(names.itemText(0).toStdString(), "V(OUT)");
  EXPECT_EQ(names.currentText().toStdString(), "I(R1)");

  ASSERT_EQ(AllocPlotRecords(&limits.plotRecords, &limits.recordTotal, 1), 0);
  limits.recordCount = 1;
  // Index 1 is the Y expression, which names the curve. With recordCount at 1 the rows no longer
  // matter, though they still hold V(OUT) and I(R1).
  limits.plotRecords[0].expressionText[1] = "V(9)";
  page.FillCurveNameCombo(&names, "i(r1)", 0);
  ASSERT_EQ(names.count(), 1);
  EXPECT_EQ(names.currentText().toStdString(), "V(9)");
}

// The axis row follows the lowest bit of the code: 1050 for odd, 1051 for even. The box bit sits
// higher up and does not disturb it: 585 | 1024 is 1609, still odd.
TEST_F(PlotPagesTest, DistortionDisplayCodesAndAxisKinds) {
  struct Case {
    int analysis, firstData;  // -1: nothing chosen
    int box;                  // check box checked, 0 none
    int code0, axis0;
  };
  const Case cases[] = {
      {kAnalysisImDistortion, -1, 0, 592, 1051},  // 'P' is even: row 51
      {kAnalysisHmDistortion, -1, 0, 584, 1051},  // 'H' is even too
      {kAnalysisHmDistortion, 585, kDistortionBoxSecond, 585 | 1024, 1050},
      {kAnalysisHmDistortion, 586, kDistortionBoxFirst, 586 | 512, 1051},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code0);
    doc.analysisKind = c.analysis;
    std::unique_ptr<CPropertySheet2> sheet;
    TitledPage& page = *Open(sheet, new TitledPage(&doc));
    QComboBox axis(&page), second(&page);
    // Stays empty for -1, so ReadCases has to supply the run's own code, 592 or 584.
    if (c.firstData >= 0) axis.addItem("axis", c.firstData);
    second.addItem("second", 590);
    page.firstAxisCombo = &axis;
    page.thirdCombo = &second;
    QCheckBox a(&page), b(&page);
    a.setObjectName(QString::number(kDistortionBoxFirst));
    b.setObjectName(QString::number(kDistortionBoxSecond));
    a.setChecked(c.box == kDistortionBoxFirst);
    b.setChecked(c.box == kDistortionBoxSecond);
    PlotRowExtra record;
    int kinds[2] = {0, 0}, codes[2] = {0, 0};
    EXPECT_TRUE(page.ReadCases(record, kinds, codes, false));
    EXPECT_EQ(codes[0], c.code0);
    EXPECT_EQ(kinds[0], c.axis0);
    const int bits = c.box == kDistortionBoxFirst ? 512 : c.box == kDistortionBoxSecond ? 1024 : 0;
    // The second code carries the same box bit as the first, 590 | 1024 = 1614 in the third case.
    // It stays 0 in the kAnalysisImDistortion run, although the combo has an entry there too.
    EXPECT_EQ(codes[1], c.analysis == kAnalysisHmDistortion ? (590 | bits) : 0);
  }
}

// Regenerate: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenImages
class GoldenImagesCasesPage : public PlotPagesTest {
 protected:
  void SetUp() override {
    PlotPagesTest::SetUp();
    // A fatal failure in SetUp keeps googletest from running the test body, so no image is
    // compared in a wrong font.
    ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
    style_ = std::make_unique<GoldenStyleScope>();
  }
  std::unique_ptr<GoldenStyleScope> style_;
};

TEST_F(GoldenImagesCasesPage, TwoRowsOfCasesWithAScrollBar) {
  AddStepRows(24);  // 26 pairs in rows of 6: one row scrolls
  PlotRowExtra selection;
  std::unique_ptr<CPropertySheet2> sheet;
  Open(sheet, new CCasesPage(&doc, &selection));
  sheet->resize(680, 300);
  EXPECT_TRUE(MatchesGolden(sheet->grab().toImage(), "cases_page.png"));
}

}  // namespace
}  // namespace orvx
