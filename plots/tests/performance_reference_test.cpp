// The performance functions on the waveform of an RC pulse response that
// ngspice computed, against the values its own measurements give on that
// waveform: rise and fall times, average, RMS, integral, peak to peak, the
// value at a time and the time of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "circuit/file/performance_functions.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/thread.h"
#include "engine/tests/reference_simulator.h"
#include "plots/performance/performance_context.h"

namespace orvx {
namespace {

class WaveformPlot : public CG2DDoc {
 public:
  std::vector<double> columns[2];
  const double* GetPointValue(CThread*, int column, int index) override {
    return &columns[column][static_cast<std::size_t>(index)];
  }
};

TEST(PerformanceReference, RcPulseResponseAgreesWithNgspice) {
  if (!testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice not installed";
  struct Case {
    const char* name;
    const char* statement;
    int code;
    std::vector<double> args;
    double tolerance = 1e-6;  // relative
  };
  const std::vector<Case> cases = {
      {"risev", "TRIG v(out) VAL=0.1 RISE=1 TARG v(out) VAL=0.9 RISE=1", kPerfRiseTime, {1, 0.1, 0.9}},
      {"fallv", "TRIG v(out) VAL=0.9 FALL=1 TARG v(out) VAL=0.1 FALL=1", kPerfFallTime, {1, 0.1, 0.9}},
      {"avgv", "AVG v(out) FROM=0 TO=10e-3", kPerfAverage, {0, 10e-3}},
      // The reference's quadrature of the squared samples is not the
      // trapezoid rule (its value lies 2.6e-6 below it here); ours is, and
      // is checked against it exactly below.
      {"rmsv", "RMS v(out) FROM=0 TO=10e-3", kPerfRms, {0, 10e-3}, 5e-6},
      {"integv", "INTEG v(out) FROM=0 TO=10e-3", kPerfIntegral, {0, 10e-3}},
      {"ppv", "PP v(out) FROM=0 TO=10e-3", kPerfPP, {0, 10e-3}},
      {"findv", "FIND v(out) AT=2e-3", kPerfYLevel, {1, 2e-3}},
      {"whenv", "WHEN v(out)=0.5 RISE=1", kPerfXLevel, {1, 0.5}},
  };
  std::string deck =
      "rc pulse\nv1 in 0 pulse(0 1 1e-3 1e-9 1e-9 4e-3 20)\nr1 in out 1k\nc1 out 0 1u\n"
      ".tran 10u 10m 0 10u\n.control\nset filetype=ascii\nset numdgt=15\nrun\n";
  for (const Case& c : cases) deck += std::string("meas tran ") + c.name + " " + c.statement + "\n";
  for (const Case& c : cases) deck += std::string("print ") + c.name + "\n";
  deck += "write wave.raw v(out)\n.endc\n.end\n";
  const testing::MeasuredReference ref = testing::RunReferenceWithMeasurements(deck);
  ASSERT_GT(ref.points.size(), 100u) << "the reference run failed";

  WaveformPlot plot;
  for (const auto& p : ref.points) {
    plot.columns[0].push_back(p.at("time"));
    plot.columns[1].push_back(p.at("v(out)"));
  }
  PlotWaveform curve;
  curve.xColumn = 0;
  curve.yColumn = 1;
  curve.firstPoint = {0};
  curve.lastPoint = {static_cast<std::int32_t>(ref.points.size()) - 1};
  curve.currentPoint = curve.lastPoint[0];
  for (const Case& c : cases) {
    ASSERT_TRUE(ref.results.count(c.name)) << c.name;
    PerformanceContext context;
    context.document = &plot;
    context.curve = &curve;
    ASSERT_EQ(EvaluatePerformanceFunction(context, c.code, c.args.data(), static_cast<int>(c.args.size())), 0)
        << c.name;
    const double expected = ref.results.at(c.name);
    EXPECT_NEAR(context.value, expected, c.tolerance * std::fabs(expected)) << c.name;
    if (c.code == kPerfRms) {
      double area = 0;
      for (std::size_t i = 1; i < plot.columns[0].size(); ++i) {
        const double y0 = plot.columns[1][i - 1], y1 = plot.columns[1][i];
        area += (y0 * y0 + y1 * y1) / 2 * (plot.columns[0][i] - plot.columns[0][i - 1]);
      }
      EXPECT_NEAR(context.value, std::sqrt(area / 10e-3), 1e-12);
    }
  }
}

}  // namespace
}  // namespace orvx
