// The Fourier processing of plotted curves after a run case: the stored
// arguments of whole-waveform functions are resampled onto the FFT grid, the
// Y expression is evaluated over it stage by stage and the curves take the
// results; the interpolation of the store rows.
#include "plots/fourier/fourier_processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/failing_operator_new.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_branches.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx::testing {
namespace {

// A node of a hand-compiled list.
void Node(CRPNHeader& h, int op, int pushes, double* address = nullptr, double value = 0) {
  RPNNode* n = h.NewNode(kNodeTagCompiled);
  ASSERT_NE(n, nullptr);
  n->op = op;
  n->pushes = pushes;
  n->address = address;
  n->value = {value, 0};
  h.LinkNode(n);
}

// A store of one row holding (v, -v) for the values.
FFTStore RowOf(const std::vector<double>& values) {
  FFTStore store;
  EXPECT_TRUE(store.Reserve(1, static_cast<int>(values.size()) - 1));
  for (std::size_t i = 0; i < values.size(); ++i) *store.At(0, static_cast<int>(i)) = {values[i], -values[i]};
  return store;
}

TEST(FourierInterpolation, OrdersFitTheirPolynomialsAndFallBackOnRepeatedAbscissae) {
  const std::vector<double> xs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<double> cubic;
  for (double x : xs) cubic.push_back(x * x * x);
  const FFTStore store = RowOf(cubic);
  const struct {
    int order;
    double x, expected;
  } cases[] = {
      {1, 4.5, (64.0 + 125.0) / 2},  // the line through the neighbours
      {3, 4.5, 4.5 * 4.5 * 4.5},     // a cubic is reproduced from order 3
      {5, 4.5, 4.5 * 4.5 * 4.5},
      {2, 4.5, 91.5},   // the parabola 12x^2 - 47x + 60 through 3, 4 and 5
      {5, 6.0, 216.0},  // a stored point is returned as stored
  };
  for (const auto& c : cases) {
    double re = 0, im = 0;
    InterpolateStoreRow(store, &re, &im, c.x, c.order, true, 9, 0, 0, xs.data());
    EXPECT_NEAR(re, c.expected, 1e-9) << c.order << " " << c.x;
    EXPECT_NEAR(im, -c.expected, 1e-9);
  }
  // The search resumes where it ended and returns the point left of x.
  double re = 0, im = 0;
  EXPECT_EQ(InterpolateStoreRow(store, &re, &im, 7.25, 1, true, 9, 0, 0, xs.data()), 7);
  EXPECT_EQ(InterpolateStoreRow(store, &re, &im, 7.75, 1, true, 9, 0, 7, xs.data()), 7);

  // Two points at one time (a breakpoint): a lower order, never a failure.
  const std::vector<double> doubled = {0, 1, 2, 2, 3, 4, 5};
  const FFTStore line = RowOf({0, 1, 2, 2, 3, 4, 5});
  for (int order = 1; order <= 5; ++order) {
    InterpolateStoreRow(line, &re, &im, 2.5, order, true, 6, 0, 0, doubled.data());
    EXPECT_NEAR(re, 2.5, 1e-12) << order;
  }
}

TEST(FourierInterpolation, AcColumnsBracketAndKeepZeroPairs) {
  const double xs[] = {1, 2, 3};
  // Columns 2, 5, 6, 7, 3, 4 at each point.
  const double values[] = {0, 0, 1, 2, 10, 20,  //
                           2, 0, 3, 4, 30, 40,  //
                           4, 0, 5, 6, 50, 60};
  double out[6];
  EXPECT_EQ(InterpolateACPoint(xs, values, 2, true, 2.5, 0, out), 1);
  const double expected[6] = {3, 0, 4, 5, 40, 50};
  for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(out[j], expected[j]) << j;
  InterpolateACPoint(xs, values, 2, true, 3, 0, out);
  EXPECT_DOUBLE_EQ(out[4], 50);  // a stored point as stored
}

TEST(FourierInterpolation, SpectrumFormsMapToTheirPlainOpcodes) {
  const int cases[][2] = {{61, 35}, {62, 36}, {63, 37}, {64, 38}, {67, 45}, {48, 48}, {65, 65}};
  for (const auto& c : cases) EXPECT_EQ(SpectralOpcodeToPlain(c[0]), c[1]) << c[0];
}

// A transient plot document whose curves are recorded point by point the
// way a run records them, then processed at the end of the case.
class FourierProcessingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    SetCurrentAnalysisType(kAnalysisTransient);
    doc.kind = kKindPlot2D;
    doc.analysisKind = kAnalysisTransient;
  }
  void TearDown() override {
    Services::SetExpressions(nullptr);
    Services::SetReportHost(nullptr);
  }

  // Curve i: X is T ('T') or F ('F'); Y as the builder makes it.
  template <typename Build>
  void AddCurve(char xMark, Build build, double* xAddress = nullptr) {
    const int i = doc.recordTotal;
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, i + 1, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = i + 1;
    PlotWaveform& c = doc.plotRecords[i];
    c.axisMark[0] = xMark;
    c.expressionText[1] = "Y" + std::to_string(i);
    c.contexts.resize(1);
    PlotWaveformContext& r = c.contexts[0];
    r.x = std::make_unique<CRPNHeader>();
    Node(*r.x, 4, 1, xAddress ? xAddress : xMark == 'T' ? &context.time : &frequency);
    r.y = std::make_unique<CRPNHeader>();
    build(*r.y);
  }
  // The run: n + 1 points from 0 to period, the sources given by f(t).
  // openBranch false: the branch's first point is never set, as in a
  // batch run of a netlist.
  template <typename Sources>
  void Run(int n, double period, Sources sources, bool openBranch = true) {
    ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
    context.currentBranch = static_cast<int>(doc.branches.size());
    if (openBranch) {
      ASSERT_EQ(doc.BeginBranch(&context), 0);
    }
    for (int k = 0; k <= n; ++k) {
      *runVariable = period * k / n;
      sources(*runVariable);
      ASSERT_EQ(doc.EvaluateCurvePoint(&context, -1, 8), 0);
      for (int i = 0; i < doc.recordTotal; ++i) ASSERT_EQ(doc.StoreCurvePoint(&context, i, 0, 0), 0);
    }
  }
  void Setup(int points, double end) {
    FFTSetup& s = context.fftSetup;
    s.analysis = kFourierTransient;
    s.start = 0;
    s.end = end;
    s.range = end;
    s.points = points;
  }
  double Y(int curve, int point) { return *doc.GetPointValue(&context, doc.plotRecords[curve].yColumn, point); }
  double X(int curve, int point) { return *doc.GetPointValue(&context, doc.plotRecords[curve].xColumn, point); }
  int Points(int curve) {
    const PlotWaveform& c = doc.plotRecords[curve];
    return c.lastPoint[0] - c.firstPoint[0] + 1;
  }
  std::string Reported() const {
    std::string all;
    for (const auto& e : host.errorWindow) all += e.text + "|";
    for (const auto& d : host.dialogs) all += d.text + "|";
    for (const auto& t : host.batch) all += t + "|";
    for (const auto& t : host.systemBoxes) all += t + "|";
    return all;
  }

  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  CG2DDoc doc{0};
  CThread context;
  double frequency = 0;
  double* runVariable = &context.time;
  double v1 = 0, v2 = 0;
};

TEST_F(FourierProcessingRun, FftCurveTakesTheWholeGridAndTheOtherCurvesAreResampled) {
  // FFT(V(1)) against F of 1000 + 1 points of a 10 kHz cosine over 1 ms,
  // and V(2) = 2t against T.
  AddCurve('F', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 48, 0);
    y.featureFlags = 1ULL << 19;
  });
  AddCurve('T', [&](CRPNHeader& y) { Node(y, 4, 1, &v2); });
  Run(1000, 1e-3, [&](double t) {
    v1 = 3 * std::cos(2 * std::numbers::pi * 1e4 * t);
    v2 = 2 * t;
  });
  ASSERT_EQ(doc.plotRecords[0].contexts[0].cache.points, 1001);
  Setup(8192, 1e-3);
  int uses = 0;
  EXPECT_EQ(UsesWaveformFunctions(doc, context, &uses), 0);  // no coherence
  EXPECT_EQ(uses, 1);

  ASSERT_EQ(processfft(doc, context), 0) << Reported();
  EXPECT_EQ(Points(0), 8192);
  EXPECT_EQ(Points(1), 8192);
  // Lines are 1 kHz apart; line 10 holds the cosine: raw re = a N / 2.
  EXPECT_DOUBLE_EQ(X(0, 10), 1e4);
  EXPECT_NEAR(Y(0, 10), 3 * 8192 / 2.0, 3 * 8192 / 2.0 * 1e-3);
  EXPECT_NEAR(Y(0, 11), 0, 1);
  // Line 0 is not drawn without include DC.
  EXPECT_EQ(doc.plotRecords[0].firstCountedPoint, 1);
  // The other curve on the grid: X the sample times, Y = 2t interpolated.
  EXPECT_NEAR(X(1, 4096), 0.5e-3, 1e-15);
  EXPECT_NEAR(Y(1, 4096), 1e-3, 1e-12);
  // The store's pages are released, its row table kept.
  const FFTStore& store = doc.plotRecords[0].contexts[0].cache;
  EXPECT_EQ(store.points, 0);
  EXPECT_EQ(store.blockCount, 0);
  EXPECT_EQ(store.columnCount, 1);
}

TEST_F(FourierProcessingRun, AcRunSamplesTheFrequencyGrid) {
  // IFT(V(1)) against T of a flat response up to 1 MHz: an impulse at 0 on
  // the 1 us time grid; |V(2)| = F/1MHz against F resampled at 976.5625 Hz.
  SetCurrentAnalysisType(kAnalysisAC);
  doc.analysisKind = kAnalysisAC;
  runVariable = &context.expression.F;
  AddCurve('T', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 51, 0);
    y.featureFlags = 1ULL << 19;
  });
  AddCurve('F', [&](CRPNHeader& y) { Node(y, 4, 1, &v2); }, &context.expression.F);
  Run(500, 1e6, [&](double f) {
    v1 = 1;
    v2 = f / 1e6;
  });
  // The complex and real columns of V(2) as a plot window's run stores
  // them (this document stores X and Y only).
  for (int k = 0; k <= 500; ++k) {
    const double f = 1e6 * k / 500, v = f / 1e6;
    const double columns[6] = {f, f, v, 0, v, 0};
    for (int j = 0; j < 6; ++j)
      ASSERT_TRUE(doc.SetPointValue(&context, doc.plotRecords[1].auxColumns[j], k, &columns[j]));
  }
  FFTSetup& s = context.fftSetup;
  s.analysis = kFourierAc;
  s.range = s.end = 1e6;
  s.points = 1024;
  ASSERT_EQ(processfft(doc, context), 0) << Reported();
  EXPECT_EQ(Points(0), 1024);
  EXPECT_NEAR(Y(0, 0), 1, 1e-12);
  EXPECT_NEAR(Y(0, 5), 0, 1e-12);
  EXPECT_DOUBLE_EQ(X(0, 5), 5e-6);
  EXPECT_EQ(Points(1), 1024);
  EXPECT_DOUBLE_EQ(X(1, 512), 512 * 976.5625);
  EXPECT_NEAR(Y(1, 512), 0.5, 1e-12);
  // The complex and real columns the curves are drawn again from (as a
  // polar plot, in a saved waveform) hold the same points: X re and real,
  // Y real, X im, Y re, Y im.
  auto aux = [&](int curve, int k, int point) {
    const double* v = doc.GetPointValue(&context, doc.plotRecords[curve].auxColumns[k], point);
    return v ? *v : -99.0;
  };
  const double impulse[6] = {0, 0, 1, 0, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(aux(0, k, 0), impulse[k], 1e-12) << k;
  EXPECT_DOUBLE_EQ(aux(0, 0, 5), 5e-6);
  EXPECT_DOUBLE_EQ(aux(0, 1, 5), 5e-6);
  const double ramp[6] = {512 * 976.5625, 512 * 976.5625, 0.5, 0, 0.5, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(aux(1, k, 512), ramp[k], 1e-9) << k;
  SetCurrentAnalysisType(kAnalysisTransient);
}

TEST_F(FourierProcessingRun, IncludeDcKeepsLineZero) {
  doc.fftParameters.includeDcHarmonic = 1;
  AddCurve('F', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 48, 0);
    y.featureFlags = 1ULL << 19;
  });
  Run(100, 1e-3, [&](double) { v1 = 2; }, false);
  Setup(64, 1e-3);
  ASSERT_EQ(processfft(doc, context), 0) << Reported();
  EXPECT_EQ(doc.plotRecords[0].firstCountedPoint, 0);
  EXPECT_NEAR(Y(0, 0), 2 * 64, 1e-9);  // the raw DC line
  EXPECT_EQ(Points(0), 64);
}

TEST_F(FourierProcessingRun, ThdOfHarmonicsRunsInTwoStagesAndMatchesTheReference) {
  // THD(HARM(V(2)), 1k) of a sine clipped at 0.7 of its amplitude, one
  // period of 1 kHz. The reference simulator's Fourier analysis of the same
  // waveform (V1 SIN(0 1 1k), B1 = min(max(V(1),-0.7),0.7), .TRAN 0.1u 1m,
  // .FOUR 1k over nine harmonics) gives THD 13.7142 %.
  AddCurve('F', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v2);
    Node(y, 7, 1, nullptr, 0);  // HARM's bandwidth
    Node(y, 47, 0);
    Node(y, 7, 1, nullptr, 1e3);  // THD's reference frequency
    Node(y, 69, 0);
    y.featureFlags = (1ULL << 19) | (1ULL << 14);
  });
  Run(10000, 1e-3, [&](double t) { v2 = std::clamp(std::sin(2 * std::numbers::pi * 1e3 * t), -0.7, 0.7); });
  Setup(1024, 1e-3);
  ASSERT_EQ(processfft(doc, context), 0) << Reported();
  EXPECT_EQ(doc.plotRecords[0].fundamentalIndex, 1);
  // Line 9 sums the harmonics 2 to 9.
  EXPECT_NEAR(Y(0, 9), 13.7142, 13.7142 * 0.01);
}

TEST_F(FourierProcessingRun, NormMaxKeepsTheRunPointsWithoutWaveformFunctions) {
  // NORMMAX(V(1)): no grid, the curve keeps its own times and its maximum
  // becomes 1; NORMMAX(DB(V(1))) is shifted instead of divided.
  AddCurve('T', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 73, 0);
    y.featureFlags = 1ULL << 38;
  });
  AddCurve('T', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 96, 0);  // DB
    Node(y, 73, 0);
    y.featureFlags = 1ULL << 38;
  });
  Run(20, 2e-3, [&](double t) { v1 = 1 + 4.5e3 * t; });
  int uses = -1;
  EXPECT_EQ(UsesWaveformFunctions(doc, context, &uses), 0);
  EXPECT_EQ(uses, 0);
  ASSERT_EQ(processfft(doc, context), 0) << Reported();
  EXPECT_EQ(Points(0), 21);
  EXPECT_DOUBLE_EQ(X(0, 20), 2e-3);
  EXPECT_DOUBLE_EQ(Y(0, 20), 1);
  EXPECT_DOUBLE_EQ(Y(0, 0), 0.1);
  // 20 log10 of 1 ... 10, less its maximum of 20 dB.
  EXPECT_NEAR(Y(1, 20), 0, 1e-12);
  EXPECT_NEAR(Y(1, 0), -20, 1e-12);
}

TEST_F(FourierProcessingRun, FewPointsDcRunsAndFailuresLeaveTheCurvesAlone) {
  AddCurve('F', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 48, 0);
    y.featureFlags = 1ULL << 19;
  });
  // Three points: nothing is processed.
  Run(2, 1e-3, [&](double t) { v1 = t; });
  Setup(64, 1e-3);
  ASSERT_EQ(processfft(doc, context), 0);
  EXPECT_EQ(Points(0), 3);

  // A DC run has no grid.
  doc.analysisKind = kAnalysisDC;
  EXPECT_EQ(processfft(doc, context), 0);
  doc.analysisKind = kAnalysisTransient;

  // A damaged list that leaves two values ends after its last stage.
  Run(50, 1e-3, [&](double t) { v1 = t; });
  Node(*doc.plotRecords[0].contexts[0].y, 7, 1, nullptr, 5);
  EXPECT_EQ(processfft(doc, context), 0);
  doc.plotRecords[0].contexts[0].y->RemoveNode(doc.plotRecords[0].contexts[0].y->last);

  // An expression that fails at a grid point is reported with its text.
  Run(50, 1e-3, [&](double t) { v1 = t; });
  Node(*doc.plotRecords[0].contexts[0].y, 0, 0);
  EXPECT_EQ(processfft(doc, context), kErrAlreadyReported);
  EXPECT_NE(Reported().find("Y0"), std::string::npos) << Reported();
  EXPECT_EQ(doc.plotRecords[0].contexts[0].cache.points, 0);  // the pages are released all the same
}

// Running out of memory at any allocation of the processing ends it with a
// result, never an exception (this binary's operator new fails once at the
// chosen allocation). When the function curve's store cannot grow to the
// grid's 4096 points (a second page beyond the 51 the run recorded), the
// branch's stores are freed and the failure is told.
TEST_F(FourierProcessingRun, OutOfMemoryEndsTheProcessingWithAResult) {
  AddCurve('F', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 48, 0);
    y.featureFlags = 1ULL << 19;
  });
  Setup(4096, 1e-3);
  bool storeFailureTold = false;
  int rc = -1;
  const int failures = FailEachAllocationInTurn(
      [&](long k) {
        Run(50, 1e-3, [&](double t) { v1 = t; });
        host.errorWindow.clear();
        host.dialogs.clear();
        host.systemBoxes.clear();
        FailAllocation(k);
        rc = processfft(doc, context);
      },
      [&](long k) {
        // Told once in a message box, whichever allocation failed (the
        // box's own short text when the message itself cannot be made); the
        // stores are released.
        int told = 0;
        for (const std::string& box : host.systemBoxes)
          told += box.find("Out of memory.") != std::string::npos ||
                  box.find("Insufficient memory.") != std::string::npos;
        EXPECT_EQ(told, 1) << k << " " << Reported();
        EXPECT_EQ(doc.plotRecords[0].contexts[0].cache.points, 0) << k;
        if (rc == kErrAlreadyReported)
          storeFailureTold = true;
        else
          EXPECT_EQ(rc, kErrOutOfMemory) << k;
      },
      [&] { EXPECT_EQ(rc, 0); });
  EXPECT_GT(failures, 0);
  EXPECT_TRUE(storeFailureTold);
}

TEST_F(FourierProcessingRun, EndOfBranchEvaluatesTheSettingsAndRefusesABadPointCount) {
  const RunLifecycleHooks saved = LifecycleHooks();
  InstallFourierProcessing();
  AddCurve('F', [&](CRPNHeader& y) {
    Node(y, 4, 1, &v1);
    Node(y, 48, 0);
    y.featureFlags = 1ULL << 19;
  });
  Run(100, 1e-3, [&](double) { v1 = 1; });
  doc.fftParameters.lowerLimit = "0";
  doc.fftParameters.upperLimit = "1m";
  doc.fftParameters.numberOfPoints = "1000";
  EXPECT_EQ(LifecycleHooks().fourierBranch(doc, context), kErrAlreadyReported);
  EXPECT_NE(Reported().find("power of two"), std::string::npos) << Reported();
  EXPECT_EQ(Points(0), 101);  // nothing was processed
  EXPECT_EQ(doc.plotRecords[0].contexts[0].cache.points, 0);

  Run(100, 1e-3, [&](double) { v1 = 1; });
  doc.fftParameters.numberOfPoints = "64";
  EXPECT_EQ(LifecycleHooks().fourierBranch(doc, context), 0) << Reported();
  EXPECT_EQ(context.fftSetup.points, 64);
  EXPECT_DOUBLE_EQ(context.fftSetup.range, 1e-3);
  EXPECT_EQ(Points(0), 64);
  LifecycleHooks() = saved;
}

}  // namespace
}  // namespace orvx::testing
