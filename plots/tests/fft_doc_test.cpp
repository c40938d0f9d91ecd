// The FFT window's document over a synthetic transient plot: the spectrum
// of a known waveform against numpy (fft_doc_reference.py made the
// tables), the function table, two-sided spectra, the Fourier integral,
// the messages of bad rows and the incremental update of stepped runs.
#include "plots/fourier/fft_doc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <algorithm>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "circuit/file/result_windows.h"
#include "core/math/data_windows.h"
#include "core/services/expression_service.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// Values of fft_doc_reference.py (numpy.fft on the same samples).
const double kAmplitude[] = {0.1,
                             0.999980723572584,
                             3.62567251343329e-17,
                             0.299947956749345,
                             7.27149518961324e-17,
                             1.29136759203942e-16,
                             4.78989175400196e-17,
                             9.61074868059895e-17,
                             5.63896164804131e-17};
const double kReal[] = {0.1,
                        -2.00794242344315e-16,
                        -1.7146733241902e-17,
                        0.143802710717785,
                        -2.87199160957562e-17,
                        -2.49735019421584e-17,
                        1.46528259054394e-18,
                        1.08259426738952e-17,
                        5.63529802236038e-17};
const double kImag[] = {-0,
                        0.999980723572584,
                        3.19458863799022e-17,
                        0.263229096317873,
                        6.6802923953294e-17,
                        1.26698961236633e-16,
                        4.78764999601626e-17,
                        9.54958008782846e-17,
                        -2.03235497052043e-18};
const double kPhase1 = 90, kPhase3 = 61.3521102434589;
const double kIhd3 = 29.9953738785819;
const int kPhaseBins[] = {0, 1, 3, 13, 19, 29, 35, 45, 51, 61, 63};

using Points = std::vector<std::pair<double, double>>;

// A transient plot whose curves hold one run per branch of 401 points over
// 0 .. 1 ms.
class SourcePlot : public CG2DDoc {
 public:
  SourcePlot() : CG2DDoc(kAnalysisTransient, kPlotNoPerformanceTexts) {}
  void AddCurves(std::vector<std::string> names) {
    EXPECT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, static_cast<int>(names.size())), 0);
    recordCount = recordCapacity = recordTotal;
    columns.assign(names.size() + 1, {});
    for (std::size_t i = 0; i < names.size(); ++i) {
      plotRecords[i].expressionText[0] = "T";
      plotRecords[i].expressionText[1] = names[i];
      plotRecords[i].axisMark[0] = 'T';
      plotRecords[i].xColumn = 0;
      plotRecords[i].yColumn = static_cast<int>(i) + 1;
    }
  }
  // One run of every curve: curve i's function of t.
  void AddRun(const std::vector<std::function<double(double)>>& f, int points = 401) {
    const int first = static_cast<int>(columns[0].size());
    for (int k = 0; k < points; ++k) {
      const double t = k * 1e-3 / (points - 1);
      columns[0].push_back(t);
      for (std::size_t i = 0; i < f.size(); ++i) columns[i + 1].push_back(f[i](t));
    }
    for (int i = 0; i < recordCount; ++i) {
      plotRecords[i].firstPoint.push_back(first);
      plotRecords[i].lastPoint.push_back(first + points - 1);
      plotRecords[i].currentPoint = first + points - 1;
    }
    BranchRecord r;
    r.caseNumber = static_cast<int>(branches.size());
    r.runRange[1] = 1e-3;
    branches.push_back(r);
  }
  const double* GetPointValue(CThread*, int column, int index) override {
    static const double zero = 0;
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return &zero;
    const auto& v = columns[static_cast<std::size_t>(column)];
    return index >= 0 && static_cast<std::size_t>(index) < v.size() ? &v[static_cast<std::size_t>(index)]
                                                                    : &zero;
  }
  std::vector<std::vector<double>> columns;
};

double Waveform(double t) {
  const double w = 2 * M_PI * 1e3;
  return 0.1 + std::sin(w * t) + 0.3 * std::sin(3 * w * t + 0.5);
}
double Sine(double t) { return std::sin(2 * M_PI * 1e3 * t); }

class FFTDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    doc.BindToSource(source);
    doc.assumeView = true;
    doc.fft.lowerLimit = "0";
    doc.fft.upperLimit = "1m";
    doc.fft.numberOfPoints = "64";
  }
  static Points PointsIn(CFFTDoc& d, int curve, int branch) {
    Points out;
    const PlotWaveform& c = d.plotRecords[curve];
    if (static_cast<std::size_t>(branch) >= c.firstPoint.size()) return out;
    for (int p = c.firstPoint[branch]; p >= 0 && p <= c.lastPoint[branch]; ++p) {
      const double x = *d.GetPointValue(nullptr, c.xColumn, p);
      out.emplace_back(x, *d.GetPointValue(nullptr, c.yColumn, p));
    }
    return out;
  }
  Points PointsOf(int curve, int branch = 0) { return PointsIn(doc, curve, branch); }
  std::string Messages() const {
    std::string all;
    for (const MessageRecord& m : host.dialogs) all += m.text + "|";
    return all;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  SourcePlot source;
  CFFTDoc doc;
};

TEST_F(FFTDoc, SpectrumAgreesWithNumpyForEveryFunction) {
  source.AddCurves({"V(1)"});
  source.AddRun({Waveform});
  const int functions[] = {kFFTFunctionMag,  kFFTFunctionDb,    kFFTFunctionReal,
                           kFFTFunctionIMag, kFFTFunctionPhase, kFFTFunctionIhd,
                           kFFTFunctionThd,  kFFTFunctionHarmn, kFFTFunctionDbHarmn};
  for (const int f : functions) doc.AddFFTRow("v(1)", f).fft.refText = "1k";
  doc.fft.phaseLimit = "-100";
  ASSERT_EQ(doc.UpdateFFT(0), 0) << Messages() << doc.messageText;
  ASSERT_EQ(doc.recordCount, 9);
  const double tol = 1e-9;
  const Points mag = PointsOf(0), db = PointsOf(1), re = PointsOf(2), im = PointsOf(3), ph = PointsOf(4),
               ihd = PointsOf(5), thd = PointsOf(6), harmn = PointsOf(7), dbh = PointsOf(8);
  ASSERT_EQ(mag.size(), 64u);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(mag[k].first, 1000.0 * k, 1e-6);
    EXPECT_NEAR(mag[k].second, kAmplitude[k], tol);
    // dB only where the line stands above the rounding noise.
    if (kAmplitude[k] > 1e-3) {
      EXPECT_NEAR(db[k].second, 20 * std::log10(kAmplitude[k]), 1e-6);
      EXPECT_NEAR(dbh[k].second, 20 * std::log10(kAmplitude[k] / kAmplitude[1]), 1e-6);
    }
    EXPECT_NEAR(re[k].second, kReal[k], tol);
    EXPECT_NEAR(im[k].second, kImag[k], tol);
    EXPECT_NEAR(harmn[k].second, kAmplitude[k] / kAmplitude[1], tol);
    EXPECT_GE(db[k].second, -240);
  }
  // Phase only where the magnitude reaches -100 dB.
  std::vector<int> phaseBins;
  for (const auto& q : ph) phaseBins.push_back(static_cast<int>(std::lround(q.first / 1000)));
  EXPECT_EQ(phaseBins, std::vector<int>(std::begin(kPhaseBins), std::end(kPhaseBins)));
  ASSERT_GE(ph.size(), 3u);
  EXPECT_NEAR(ph[1].second, kPhase1, 1e-6);
  EXPECT_NEAR(ph[2].first, 3000, 1e-6);
  EXPECT_NEAR(ph[2].second, kPhase3, 1e-6);
  // Distortion with the reference at bin 1: 0 up to it, then percent.
  EXPECT_EQ(ihd[0].second, 0);
  EXPECT_EQ(ihd[1].second, 0);
  EXPECT_NEAR(ihd[3].second, kIhd3, 1e-7);
  EXPECT_NEAR(thd[3].second, kIhd3, 1e-7);
  EXPECT_NEAR(thd[8].second, kIhd3, 1e-7);  // cumulative: nothing more above
  EXPECT_EQ(thd[40].second, 0);             // above count / 2
  EXPECT_EQ(doc.plotRecords[0].label[0], "F");
  EXPECT_EQ(doc.plotRecords[5].label[1], "IHD(Harm(v(1)))");
  EXPECT_EQ(doc.plotRecords[0].axisMark[0], kXKindFrequency);
  // Each curve's branch record: the transform's flag and size, and the
  // display mode of percent figures and phases.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(doc.plotRecords[i].branches.empty());
    const PlotBranchRecord& r = doc.plotRecords[i].branches[0];
    EXPECT_TRUE(r.displayFlags & 0x80000);
    EXPECT_EQ(r.transformSize, 8192);
    EXPECT_EQ(r.transformMode, i == 4 ? 128 : i == 5 || i == 6 ? 0x4000 : 0);
  }
}

TEST_F(FFTDoc, OneKilohertzSineOver1msWith8192PointsPeaksAtOne) {
  source.AddCurves({"V(OUT)"});
  source.AddRun({Sine}, 4001);
  doc.fft.numberOfPoints = "8192";
  source.plotRecords[0].style.lineColor = 0x0000FF;
  doc.AddFFTRow("V(OUT)", kFFTFunctionMag);
  EXPECT_EQ(doc.rows[0].style.lineColor, 0x0000FFu);  // the waveform's colour
  doc.AddFFTRow("V(OUT)", kFFTFunctionMag).fft.window = kWindowHann;
  ASSERT_EQ(doc.UpdateFFT(0), 0) << Messages();
  const Points p = PointsOf(0);
  ASSERT_EQ(p.size(), 8192u);
  EXPECT_NEAR(p[1].first, 1000, 1e-6);
  EXPECT_NEAR(p[1].second, 1, 1e-3);
  EXPECT_LT(p[0].second, 1e-6);
  EXPECT_EQ(doc.plotRecords[1].label[1], "Harm(HAN(V(OUT)))");
  // The Hann window halves the line and spreads half of that to the sides.
  const Points h = PointsOf(1);
  EXPECT_NEAR(h[1].second, 0.5, 1e-3);
  EXPECT_NEAR(h[2].second, 0.25, 1e-3);
  EXPECT_EQ(doc.WindowTitle(), "Fourier:Harm(V(OUT))");
}

// A window bound to its source takes the source's switches, not its
// colours; its rows take the FFT windows' curve styles of the preferences
// by index modulo 10 once there are any, the waveform's colours before.
TEST_F(FFTDoc, ANewWindowKeepsItsOwnColoursAndItsRowsTheFFTCurveStyles) {
  source.AddCurves({"V(OUT)"});
  source.plotRecords[0].style.lineColor = 0x0000FF;
  source.plotStyle.backgroundColour = 0x123456;
  source.displayOptions.dataPoints = 1;
  CFFTDoc window;
  const std::uint32_t own = window.plotStyle.backgroundColour;
  window.BindToSource(source);
  EXPECT_EQ(window.plotStyle.backgroundColour, own);
  EXPECT_EQ(window.displayOptions.dataPoints, 1);
  ProgramGlobals& globals = GetProgramGlobals();
  const auto kept = globals.prefPlotDefaults;
  for (int k = 0; k < 10; ++k) globals.prefPlotDefaults[1].curves[k].lineColor = 0x200 + k;
  for (int i = 0; i < 11; ++i) window.AddFFTRow("V(OUT)", kFFTFunctionMag);
  globals.prefPlotDefaults = kept;
  EXPECT_EQ(window.rows[0].style.lineColor, 0x200u);
  EXPECT_EQ(window.rows[1].style.lineColor, 0x201u);
  EXPECT_EQ(window.rows[10].style.lineColor, 0x200u);
}

TEST_F(FFTDoc, TwoSidedSpectrumOrdersNegativeFrequenciesFirst) {
  source.AddCurves({"V(1)"});
  source.AddRun({Waveform});
  doc.fft.numberOfPoints = "8";
  doc.fft.plotNegativeFrequencies = 1;
  doc.AddFFTRow("V(1)", kFFTFunctionReal);
  for (const int dc : {0, 1}) {
    doc.fft.includeDcHarmonic = dc;
    ASSERT_EQ(doc.UpdateFFT(0), 0);
    std::vector<double> steps;
    for (const auto& point : PointsOf(0)) steps.push_back(std::round(point.first / 1000));
    const std::vector<double> expected =
        dc ? std::vector<double>{-4, -3, -2, -1, 0, 1, 2, 3} : std::vector<double>{-4, -3, -2, -1, 1, 2, 3};
    EXPECT_EQ(steps, expected) << dc;
  }
}

TEST_F(FFTDoc, FourierIntegralGivesHarmonicsPlusOnePoints) {
  source.AddCurves({"V(1)"});
  source.AddRun({Waveform});
  doc.fft.pointsMode = kFourierMethodDirect;
  doc.fft.autoScaleHarmonics = "10";
  doc.AddFFTRow("V(1)", kFFTFunctionMag);
  ASSERT_EQ(doc.UpdateFFT(0), 0) << Messages();
  const Points p = PointsOf(0);
  ASSERT_EQ(p.size(), 11u);
  EXPECT_NEAR(p[1].second, 1, 1e-3);
  EXPECT_NEAR(p[3].second, 0.3, 1e-3);
}

TEST_F(FFTDoc, BadRowsAreMessagesInThePlotAndTheOthersAreDone) {
  source.AddCurves({"V(1)"});
  source.AddRun({Waveform});
  doc.AddFFTRow("V(9)", kFFTFunctionMag);
  doc.AddFFTRow("V(1)", kFFTFunctionHarmn).fft.refText = "1k+";
  ASSERT_EQ(doc.UpdateFFT(0), 0);
  EXPECT_NE(doc.messageText.find("Can't find waveform V(9)."), std::string::npos) << doc.messageText;
  EXPECT_NE(doc.messageText.find("\r\nError: Can't find"), std::string::npos) << doc.messageText;
  ASSERT_NE(doc.MessageObject(), nullptr);
  EXPECT_STREQ(doc.MessageObject()->text, doc.messageText.c_str());
  EXPECT_TRUE(PointsOf(0).empty());
  EXPECT_EQ(doc.plotRecords[0].hidden, kCurveNoPoints);
  // The reference that did not evaluate falls back to bin 1.
  const Points p = PointsOf(1);
  ASSERT_EQ(p.size(), 64u);
  EXPECT_NEAR(p[1].second, 1, 1e-12);
  EXPECT_NEAR(p[3].second, kAmplitude[3] / kAmplitude[1], 1e-9);
}

TEST_F(FFTDoc, PointCountMustBeAPowerOfTwoInRange) {
  source.AddCurves({"V(1)"});
  source.AddRun({Waveform});
  doc.AddFFTRow("V(1)", kFFTFunctionMag);
  // The wait cursor goes off again however the update ends.
  int waiting = 0, shown = 0;
  doc.waitCursor = [&](bool on) { waiting += on ? 1 : -1, shown += on ? 1 : 0; };
  for (const char* bad : {"100", "4", "2097152"}) {
    doc.fft.numberOfPoints = bad;
    host.dialogs.clear();
    EXPECT_EQ(doc.UpdateFFT(0), kFFTUpdateFailed) << bad;
    EXPECT_FALSE(host.dialogs.empty()) << bad;
    EXPECT_EQ(waiting, 0) << bad;
  }
  EXPECT_EQ(shown, 3);
  doc.fft.numberOfPoints = "64";
  doc.fft.upperLimit = "0";
  EXPECT_EQ(doc.UpdateFFT(0), kFFTUpdateFailed);  // an empty span
}

// Memory that runs out while the curves' store is sized ends the update as
// failed, reported, with the wait cursor off and the context's run values
// back; the next update makes the curves.
TEST_F(FFTDoc, OutOfMemoryForTheStoreEndsTheUpdateAndTheNextOneWorks) {
  source.AddCurves({"V(1)"});
  source.AddRun({Sine});
  doc.AddFFTRow("V(1)", kFFTFunctionMag);
  int waiting = 0;
  doc.waitCursor = [&](bool on) { waiting += on ? 1 : -1; };
  doc.runStorage.failNextSizing = 1;
  EXPECT_EQ(doc.UpdateFFT(0), kFFTUpdateFailed);
  EXPECT_EQ(waiting, 0);
  EXPECT_EQ(Messages(), "Out of memory.\n|") << "reported once";
  host.dialogs.clear();
  ASSERT_EQ(doc.UpdateFFT(0), 0) << Messages();
  EXPECT_NEAR(PointsOf(0)[1].second, 1, 1e-3);
}

// A new window's numeric output takes the FFT windows' choices of the
// preferences.
TEST(FFTDocDefaults, TheNumericOutputStartsWithThePreferencesChoices) {
  NumericOutputOptions& fft = GetProgramGlobals().numericOutputDefaults[kNumOutFft];
  const NumericOutputOptions saved = fft;
  fft.flags.fill(0);
  fft.flags[kNumOutMainHeader] = fft.flags[kNumOutWaveformHeader] = 1;
  CFFTDoc doc;
  fft = saved;
  EXPECT_EQ(
      (std::vector<int>{doc.outputPageHeader, doc.outputLimits, doc.outputBranchTitles, doc.outputHeadings}),
      (std::vector<int>{1, 0, 0, 1}));
}

TEST_F(FFTDoc, SteppedRunsBecomeBranchesAndANewRunIsTransformedAlone) {
  source.AddCurves({"V(1)"});
  for (int r = 1; r <= 3; ++r) source.AddRun({[r](double t) { return r * Sine(t); }});
  source.runFinished = 1;
  doc.AddFFTRow("V(1)", kFFTFunctionMag);
  ASSERT_EQ(doc.UpdateFFT(0), 0);
  EXPECT_EQ(doc.branches.size(), 3u);
  EXPECT_EQ(doc.transforms, 3);
  for (int b = 0; b < 3; ++b) EXPECT_NEAR(PointsOf(0, b)[1].second, b + 1, 1e-3);
  source.AddRun({[](double t) { return 4 * Sine(t); }});
  ASSERT_EQ(doc.UpdateFFT(0), 0);
  EXPECT_EQ(doc.transforms, 4) << "only the fourth run is transformed";
  ASSERT_EQ(doc.branches.size(), 4u);
  EXPECT_NEAR(PointsOf(0, 3)[1].second, 4, 1e-3);
  EXPECT_NEAR(PointsOf(0, 0)[1].second, 1, 1e-3);
  // The source stepping back drops the FFT window's last run.
  DropLastPoint(doc);
  EXPECT_EQ(doc.transformedRuns, 3);
  EXPECT_TRUE(PointsOf(0, 3).empty());
}

// A window outliving its circuit has no source any more: its updates find
// nothing to transform.
TEST_F(FFTDoc, AWindowWhoseCircuitClosedUpdatesToNothing) {
  CCTDoc* circuit = NewCTDocument(2);
  ASSERT_NE(circuit, nullptr);
  auto* plot = new SourcePlot();
  plot->AddCurves({"V(1)"});
  plot->AddRun({Sine});
  plot->ownerDoc = circuit;
  circuit->analysisDocs[0] = plot;
  CFFTDoc window;
  window.assumeView = true;
  window.BindToSource(*plot);
  window.fft = doc.fft;
  window.AddFFTRow("V(1)", kFFTFunctionMag);
  circuit->AddResultDocument(&window);
  ASSERT_EQ(window.UpdateFFT(0), 0);
  EXPECT_EQ(PointsIn(window, 0, 0).size(), 64u);
  circuit->OnCloseDocument();
  delete circuit;
  EXPECT_EQ(window.parentPlot, nullptr);
  EXPECT_EQ(window.ownerDoc, nullptr);
  EXPECT_EQ(window.UpdateFFT(0), 0);
  EXPECT_EQ(window.recordCount, 1);
  EXPECT_EQ(window.plotRecords[0].hidden, kCurveNoPoints);
}

// Each run is transformed over its own TSTART .. TMAX: a run of half the
// length has twice the line spacing. The first update gives the window its
// "Main" page.
TEST_F(FFTDoc, EachRunIsTransformedOverItsOwnTimeRange) {
  // TMAX reads the context's end time, as the expression language does.
  struct StopTime : IExpressionService {
    ExpressionOutcome Evaluate(CThread* context, std::string_view text, unsigned, unsigned, int) override {
      ExpressionOutcome out;
      if (text == "TMAX" && context)
        out.value[0] = context->stopTime;
      else
        out.code = 1, out.error = "unknown";
      return out;
    }
  } stopTime;
  Services::SetExpressions(&stopTime);
  source.AddCurves({"V(1)"});
  source.AddRun({Sine});
  source.AddRun({Sine});
  source.branches[1].runRange[1] = 0.5e-3;
  source.runFinished = 1;
  doc.fft.upperLimit = "TMAX";
  doc.AddFFTRow("V(1)", kFFTFunctionMag);
  ASSERT_EQ(doc.UpdateFFT(0), 0) << Messages();
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.pages[0].name, "Main");
  EXPECT_NEAR(PointsOf(0, 0)[1].first, 1000, 1e-6);
  EXPECT_NEAR(PointsOf(0, 0)[1].second, 1, 1e-3);
  EXPECT_NEAR(PointsOf(0, 1)[1].first, 2000, 1e-6);
  // Half a period of the 1 kHz sine at 2 kHz spacing: the bin is not at 1.
  EXPECT_GT(std::abs(PointsOf(0, 1)[1].second - 1), 0.1);
}

// Plot objects follow their curves by id when the curves are made again:
// one whose curve went is orphaned (kept, not shown) until the curve comes
// back, a second curve that went becomes the first. The window's closing takes every object and the undo records.
TEST_F(FFTDoc, PlotObjectsFollowTheirCurvesThroughARebuild) {
  source.AddCurves({"V(1)", "V(2)"});
  source.AddRun({Sine, Sine});
  const int first = doc.AddFFTRow("V(1)", kFFTFunctionMag).rowId;
  const int second = doc.AddFFTRow("V(2)", kFFTFunctionMag).rowId;
  ASSERT_EQ(doc.UpdateFFT(0), 0);
  PlotGraphicObject* onSecond = doc.NewGraphicObject();
  PlotGraphicObject* onFirst = doc.NewGraphicObject();
  ASSERT_TRUE(onSecond && onFirst);
  onSecond->curveId = second;
  onSecond->curveId2 = first;
  onSecond->recordIndex = 1;
  onFirst->curveId = first;
  onFirst->recordIndex = 0;
  doc.rows.erase(doc.rows.begin());  // V(1) goes
  ASSERT_EQ(doc.UpdateFFT(0), 0);
  ASSERT_EQ(doc.graphicObjects.head, onSecond);
  ASSERT_EQ(onSecond->next, onFirst) << "the object on V(1) is kept";
  EXPECT_TRUE(onFirst->flags & kObjHidden);
  EXPECT_FALSE(onSecond->flags & kObjHidden);
  EXPECT_EQ(onSecond->recordIndex, 0);
  EXPECT_EQ(onSecond->curveId2, second);
  EXPECT_EQ(onSecond->recordIndex2, 0);
  doc.SaveUndo("test");
  doc.ReleaseForClose();
  EXPECT_EQ(doc.graphicObjects.head, nullptr);
  EXPECT_EQ(doc.undoList.head, nullptr);
  EXPECT_EQ(doc.recordCount, 0);
}

TEST(FFTRepaints, AtMostEvery100msUnlessForced) {
  RepaintThrottle throttle;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  using std::chrono::milliseconds;
  EXPECT_TRUE(throttle.Due(t0, false)) << "the first update draws";
  EXPECT_FALSE(throttle.Due(t0 + milliseconds(60), false));
  EXPECT_TRUE(throttle.Due(t0 + milliseconds(60), true)) << "forced";
  EXPECT_FALSE(throttle.Due(t0 + milliseconds(159), false));
  EXPECT_TRUE(throttle.Due(t0 + milliseconds(160), false));
}

TEST_F(FFTDoc, TitleIsTheFirstRowsLabelOrBlank) {
  EXPECT_EQ(doc.GetTitleText(0, 0, 0).value(), "Blank");
  doc.AddFFTRow("V(2)", kFFTFunctionDbHarmn);
  EXPECT_EQ(doc.WindowTitle(), "Fourier:dB(Harmn(V(2)))");
  doc.listSwitch = 0;
  doc.extraText = "Mine";
  EXPECT_EQ(doc.GetTitleText(0, 0, 0).value(), "Mine");
}

TEST_F(FFTDoc, TheObjectsOnItsPlotsAreKeptInItsRecord) {
  PlotGraphicObject* text = doc.NewGraphicObject();
  ASSERT_NE(text, nullptr);
  text->objectKind = kObjText;
  str_pcpy(&text->text, "third harmonic");
  FFTWindow saved;
  FFTRecordFromDocument(saved, doc);
  ASSERT_EQ(saved.objects.size(), 1u);
  EXPECT_EQ(saved.objects[0].text, "third harmonic");
  CFFTDoc opened;
  FFTDocumentFromRecord(opened, saved);
  const auto* back = static_cast<const PlotGraphicObject*>(opened.graphicObjects.head);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->text, "third harmonic");
  doc.graphicObjects.FreeAll();
  opened.graphicObjects.FreeAll();
}

// The window's entry in the print layout (chosen, and where on the sheet)
// goes into its record's print preview, which the circuit file keeps, and
// comes back from it.
TEST_F(FFTDoc, ThePrintLayoutEntryIsKeptInItsRecord) {
  doc.printLayoutOn = 1;
  const double placement[4] = {0.5, 0, 1, 0.5};
  std::copy(placement, placement + 4, doc.printLayoutPlacement);
  FFTWindow saved;
  FFTRecordFromDocument(saved, doc);
  EXPECT_EQ(saved.window.printPreview.on, 1);
  EXPECT_EQ(std::vector<double>(saved.window.printPreview.values, saved.window.printPreview.values + 4),
            std::vector<double>(placement, placement + 4));
  CFFTDoc opened;
  FFTDocumentFromRecord(opened, saved);
  EXPECT_EQ(opened.printLayoutOn, 1);
  EXPECT_EQ(std::vector<double>(opened.printLayoutPlacement, opened.printLayoutPlacement + 4),
            std::vector<double>(placement, placement + 4));
}

// A run of a temperature-stepped source is titled with its temperature.
TEST_F(FFTDoc, SteppedRunsAreTitledWithTheirRunLabel) {
  source.AddCurves({"V(1)"});
  source.AddRun({Sine});
  source.AddRun({Sine});
  source.temperatures.values = {27, 50};
  source.branches[1].temperature = 50;
  doc.AddFFTRow("V(1)", kFFTFunctionMag);
  const std::string title = doc.GetTitleText(1, 0, 0).value();
  EXPECT_EQ(title.rfind("Harm(V(1)) ", 0), 0u) << title;
  EXPECT_NE(title.find("50"), std::string::npos) << title;
  EXPECT_EQ(doc.GetTitleText(0, 0, 0).value().find("50"), std::string::npos);
  doc.listSwitch = 0;
  doc.extraText = "Spectrum $Temperature";
  EXPECT_NE(doc.GetTitleText(1, 0, 0).value().find("50"), std::string::npos);
}

}  // namespace
}  // namespace orvx
