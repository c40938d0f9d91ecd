// A curve fit end to end: the reference simulator's AC sweep of an RC
// low-pass written as a curve file, imported as Equates goals, and the
// session recovering the resistor from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "engine/tests/reference_simulator.h"
#include "tools/tests/optimizer/reference_sweep.h"
#include "tools/optimizer/curve_import.h"
#include "tools/optimizer/methods/optimizer_methods.h"
#include "tools/optimizer/optimizer_session.h"
#include "tools/tests/optimizer/optimizer_test_host.h"

namespace orvx::testing_optimizer {
namespace {

// The x of "Y_Level(curve,1,1,x)".
double LevelX(const std::string& text) {
  const std::size_t comma = text.rfind(',');
  return comma == std::string::npos ? std::nan("") : std::atof(text.c_str() + comma + 1);
}

TEST(tools_optimizer_curve_fit, RecoversTheResistorOfAReferenceSweep) {
  if (!orvx::testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice not installed";
  const std::string csv = orvx::testing::ReferenceLowPassGainCsv();
  ASSERT_FALSE(csv.empty());
  const int rows = static_cast<int>(std::count(csv.begin(), csv.end(), '\n')) - 1;  // less the header
  for (int method : {kMethodLevenbergMarquardt, kMethodPowell}) {
    OptimizeDocument doc;
    CurveImportOptions options;
    options.curveName = "DB(V(OUT))";
    ASSERT_EQ(ImportCurveGoals(csv, options, doc.problem), rows);
    doc.problem.params[0].Target = "R1";
    doc.problem.params[0].LowText = "100";
    doc.problem.params[0].HighText = "100k";
    doc.problem.settings.methods.Clear();
    doc.problem.settings.methods.Append(method);
    ScriptedHost host;
    host.circuit["R1"] = 1000;
    host.anyFunction = [](ScriptedHost& h, const std::string& text) {
      const double wrc = 2 * std::numbers::pi * LevelX(text) * h.Get("R1") * 100e-9;
      return -10 * std::log10(1 + wrc * wrc);
    };
    host.anyLevelPoint = LevelX;
    struct Frequencies : OptimizerObserver {
      ScriptedHost* host;
      std::string seen;
      void ShowTrials() override { seen = host->frequency; }
    } watch;
    watch.host = &host;
    OptimizerSession session(doc, host, &watch);
    ASSERT_EQ(session.Optimize(), 0);
    std::printf("%s: R1=%.6g percent=%g\n", MethodLongName(method), doc.problem.params[0].Value,
                session.percentErrorShown);
    EXPECT_NEAR(doc.problem.params[0].Value, 2200, 2200 * 1e-3);
    // The AC run asked only for the imported frequencies.
    EXPECT_EQ(std::count(watch.seen.begin(), watch.seen.end(), ',') + 1, static_cast<long>(rows));
  }
}

}  // namespace
}  // namespace orvx::testing_optimizer
