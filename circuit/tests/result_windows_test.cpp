// Result-window sections and their curves: windows per target, Monte Carlo
// options, histogram and 3D keys, FFT and performance curves, the
// plot-expression keys, and a round trip of every kind of window.
#include "circuit/file/result_windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "circuit/file/circuit_file.h"
#include "core/profile/number_format.h"
#include "core/profile/profile_names.h"

namespace orvx {
namespace {

// Fixture around one document per test. A test either reads a body through Load or fills the
// windows by hand through R(), then checks the fields, or searches the text that Text writes for a
// chosen target version.
class ResultWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_.reset(NewCircuitDocument());
    // The tests dereference doc_->Analysis(kind) without a null check, so the settings of each
    // kind are created up front and marked present.
    for (int kind = 0; kind < kResultAnalysisKinds; ++kind) doc_->EnsureAnalysis(kind)->settingsPresent = 1;
  }
  // Puts a [Main] header with the wanted version before the body and returns the loader's status,
  // 0 on success. The old result windows are destroyed first, so indexes start at 0 again and
  // references taken from R() before the call dangle. Analysis settings and file settings are not
  // reset here. A test that wants to keep its windows calls the loader directly.
  int Load(const std::string& version, const std::string& body) {
    doc_->resultWindows.reset();
    return LoadCircuitDocumentFromText(
        doc_.get(), "r.cir", "[Main]\r\nFileType=CIR\r\nVersion=" + version + "\r\n" + body, kOpenQuiet);
  }
  // A failed write is noted with EXPECT, since the ASSERT macros need a function that returns
  // void. The test then goes on with whatever text there is.
  std::string Text(std::uint32_t version) {
    std::string text;
    EXPECT_EQ(WriteCircuitText(doc_.get(), version, &text), 0);
    return text;
  }
  ResultWindows& R() { return ResultWindowsOf(*doc_); }
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::unique_ptr<CCirDoc> doc_;
};

TEST_F(ResultWindowsTest, FFTWindowsPerTargetAndOnlyFromTransient) {
  // Twelve windows are more than an 8.0 file takes: it gets 10 of them, a 10.0 file gets all 12
  // and a 7.0 file has no [FFT] section at all.
  for (int n = 0; n < 12; ++n) R().fft.push_back(std::make_unique<FFTWindow>());
  EXPECT_EQ(Count(Text(FileVersion(8, 0)), "[FFT]\r\n"), 10u);
  EXPECT_EQ(Count(Text(FileVersion(10, 0)), "[FFT]\r\n"), 12u);
  EXPECT_EQ(Count(Text(FileVersion(7, 0)), "[FFT]\r\n"), 0u);

  // An [FFT] section becomes a window once its Analysis line names Transient. The AC section
  // therefore leaves nothing behind, and of the two titles in the second section the one after the
  // Analysis line counts.
  ASSERT_EQ(Load("11.01",
                 "[FFT]\r\nAnalysis=AC\r\nTitle=lost\r\n[FFT]\r\nTitle=lost\r\nAnalysis=Transient\r\n"
                 "Title=kept\r\nFFT_NPts=\r\nNumber of Grids X=1\r\n"),
            0);
  ASSERT_EQ(R().fft.size(), 1u);
  EXPECT_EQ(R().fft[0]->window.title, "kept");
  // An empty FFT_NPts takes the default 8192, the harmonics setting has no line and is still "10",
  // and a grid count of 1 is raised to 2.
  EXPECT_EQ(R().fft[0]->fft.nPts, "8192");
  EXPECT_EQ(R().fft[0]->fft.autoScaleHarmonics, "10");
  EXPECT_EQ(R().fft[0]->window.gridsX, 2);

  // Files before 9.0 carry the display switches in one word.
  ASSERT_EQ(Load("8.00", "[FFT]\r\nAnalysis=Transient\r\nOptions=65538\r\n"), 0);
  // 65538 is 0x10002, so two bits are set. They turn on the ruler and the base line, while the
  // data points stay off.
  EXPECT_EQ(R().fft[0]->window.display.ruler, 1);
  EXPECT_EQ(R().fft[0]->window.display.baseLine, 1);
  EXPECT_EQ(R().fft[0]->window.display.dataPoints, 0);
}

TEST_F(ResultWindowsTest, MonteCarloOptions) {
  // The first Status=On stands before any Analysis line and so belongs to no analysis; the check
  // that Transient still has option 1 depends on that. The distribution name is matched without
  // regard to case.
  ASSERT_EQ(Load("11.01",
                 "[Monte Carlo Options]\r\nStatus=On\r\nAnalysis=AC\r\nStatus=On\r\n"
                 "Distribution=worst case\r\nNumber of Runs=25\r\nSeed=7\r\nAnalysis=Bogus\r\n"
                 "Zero Tolerance=True\r\n"),
            0);
  const MonteCarloOptions& ac = doc_->Analysis(kAnalysisAC)->monteCarlo;
  // One word holds both the on flag and the distribution: "worst case" gives 3, combined with
  // kMonteCarloOn.
  EXPECT_EQ(ac.option, kMonteCarloOn | 3);
  EXPECT_EQ(ac.runs, "25");
  EXPECT_EQ(ac.seed, "7");
  EXPECT_EQ(ac.zeroTolerance, 1);                                       // "Bogus" keeps the AC selection
  EXPECT_EQ(doc_->Analysis(kAnalysisTransient)->monteCarlo.option, 1);  // no line: Normal

  const std::string v11 = Text(kCircuitVersionCurrent);
  // The section is searched for as one string, so the order of the keys is checked as well. The
  // distribution is written in its own spelling, "Worst Case", not as it was typed in the file.
  EXPECT_NE(
      v11.find("[Monte Carlo Options]\r\nAnalysis=AC\r\nStatus=On\r\nZero Tolerance=True\r\n"
               "Eliminate Outliers=False\r\nDistribution=Worst Case\r\nNumber of Runs=25\r\nSeed=7\r\n"),
      std::string::npos);
  EXPECT_EQ(Count(v11, "[Monte Carlo Options]"), 6u);
  const std::string v8 = Text(FileVersion(8, 0));
  EXPECT_EQ(Count(v8, "[Monte Carlo Options]"), 3u);
  EXPECT_EQ(v8.find("Eliminate Outliers"), std::string::npos);
  EXPECT_EQ(Count(Text(FileVersion(7, 0)), "Seed="), 0u);
}

TEST_F(ResultWindowsTest, HistogramIntervalsAnd3DColourScheme) {
  auto mc = std::make_unique<MonteCarloWindow>();
  mc->autoRange[0] = 0;
  mc->gridSpacing[0] = "1m";
  mc->expression.windowKind = kDocKindMonteCarlo;
  mc->expression.pmExpression = "Peak_Y(v(1),1,1)";
  R().monteCarlo[0].push_back(std::move(mc));
  auto g = std::make_unique<Graph3DWindow>();
  g->colorScheme = 6;
  g->expression.windowKind = kDocKindGraph3D;
  g->expression.pmExpression = "High_Y(v(2),1)";
  g->expression.zData = 3;
  R().graph3D[1].push_back(std::move(g));

  // 7.0 describes the histogram by a number of intervals and has no grid spacing keys; 10.0 has
  // the spacing, quoted. Colour scheme 6 is written as 0 for 10.0 and as 6 for the current
  // version.
  const std::string v7 = Text(FileVersion(7, 0));
  EXPECT_NE(v7.find("Intervals=11\r\n"), std::string::npos);
  EXPECT_EQ(v7.find("GridSpacing"), std::string::npos);
  const std::string v10 = Text(FileVersion(10, 0));
  EXPECT_NE(v10.find("GridSpacingX=\"1m\"\r\n"), std::string::npos);
  EXPECT_NE(v10.find("\r\nColor=0\r\n"), std::string::npos);
  const std::string v11 = Text(kCircuitVersionCurrent);
  EXPECT_NE(v11.find("\r\nColor=6\r\n"), std::string::npos);
  EXPECT_NE(v11.find("PMExpression=High_Y(v(2),1)\r\nXData=0\r\nZData=3\r\n"), std::string::npos);

  // The loader is called directly because Load would throw away the windows built above. What the
  // file holds is added behind them, hence index 1 and back() below.
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "a.cir", v7, kOpenQuiet), 0);
  ASSERT_EQ(R().monteCarlo[0].size(), 2u);  // the one kept and the one read
  EXPECT_EQ(R().monteCarlo[0][1]->expression.pmExpression, "Peak_Y(v(1),1,1)");
  EXPECT_EQ(R().graph3D[1].back()->colorScheme, 0);  // scheme 6 is unknown to 7.0
}

TEST_F(ResultWindowsTest, PerformanceCurvesOfOldAndNewFiles) {
  // 6.0: the expression comes from its parts, even beside a PMExpression.
  ASSERT_EQ(Load("6.00",
                 "[Performance]\r\nAnalysis=Transient\r\n[Performance WaveForm]\r\nPlotNum=0\r\n"
                 "PMExpression=ignored\r\nFunction=Rise_Time\r\nExpression=v(out)\r\nArg 0=1\r\n"
                 "Arg 1=0.1\r\nArg 2=0.9\r\n[Performance WaveForm]\r\nPlotNum=10\r\n"
                 "PMExpression=X\r\n"),
            0);
  ASSERT_EQ(R().performance[0].size(), 1u);
  const PerformanceWindow& w = *R().performance[0][0];
  ASSERT_EQ(w.curves.size(), 2u);
  // Plot numbers outside the range become 1: both 0 and 10 do, so a number that is too large is
  // not held to the upper end.
  EXPECT_EQ(w.curves[0].plotNumber, 1);
  // The parts are joined as function, expression, boolean and arguments. There is no Boolean line,
  // so the first 1 is the default, followed by Arg 0 to Arg 2: 1, 0.1 and 0.9.
  EXPECT_EQ(w.curves[0].expression.pmExpression, "Rise_Time(v(out),1,1,0.1,0.9)");
  EXPECT_EQ(w.curves[1].plotNumber, 1);
  EXPECT_EQ(w.curves[1].aliasId, 1);

  // Distortion quantities a file does not parse get the defaults.
  ASSERT_EQ(Load("11.01",
                 "[Performance]\r\nAnalysis=ImDistortion\r\n[Performance WaveForm]\r\n"
                 "WhatToPlot=nonsense\r\nWhatToPlotY=nonsense\r\n[Performance]\r\nAnalysis=DC\r\n"
                 "[Performance WaveForm]\r\nWhatToPlot=\r\nWhatToPlotY=\r\nPMExpression=TMIN\r\n"),
            0);
  // The index into performance is the analysis kind, 4 for ImDistortion and 2 for DC. The defaults
  // depend on the kind, and they apply to text that does not parse ("nonsense") as well as to
  // empty values.
  EXPECT_EQ(R().performance[4][0]->curves[0].expression.quantity, 0x250u);
  EXPECT_EQ(R().performance[4][0]->curves[0].expression.quantityY, 0x14344240u);
  EXPECT_EQ(R().performance[2][0]->curves[0].expression.quantity, 0x248u);
  EXPECT_EQ(R().performance[2][0]->curves[0].expression.quantityY, 0xA220u);
  EXPECT_EQ(R().performance[2][0]->curves[0].expression.pmExpression, "TMIN");

  // A curve with a Phase_Margin expression for a 6.0 target: High_X parts.
  PerformanceWindow& dc = *R().performance[2][0];
  dc.curves[0].expression.pmExpression = "Phase_Margin(v(1),1)";
  // 6.0 stores a curve in parts, so the expression is taken apart: v(1) becomes the Expression
  // line and the 1 after it the Boolean line. Phase_Margin itself is not written as the function
  // name.
  const std::string v6 = Text(FileVersion(6, 0));
  EXPECT_NE(v6.find("[Performance WaveForm]\r\n;DC\r\nFunction=High_X\r\nExpression=v(1)\r\nBoolean=1\r\n"),
            std::string::npos);
}

TEST_F(ResultWindowsTest, PerformancePagesCarryOnlyHeights) {
  auto w = std::make_unique<PerformanceWindow>();
  w->pages.emplace_back();
  w->pages[0].heights[2] = 0.5;
  R().performance[0].push_back(std::move(w));
  const std::string v10 = Text(FileVersion(10, 0));
  const std::size_t page = v10.find("[APage]");
  ASSERT_NE(page, std::string::npos);
  // The slice runs from the [APage] header to the next section. Having no '=' in it means that
  // 10.0 gets the bare header, without the height.
  EXPECT_EQ(v10.substr(page, v10.find('[', page + 1) - page).find('='), std::string::npos);
  const std::string v11 = Text(kCircuitVersionCurrent);
  EXPECT_NE(v11.find("[APage]\r\nHeight_2=0.5\r\n"), std::string::npos);
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "p.cir", v11, kOpenQuiet), 0);
  ASSERT_EQ(R().performance[0].size(), 2u);
  ASSERT_EQ(R().performance[0][1]->pages.size(), 1u);
  EXPECT_EQ(R().performance[0][1]->pages[0].heights[2], 0.5);
  // The page was read into the performance window that precedes it. It must not also land in the
  // pages of the analysis itself.
  EXPECT_TRUE(doc_->Analysis(0)->pages.empty());
}

// Every kind of window with a curve, written and read back at 11.01.
TEST_F(ResultWindowsTest, RoundTripOfEveryWindowKind) {
  auto fft = std::make_unique<FFTWindow>();
  fft->window.title = "Spectrum";
  fft->fft.max = "10Meg";
  fft->fft.nPts = "4096";
  fft->fft.autoScaleHarmonics = "10";
  fft->tools.position = 2;
  ResultCurve* c = fft->AddCurve(kDocKindFFT);
  c->fftExpression = "v(out)";
  c->what = 1664;
  c->windowFunction = 209;
  c->refFreq = "1k";
  c->rangeMax[1] = 2.5;
  c->linearX = 1;
  R().fft.push_back(std::move(fft));

  auto pm = std::make_unique<PerformanceWindow>();
  pm->analysisKind = kAnalysisHmDistortion;
  pm->numOutFile = "out.txt";
  pm->numOutGroupBy = 1;
  ResultCurve* p = pm->AddCurve(kDocKindPerformance);
  p->expression.bufferName = "H2";
  p->expression.designator = 0;
  p->expression.quantity = 0x248;
  p->expression.quantityY = 0xA220;
  p->expression.harmonic = 3;
  p->expression.cases.tempCase = kCountAll;
  p->showLabels = 1;
  p->plotNumber = 4;
  R().performance[3].push_back(std::move(pm));

  auto mc = std::make_unique<MonteCarloWindow>();
  mc->analysisKind = kAnalysisDC;
  mc->expression.windowKind = kDocKindMonteCarlo;
  mc->expression.analysisKind = kAnalysisDC;
  mc->expression.pmExpression = "Y_Level(I(R1),1,1,2.5)";
  mc->barCount = "12";
  mc->showHits = 1;
  R().monteCarlo[2].push_back(std::move(mc));

  const std::string text = Text(kCircuitVersionCurrent);
  // Moving the windows out keeps the originals for the comparisons below and leaves the document
  // without any, so the sizes of 1 count just what was read.
  std::unique_ptr<ResultWindows> saved = std::move(doc_->resultWindows);
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "t.cir", text, kOpenQuiet), 0);
  ResultWindows& back = R();
  ASSERT_EQ(back.fft.size(), 1u);
  EXPECT_EQ(back.fft[0]->window.title, "Spectrum");
  EXPECT_EQ(back.fft[0]->fft, saved->fft[0]->fft);
  EXPECT_EQ(back.fft[0]->tools.position, 2);
  ASSERT_EQ(back.fft[0]->curves.size(), 1u);
  const ResultCurve& fc = back.fft[0]->curves[0];
  EXPECT_EQ(fc.fftExpression, "v(out)");
  EXPECT_EQ(fc.what, 1664);
  EXPECT_EQ(fc.windowFunction, 209);
  EXPECT_EQ(fc.refFreq, "1k");
  EXPECT_EQ(fc.rangeMax[1], 2.5);
  EXPECT_EQ(fc.linearX, 1);
  // linearY was not set on the curve, so -1 is its initial value. It has to survive the trip and
  // not turn into 0 or 1.
  EXPECT_EQ(fc.linearY, -1);

  ASSERT_EQ(back.performance[3].size(), 1u);
  const PerformanceWindow& bp = *back.performance[3][0];
  EXPECT_EQ(bp.numOutFile, "out.txt");
  EXPECT_EQ(bp.numOutGroupBy, 1);
  ASSERT_EQ(bp.curves.size(), 1u);
  EXPECT_EQ(bp.curves[0].expression, saved->performance[3][0]->curves[0].expression);
  EXPECT_EQ(bp.curves[0].showLabels, 1);
  EXPECT_EQ(bp.curves[0].plotNumber, 4);

  ASSERT_EQ(back.monteCarlo[2].size(), 1u);
  EXPECT_EQ(back.monteCarlo[2][0]->expression, saved->monteCarlo[2][0]->expression);
  EXPECT_EQ(back.monteCarlo[2][0]->barCount, "12");
  EXPECT_EQ(back.monteCarlo[2][0]->showHits, 1);

  // Read and written again: the same curve sections.
  auto curves = [](const std::string& t) {
    // Two slices are compared: from the first performance curve to [FFT], and from the first FFT
    // curve to [Pane]. This relies on the performance windows being written before the FFT ones
    // and on no [Pane] coming earlier.
    const std::size_t a = t.find("[Performance WaveForm]"), b = t.find("[FFT]"), c = t.find("[FFT WaveForm]");
    return t.substr(a, b - a) + t.substr(c, t.find("[Pane]") - c);
  };
  EXPECT_EQ(curves(Text(kCircuitVersionCurrent)), curves(text));
}

// Plot objects of the analysis windows and of a result window.
TEST_F(ResultWindowsTest, PlotObjectsByTarget) {
  AnalysisSettings& tran = *doc_->Analysis(kAnalysisTransient);
  // The second object starts in the [Transient] section, but its Analysis=AC line moves it to the
  // AC settings, which is why one object is left here. Its w=2 becomes the curve number, and the
  // two Text lines are joined with a line break.
  ASSERT_EQ(Load("11.01",
                 "[Transient]\r\n[AObject]\r\nObject=Poly\r\nFirst=Yes\r\nPos=MIN,1.5k\r\nPos=2.5,MAX\r\n"
                 "CreatedBy=curve_fit\r\nOrder=auto\r\nXMin=1u\r\n"
                 "[AObject]\r\nObject=Text\r\nw=2\r\nAnalysis=AC\r\nText=\"moved\"\r\nText=\"on\"\r\n"
                 "Pos=1,2,3,4\r\nPage=\"P2\"\r\n"),
            0);
  ASSERT_EQ(tran.objects.size(), 1u);
  const PlotObject& poly = tran.objects[0];
  ASSERT_EQ(poly.vertices.size(), 2u);
  // kind tells for x and y whether a coordinate is a number (0), MIN (1) or MAX (2). "MIN,1.5k"
  // gives kind[0] = 1 and y = 1500; "2.5,MAX" gives kind[1] = 2.
  EXPECT_EQ(poly.vertices[0].kind[0], 1);
  EXPECT_EQ(poly.vertices[0].y, 1500.0);
  EXPECT_EQ(poly.vertices[1].kind[1], 2);
  EXPECT_EQ(poly.order, -1);
  EXPECT_EQ(poly.creator, kCreatedCurveFit);
  EXPECT_EQ(poly.first, 1);
  ASSERT_EQ(doc_->Analysis(kAnalysisAC)->objects.size(), 1u);
  const PlotObject& moved = doc_->Analysis(kAnalysisAC)->objects[0];
  EXPECT_EQ(moved.text, "moved\r\non");
  EXPECT_EQ(moved.curve, 2);
  EXPECT_EQ(moved.pos[3], 4.0);
  EXPECT_EQ(moved.page, "P2");

  tran.objects[0].creator = kCreatedByUser;
  // With the kind back at 0 the stored number counts again, so the second vertex is written as
  // "2.5,1.5k" and no longer as "2.5,MAX".
  tran.objects[0].vertices[1].kind[1] = 0;
  tran.objects[0].vertices[1].y = 1500;
  PlotObject label;
  label.type = 12;
  label.text = "H2";
  label.creator = kCreatedDistLabel;
  PlotObject empty;
  empty.type = 12;
  PlotObject tag;
  tag.type = 17;
  tag.text = "p";
  PlotObject block;
  block.type = 19;
  PlotObject fit;
  fit.type = 1;
  fit.creator = kCreatedCurveFit;
  fit.order = -1;
  // The references poly and tran.objects share storage, so poly is not to be used after these
  // additions. The list now holds poly, label, empty, tag, block and fit, in that order.
  for (const PlotObject& o : {label, empty, tag, block, fit}) tran.objects.push_back(o);

  const std::string v11 = Text(kCircuitVersionCurrent);
  EXPECT_NE(v11.find("First=Yes\r\nPos=MIN,1.5k\r\nPos=2.5,1.5k\r\n"), std::string::npos);
  EXPECT_NE(v11.find("CreatedBy=DIST_LABELWAVEFORM\r\n"), std::string::npos);
  EXPECT_NE(v11.find("Order=Auto\r\n"), std::string::npos);
  EXPECT_NE(v11.find("Object=TitleBlock"), std::string::npos);
  // Five of the six Transient objects are written, and the text object moved to AC makes six.
  EXPECT_EQ(Count(v11, "[AObject]"), 6u);  // the empty text is left out
  // 10.0 has no CreatedBy key. A distortion label is marked with LabelWaveform=True instead, from
  // which the reader below gets kCreatedDistLabel back.
  const std::string v10 = Text(FileVersion(10, 0));
  EXPECT_NE(v10.find("LabelWaveform=True\r\n"), std::string::npos);
  EXPECT_EQ(v10.find("CreatedBy"), std::string::npos);
  EXPECT_EQ(v10.find("Object=TitleBlock"), std::string::npos);
  const std::string v8 = Text(FileVersion(8, 0));
  EXPECT_EQ(v8.find("Object=PTag"), std::string::npos);
  EXPECT_NE(v8.find("[AObject]\r\nAnalysis=AC\r\n"), std::string::npos);

  // Read back: the objects and the label's creator.
  doc_->Analysis(kAnalysisAC)->objects.clear();
  // Both lists are emptied before reading, so the counts below come from the 10.0 text alone.
  tran.objects.clear();
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "o.cir", v10, kOpenQuiet), 0);
  ASSERT_EQ(tran.objects.size(), 4u);  // poly, label, tag, fit: no empty text, no title block at 10.0
  EXPECT_EQ(tran.objects[1].creator, kCreatedDistLabel);
  EXPECT_EQ(tran.objects[1].text, "H2");
  EXPECT_EQ(doc_->Analysis(kAnalysisAC)->objects.size(), 1u);
}

TEST_F(ResultWindowsTest, CurveFitOrdersAreHeldToTheirRange) {
  AnalysisSettings& tran = *doc_->Analysis(kAnalysisTransient);
  std::string text = "[Transient]\r\n";
  for (const char* order : {"12", "0", "-5", "4", "AUTO", "4294967295"})
    text += std::string("[AObject]\r\nObject=Poly\r\nFirst=Yes\r\nCreatedBy=curve_fit\r\nOrder=") + order +
            "\r\n";
  ASSERT_EQ(Load("11.01", text.c_str()), 0);
  ASSERT_EQ(tran.objects.size(), 6u);
  // Orders are held to 1 through 8: 12 gives 8, while 0 and -5 give 1. AUTO in any case is -1.
  // 4294967295 must end as 8: if it wrapped to a 32-bit -1, it would be taken for Auto.
  const int expected[] = {8, 1, 1, 4, -1, 8};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(tran.objects[i].order, expected[i]) << i;
}

TEST_F(ResultWindowsTest, ResultWindowObjectsFollowTheirWindow) {
  auto mc = std::make_unique<MonteCarloWindow>();
  mc->expression.windowKind = kDocKindMonteCarlo;
  PlotObject tag;
  tag.type = 8;
  tag.curve = 1;
  tag.pos[0] = 0.25;
  SetFormatSpec(&tag.format, "4");
  mc->objects.push_back(tag);
  R().monteCarlo[0].push_back(std::move(mc));
  const std::string v11 = Text(kCircuitVersionCurrent);
  // No other plot object exists in this document, so the first [AObject] is the histogram's tag.
  const std::size_t at = v11.find("[AObject]");
  ASSERT_NE(at, std::string::npos);
  const std::string section = v11.substr(at, v11.find('[', at + 1) - at);
  EXPECT_EQ(section.find("w="), std::string::npos);  // histograms have no curve references
  // An object of a result window belongs to the window section before it, so no Analysis line is
  // written. The reader relies on that order to put it back.
  EXPECT_EQ(section.find("Analysis="), std::string::npos);
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "m.cir", v11, kOpenQuiet), 0);
  ASSERT_EQ(R().monteCarlo[0].size(), 2u);
  ASSERT_EQ(R().monteCarlo[0][1]->objects.size(), 1u);
  EXPECT_EQ(R().monteCarlo[0][1]->objects[0].pos[0], 0.25);
  EXPECT_EQ(R().monteCarlo[0][1]->objects[0].format, R().monteCarlo[0][0]->objects[0].format);
  EXPECT_TRUE(doc_->Analysis(kAnalysisTransient)->objects.empty());

  // With no window before it, an [AObject] is passed over.
  ASSERT_EQ(Load("11.01", "[AObject]\r\nObject=Line\r\n"), 0);
  EXPECT_TRUE(doc_->Analysis(kAnalysisTransient)->objects.empty());
}

TEST_F(ResultWindowsTest, TransferFunctionSettings) {
  std::string body = "[TF]\r\n";
  // Two outputs more than there are slots. The surplus must be dropped without overwriting the
  // last slot, which the check of the final element shows.
  for (int n = 0; n < kTransferFunctionOutputs + 2; ++n) body += "Output=V(" + std::to_string(n) + ")\r\n";
  body += "Input Source=V1\r\nPlace Text=True\r\nTextGrid=5,6\r\n";
  ASSERT_EQ(Load("10.00", body), 0);
  const TransferFunctionSettings& tf = doc_->fileSettings.transferFunction;
  EXPECT_EQ(tf.resultPresent, 1);
  EXPECT_EQ(tf.outputs[kTransferFunctionOutputs - 1],
            "V(" + std::to_string(kTransferFunctionOutputs - 1) + ")");
  EXPECT_EQ(tf.inputSource, "V1");
  // TextGrid counts in steps of 8 pixels: 5,6 becomes 40,48. The current version writes the pixels
  // back under TextPx.
  EXPECT_EQ(tf.textPosition[1], 48);
  const std::string v11 = Text(kCircuitVersionCurrent);
  EXPECT_NE(v11.find("Output=V(9)\r\nInput Source=V1\r\nPlace Text=True\r\nTextPx=40,48\r\n"),
            std::string::npos);
  EXPECT_EQ(Text(FileVersion(5, 20)).find("[TF]"), std::string::npos);
  doc_->fileSettings.transferFunction = TransferFunctionSettings{};
  EXPECT_EQ(Text(kCircuitVersionCurrent).find("[TF]"), std::string::npos);  // no results, nothing written
}

TEST_F(ResultWindowsTest, DistortionNumericOutputColumns) {
  auto pm = std::make_unique<PerformanceWindow>();
  pm->analysisKind = kAnalysisHmDistortion;
  DistQuantity thd;
  thd.code = 0x248;
  thd.scaleFactor = "Auto";
  DistQuantity h3;
  h3.code = kQuantityHarmonic | 0x200;
  h3.index = 3;
  h3.show = 0;
  SetFormatSpec(&h3.format, "5");
  pm->quantities = {thd, h3};
  // Each column holds an index into quantities, or -1 for none: column 0 shows h3, column 1
  // nothing and column 2 thd.
  pm->columns = {1, -1, 0};
  R().performance[kAnalysisHmDistortion].push_back(std::move(pm));

  const std::string v10 = Text(FileVersion(10, 0));
  EXPECT_EQ(Count(v10, "[DistNumOut]"), 189u);  // every column of a harmonic window
  // The key is the quantity code, with ":3" for the harmonic index, and the value is the column
  // number. Column 1 is empty but still gets a bare section.
  EXPECT_NE(v10.find("[DistNumOut]\r\n0x80200:3=0\r\nShow=False\r\nFormat=5\r\nScaleUnits\r\n"),
            std::string::npos);
  EXPECT_NE(v10.find("[DistNumOut]\r\n\r\n[DistNumOut]\r\n0x248=2\r\nShow=True\r\nScaleFactor=\"Auto\"\r\n"),
            std::string::npos);
  EXPECT_EQ(Text(FileVersion(9, 0)).find("[DistNumOut]"), std::string::npos);
  // An intermodulation window writes up to its last column showing a quantity.
  auto im = std::make_unique<PerformanceWindow>();
  im->analysisKind = kAnalysisImDistortion;
  im->quantities = {thd};
  im->columns = {-1, 0, -1, -1};
  R().performance[kAnalysisImDistortion].push_back(std::move(im));
  // The last column in use is number 1, so two sections are added to the 189 of the harmonic
  // window; the two unused columns behind it are left out.
  EXPECT_EQ(Count(Text(FileVersion(10, 0)), "[DistNumOut]"), 189u + 2u);
  R().performance[kAnalysisImDistortion].clear();

  // Read back into a new window that gets the same quantity list; a
  // quantity text that does not parse changes nothing.
  DistortionQuantityCodec codec;
  const std::vector<DistQuantity> listed = {thd, h3};
  codec.makeTables = [&listed](PerformanceWindow& w) {
    w.quantities = listed;
    for (DistQuantity& q : w.quantities) {
      // Code and index alone are kept, so the show flag, format and scale factor compared at the
      // end can have come from nowhere but the file.
      DistQuantity fresh;
      fresh.code = q.code;
      fresh.index = q.index;
      q = fresh;
    }
  };
  SetDistortionQuantityCodec(codec);
  std::string text = v10;
  // Two bad entries are added: a quantity name that does not parse, followed by a Show line, and
  // column 999, beyond the 189 there are. Neither may alter the columns or the quantities.
  text.insert(text.find("0x248=2"), "nonsense=1\r\nShow=False\r\n");
  text.insert(text.find("0x80200:3=0"), "0x248=999\r\n");
  // The text is cut at [Performance] because Load supplies its own [Main] header.
  ASSERT_EQ(Load("10.00", text.substr(text.find("[Performance]"))), 0);
  // The codec is shared beyond this document and its makeTables refers to the local list, so it is
  // removed once the load is done.
  SetDistortionQuantityCodec({});
  ASSERT_EQ(R().performance[kAnalysisHmDistortion].size(), 1u);
  const PerformanceWindow& read = *R().performance[kAnalysisHmDistortion][0];
  ASSERT_EQ(read.columns.size(), 189u);
  EXPECT_EQ(read.columns[0], 1);
  EXPECT_EQ(read.columns[1], -1);
  EXPECT_EQ(read.columns[2], 0);
  EXPECT_EQ(read.quantities[0], thd);
  EXPECT_EQ(read.quantities[1], h3);
}

TEST(PerformanceFunctions, ComposeAndParse) {
  PerformanceFunction f;
  // Blanks around the name and its case are ignored in the lookup.
  f.index = PerformanceFunctionRowIndex(" x_range ");
  ASSERT_EQ(f.index, 18);
  f.expression = "v(a,b)";
  f.args[0] = 1;
  f.args[1] = -0.5;
  f.args[2] = 2e-9;
  const std::string text = ComposePerformanceExpression(f);
  EXPECT_EQ(text, "X_Range(v(a,b),1,1,-0.5,2e-09)");
  // f had no boolean and the composed text got the default 1. Parsing returns that 1, so f needs
  // it too before the two can be equal. The comma inside v(a,b) must not split the expression.
  f.boolean = "1";
  EXPECT_EQ(ParsePerformanceExpression(text), f);
  EXPECT_EQ(ParsePerformanceExpression("Nothing(v(1))").index, -1);
  EXPECT_EQ(ComposePerformanceExpression(PerformanceFunction{}), "");
  PerformanceFunction user;
  // For a user function the expression already holds the whole call, so it is returned as it is,
  // with no name, boolean or arguments put around it.
  user.index = kUserPerformanceFunction + 2;
  user.expression = "MyFn(v(1))";
  EXPECT_EQ(ComposePerformanceExpression(user), "MyFn(v(1))");
}

}  // namespace
}  // namespace orvx
