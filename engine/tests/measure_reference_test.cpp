// Measurement statements evaluated over the waveform of an RC step response
// that ngspice computed, against the values its own measurements give on
// that waveform (average, RMS, 10-90 % rise time, FIND at a time, WHEN).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/measure/measure_eval.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/thread.h"
#include "engine/tests/reference_simulator.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

// The stored points of one transient branch, read from the reference's
// waveform; texts name its vectors, constants are plain numbers.
class WaveformSource : public MeasurePointSource {
 public:
  // Keeps a reference to the caller's points instead of a copy, so the vector has to outlive this
  // source.
  explicit WaveformSource(const std::vector<std::map<std::string, double>>& points) : points_(points) {}
  double X(int point) override { return points_.at(static_cast<std::size_t>(point)).at("time"); }
  // Looks the text up among the point's vector names. A text that names no vector gives an error
  // code rather than a value of 0, so a misspelt expression fails the evaluation.
  int ValueAt(const MeasureStatement&, const std::string& text, int point, double* out) override {
    const auto& p = points_.at(static_cast<std::size_t>(point));
    std::string name = text;
    // The lookup is by lower-case name, so V(OUT) and v(out) read the same vector. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = p.find(name);
    if (it == p.end()) return 15055;
    *out = it->second;
    return 0;
  }
  // An empty text counts as 0. The number is read up to the first character that does not fit, so
  // "1m" would read as 1; the statements below therefore write 1e-3.
  int Constant(const MeasureStatement&, const std::string& text, double* out) override {
    *out = text.empty() ? 0 : std::strtod(text.c_str(), nullptr);
    return 0;
  }
  int Count(const MeasureStatement&, const std::string& text, int* out) override {
    *out = text == "LAST" ? kMeasureCountLast : std::atoi(text.c_str());
    return 0;
  }
  double SweepStart() override { return X(0); }
  double SweepEnd() override { return X(static_cast<int>(points_.size()) - 1); }
  bool LogX() override { return false; }

 private:
  const std::vector<std::map<std::string, double>>& points_;
};

// One deck gives both the waveform and the expected numbers. The same statement texts are then
// parsed and evaluated here over that waveform, so a difference comes from the measuring and not
// from the circuit solution.
TEST(MeasureReference, RcStepResponseAgreesWithNgspice) {
  if (!testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice not installed";
  // The statements, in the form both programs read.
  const std::vector<std::pair<std::string, std::string>> statements = {
      {"avgv", "avgv AVG v(out) FROM=1e-3 TO=5e-3"},
      {"rmsv", "rmsv RMS v(out) FROM=1e-3 TO=5e-3"},
      {"risev", "risev TRIG v(out) VAL=0.1 RISE=1 TARG v(out) VAL=0.9 RISE=1"},
      {"findv", "findv FIND v(out) AT=2e-3"},
      {"whenv", "whenv WHEN v(out)=0.5 RISE=1"},
  };
  // The time constant is 1k * 1u = 1 ms and the step comes at 1 ms, so v(out) is near 0.632 at 2
  // ms, passes 0.5 near 1.693 ms and takes about 2.197 ms from 0.1 to 0.9. The 10 s pulse width
  // keeps the input high to the end of the run.
  std::string deck =
      "rc step\nv1 in 0 pulse(0 1 1e-3 1e-9 1e-9 10 20)\nr1 in out 1k\nc1 out 0 1u\n.tran 10u 6m 0 10u\n"
      ".control\nset filetype=ascii\nrun\n";
  for (const auto& s : statements) deck += "meas tran " + s.second + "\n";
  deck += "write wave.raw v(in) v(out)\n.endc\n.end\n";
  const testing::MeasuredReference ref = testing::RunReferenceWithMeasurements(deck);
  ASSERT_GT(ref.points.size(), 100u) << "the reference run failed";

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  CG2DDoc plot;
  CThread context;
  context.runPlotDocument = &plot;
  // Set before parsing, because a statement for another analysis than the current one is passed
  // over without an error and would leave index at -1.
  SetCurrentAnalysisType(kAnalysisTransient);
  SourcePos place;
  place.placeKind = 2;
  WaveformSource source(ref.points);
  for (const auto& s : statements) {
    int index = -1;
    ASSERT_EQ(ParseMeasure(context, ".MEASURE TRAN " + s.second, place, -1, -1, 0, 0, -1, &index), 0) << s.second;
    ASSERT_GE(index, 0);
    // Fetched anew in each pass: parsing the next statement can grow the vector and move its
    // records.
    MeasureStatement& m = plot.measures.statements[static_cast<std::size_t>(index)];
    MeasureEvalContext c;
    c.source = &source;
    c.firstPoint = 0;
    c.lastPoint = static_cast<int>(ref.points.size()) - 1;
    ASSERT_EQ(EvaluateMeasure(m, c), 0) << s.second;
    ASSERT_TRUE(ref.results.count(s.first)) << s.first;
    const double expected = ref.results.at(s.first);
    // The margin is 0.5 % of the reference value, for example about 11 us on a rise time of 2.197
    // ms.
    EXPECT_NEAR(m.results[0].real(), expected, 0.005 * std::fabs(expected)) << s.second;
  }
  SetCurrentAnalysisType(kAnalysisKindNone);
  // The plot document is a local of this test, so the context lets go of it before its own objects
  // are freed.
  context.runPlotDocument = nullptr;
  context.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
