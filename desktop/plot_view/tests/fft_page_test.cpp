// The plot sheet's FFT page offscreen: where it is offered, the points
// list, what each run lets the user edit, the frequency step and the lower
// limit typed from it (checked against numpy's spectrum spacing), the
// factory and stored defaults, and OK, Apply and Cancel.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/fft_page.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/tests/limits_curves_fixture.h"
// clang-format on

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class FFTPageTest : public QtAppTest {
 protected:
  void SetUp() override {
    QtAppTest::SetUp();
    savedPlot_ = GetProgramGlobals().prefAnalysisDefaults.fft;
    savedWindow_ = GetProgramGlobals().prefPlotFft;
  }
  void TearDown() override {
    GetProgramGlobals().prefAnalysisDefaults.fft = savedPlot_;
    GetProgramGlobals().prefPlotFft = savedWindow_;
    QtAppTest::TearDown();
  }
  // The sheet of a document of the run, its FFT page shown.
  CFFTPage* Open(CG2DPropSheet& sheet) {
    sheet.Initialize();
    for (int i = 0; i < sheet.PageCount(); ++i)
      if (sheet.Page(i) == sheet.FFTPage()) sheet.SetActivePage(i);
    return sheet.FFTPage();
  }
  // Three curves of a transient run whose FFT interval is typed.
  static void FillWithInterval(CAnalysisLimitsDoc& doc, const char* upper, const char* lower) {
    testing::FillThreeCurves(doc, kAnalysisTransient);
    doc.fftParameters.upperLimit = upper;
    doc.fftParameters.lowerLimit = lower;
    doc.fftParameters.numberOfPoints = "8192";
  }
  static QString Text(CFFTPage& page, int id) { return page.Edit(id)->text(); }
  static void Type(CFFTPage& page, int id, const char* text) {
    page.Edit(id)->setText(QString::fromLatin1(text));
  }
  int pageStore = 0;
  FFTParameters savedPlot_{5}, savedWindow_{13};
};

TEST_F(FFTPageTest, OfferedAfterTheScopePageForRunsThatTransform) {
  const std::pair<int, bool> cases[] = {{kAnalysisTransient, true},    {kAnalysisAC, true},
                                        {kAnalysisDC, false},          {kAnalysisHmDistortion, true},
                                        {kAnalysisImDistortion, true}, {kAnalysisStability, true}};
  for (const auto& [analysis, offered] : cases) {
    CAnalysisLimitsDoc doc;
    testing::FillThreeCurves(doc, analysis);
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    ASSERT_EQ(sheet.FFTPage() != nullptr, offered) << analysis;
    // Its place is the one a refused point count opens the sheet on.
    if (offered) {
      EXPECT_EQ(sheet.Page(kPlotSheetFftPage), sheet.FFTPage());
    }
    sheet.reject();
  }
}

TEST_F(FFTPageTest, PointsListAndWhatEachRunLetsTheUserEdit) {
  struct Case {
    int analysis;
    const char* upperLabel;
    bool lowerEnabled, upperEnabled, resolutionShown;
  };
  const Case cases[] = {{kAnalysisTransient, "Upper Time Limit", true, true, true},
                        {kAnalysisAC, "Upper Frequency Limit", false, true, false},
                        {kAnalysisStability, "Upper Frequency Limit", false, true, false},
                        {kAnalysisHmDistortion, "Upper Time Limit", false, false, true}};
  for (const Case& c : cases) {
    CAnalysisLimitsDoc doc;
    testing::FillThreeCurves(doc, c.analysis);
    doc.fftParameters.lowerLimit = "1m";
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CFFTPage* page = Open(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Label(kFftUpperLabel)->text().toStdString(), c.upperLabel);
    EXPECT_EQ(page->Edit(kFftLowerEdit)->isEnabled(), c.lowerEnabled) << c.analysis;
    EXPECT_EQ(page->Edit(kFftUpperEdit)->isEnabled(), c.upperEnabled) << c.analysis;
    EXPECT_EQ(!page->Edit(kFftResolutionEdit)->isHidden(), c.resolutionShown) << c.analysis;
    if (c.analysis == kAnalysisAC) {
      EXPECT_EQ(Text(*page, kFftLowerEdit), "0");
    }
    // A 2D plot has no display levels or points mode.
    EXPECT_TRUE(page->Edit(kFftFirstLevelEdit)->isHidden());
    EXPECT_FALSE(page->Radio(kFftModeInterpolated)->isVisibleTo(page));
    QStringList points;
    for (int i = 0; i < page->PointsCombo()->count(); ++i) points << page->PointsCombo()->itemText(i);
    EXPECT_EQ(points, QStringList({"1024", "2048", "4096", "8192", "16384", "32768", "65536", "131072",
                                   "262144", "524288", "1048576"}));
    sheet.reject();
  }
}

TEST_F(FFTPageTest, FrequencyStepAndTheLowerLimitTypedFromIt) {
  CAnalysisLimitsDoc doc;
  FillWithInterval(doc, "0.0137", "0.0021");
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CFFTPage* page = Open(sheet);
  ASSERT_NE(page, nullptr);
  // numpy.fft.rfftfreq(8192, d=(0.0137 - 0.0021) / 8192)[1] = 86.20689655...
  EXPECT_EQ(Text(*page, kFftResolutionEdit), "86.2069");
  // One period of 250 Hz before the upper limit: 0.0137 - 0.004.
  Type(*page, kFftResolutionEdit, "250");
  EXPECT_EQ(Text(*page, kFftLowerEdit), "0.0097");
  EXPECT_EQ(page->Working().lowerLimit, "0.0097");
  // A changed limit shows its step again: 1 / (0.0137 - 0.0037).
  Type(*page, kFftLowerEdit, " 0.0037 ");
  EXPECT_EQ(page->Working().lowerLimit, "0.0037");
  EXPECT_EQ(Text(*page, kFftResolutionEdit), "100");
  // A step finer than the upper limit allows, or one that leaves the lower
  // limit within 1e-6 of the upper one, starts the interval at 0.
  Type(*page, kFftResolutionEdit, "50");
  EXPECT_EQ(page->Working().lowerLimit, "0");
  // A frequency of 0 or below, or no number, is ignored (it would divide
  // by zero).
  Type(*page, kFftLowerEdit, "0.0037");
  for (const char* typed : {"0", "-100", "abc"}) {
    Type(*page, kFftResolutionEdit, typed);
    EXPECT_EQ(page->Working().lowerLimit, "0.0037") << typed;
  }
  EXPECT_EQ(LowerLimitForResolution(0, 1000), "");
  EXPECT_EQ(LowerLimitForResolution(1e-3, 1000.0000001), "0");
  sheet.reject();
}

TEST_F(FFTPageTest, FactoryAndStoredDefaults) {
  // Outside a sheet: the factory values of the stored record edited.
  CPropertySheet2 preferences("Preferences", nullptr, nullptr, nullptr);
  auto* alonePage = new CFFTPage(nullptr, kKindFFT);
  preferences.AddPage(alonePage);
  preferences.Initialize();
  CFFTPage& alone = *alonePage;
  alone.LoadDefaults();
  const FFTParameters& w = alone.Working();
  EXPECT_EQ(w.upperLimit, "");
  EXPECT_EQ(w.lowerLimit, "");
  EXPECT_EQ(w.numberOfPoints, "8192");
  EXPECT_EQ(w.autoScaleHarmonics, "10");
  EXPECT_EQ(w.baseLine, "-240");
  EXPECT_EQ(w.phaseLimit, "-240");
  EXPECT_EQ(w.pointsMode, kFftModeInterpolated);
  EXPECT_TRUE(alone.findChild<QPushButton*>(QString::number(kFftSetDefaultButton))->isHidden());
  EXPECT_FALSE(alone.Edit(kFftUpperEdit)->isEnabled());

  // Inside a sheet: the stored 2D plot default with the run's interval.
  FFTParameters& stored = GetProgramGlobals().prefAnalysisDefaults.fft;
  stored.Reset();
  stored.numberOfPoints = "4096";
  struct Case {
    int analysis;
    const char *upper, *lower, *points;
  };
  const Case cases[] = {{kAnalysisTransient, "TMAX", "TSTART", "4096"},
                        {kAnalysisAC, "FMAX", "0", "4096"},
                        {kAnalysisHmDistortion, "TMAX", "TSTART", "16384"}};
  for (const Case& c : cases) {
    CAnalysisLimitsDoc doc;
    testing::FillThreeCurves(doc, c.analysis);
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CFFTPage* page = Open(sheet);
    page->LoadDefaults();
    EXPECT_EQ(page->Working().upperLimit, c.upper);
    EXPECT_EQ(page->Working().lowerLimit, c.lower);
    EXPECT_EQ(page->Working().numberOfPoints, c.points);
    EXPECT_EQ(page->PointsCombo()->currentText().toStdString(), c.points);
    sheet.reject();
  }
  // Set As Default keeps what the page shows for new plots.
  CAnalysisLimitsDoc doc;
  testing::FillThreeCurves(doc, kAnalysisTransient);
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
  CFFTPage* page = Open(sheet);
  page->PointsCombo()->setEditText("2048");
  page->findChild<QPushButton*>(QString::number(kFftSetDefaultButton))->click();
  EXPECT_EQ(stored.numberOfPoints, "2048");
  EXPECT_EQ(stored.value, 5);
  sheet.reject();
}

TEST_F(FFTPageTest, OkKeepsTheEditsAndCancelRestoresThoseOfTheOpening) {
  CAnalysisLimitsDoc doc;
  FillWithInterval(doc, "2m", "1m");
  {
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CFFTPage* page = Open(sheet);
    Type(*page, kFftUpperEdit, "3m");
    page->PointsCombo()->setCurrentIndex(0);
    page->PointsCombo()->activated(0);
    page->Box(kFftSwitchBox)->click();
    sheet.OnApplyNow();
    EXPECT_EQ(doc.fftParameters.upperLimit, "3m");
    EXPECT_EQ(doc.fftParameters.numberOfPoints, "1024");
    EXPECT_EQ(doc.fftParameters.includeDcHarmonic, 1);
    sheet.reject();
  }
  EXPECT_EQ(doc.fftParameters.upperLimit, "2m");
  EXPECT_EQ(doc.fftParameters.numberOfPoints, "8192");
  EXPECT_EQ(doc.fftParameters.includeDcHarmonic, 0);
  {
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CFFTPage* page = Open(sheet);
    Type(*page, kFftLowerEdit, "0.5m");
    sheet.accept();
  }
  EXPECT_EQ(doc.fftParameters.lowerLimit, "0.5m");
  EXPECT_EQ(doc.fftParameters.upperLimit, "2m");
}

// A count that is not a power of two is refused on OK itself: the sheet is
// asked to open again on its FFT page, as a run would ask. A usable count,
// and Cancel, ask for nothing.
int g_requestedPage = -1;
void NoteSheetRequest(int startPage, int /*command*/) { g_requestedPage = startPage; }

TEST_F(FFTPageTest, OkRefusesACountThatIsNotAPowerOfTwo) {
  SetPlotSheetRequestHandler(&NoteSheetRequest);
  const struct {
    const char* points;
    bool accept;
    int page;
  } cases[] = {{"1000", true, kPlotSheetFftPage}, {"1024", true, -1}, {"1000", false, -1}};
  for (const auto& c : cases) {
    g_requestedPage = -1;
    CAnalysisLimitsDoc doc;
    FillWithInterval(doc, "2m", "1m");
    CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &pageStore);
    CFFTPage* page = Open(sheet);
    page->PointsCombo()->setEditText(QString::fromLatin1(c.points));
    if (c.accept)
      sheet.accept();
    else
      sheet.reject();
    EXPECT_EQ(g_requestedPage, c.page) << c.points << c.accept;
    EXPECT_EQ(doc.fftParameters.numberOfPoints, c.accept ? c.points : "8192") << c.points;
  }
  SetPlotSheetRequestHandler(nullptr);
}

}  // namespace
}  // namespace orvx
