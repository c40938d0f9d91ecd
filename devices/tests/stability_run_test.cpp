// Whole stability runs: loops of transconductance stages broken by a
// loop-gain probe, run with the LOOP_GAIN step record through the AC
// entry, Tian and Middlebrook. The loop gain, its margins and their
// frequencies are compared with the reference simulator's .ac of the same
// loop broken by hand (an ideal voltage drive on the driven side, the
// returning side loaded with a copy of the driven side's input resistance,
// loop gain -v(1)): within 0.5 degree and 0.1 dB.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "devices/tests/stability_run_fixture.h"
#include "engine/tests/reference_simulator.h"

namespace orvx::testing {
namespace {

class StabilityRun : public StabilityRunFixture {
 protected:
  void Check(int stages, const char* method);
};

struct Margins {
  bool fgFound = false, fpFound = false;
  double fg = 0, fp = 0, dbAtFg = 0, phaseAtFp = 0;
};

// The margins of a loop gain sampled at the frequencies, found as the run
// finds them.
Margins MarginsOf(const std::vector<double>& f, const std::vector<ComplexValue>& loop) {
  std::vector<double> db;
  for (const ComplexValue& v : loop) db.push_back(20 * std::log10(std::hypot(v.re, v.im)));
  const std::vector<double> phase = UnwrappedPhase(loop);
  Margins m;
  m.fpFound = FindCrossing(f, db, 0, true, &m.fp);
  m.fgFound = FindCrossing(f, phase, -180, true, &m.fg);
  if (m.fpFound) ValueAtX(f, phase, m.fp, true, &m.phaseAtFp);
  if (m.fgFound) ValueAtX(f, db, m.fg, true, &m.dbAtFg);
  return m;
}

// A loop of transconductance stages with `stages` poles (1 kHz, 10 kHz,
// 100 kHz), compared with the loop broken by hand.
void StabilityRun::Check(int stages, const char* method) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  // Pin 1 (node 1) returns the loop, pin 2 (node 2) drives it; the probe's
  // injection node is the last node.
  const bool three = stages == 3;
  const int last = three ? 5 : 4;
  std::string deck = "loop\nR2 2 0 10k\nG1 3 0 2 0 1m\nR3 3 0 10k\nC3 3 0 15.9155n\n";
  deck += three ? "G2 0 4 3 0 0.1m\n" : "G2 0 4 3 0 1m\n";
  deck += "R4 4 0 10k\nC4 4 0 1.59155n\n";
  if (three) deck += "G3 0 5 4 0 0.1m\nR5 5 0 10k\nC5 5 0 159.155p\n";
  deck += "RO " + std::to_string(last) + " 1 100\n";
  const auto reference =
      RunReferenceSimulatorPoints(deck + "V1 2 0 DC 0 AC 1\nRL 1 0 10k\n.ac dec 50 10 10meg\n.end\n");
  ASSERT_FALSE(reference.empty());

  R(2, 0, 10e3);
  G(2, 3, -1e-3);
  R(3, 0, 10e3);
  C(3, 0, 15.9155e-9);
  G(3, 4, three ? 0.1e-3 : 1e-3);
  R(4, 0, 10e3);
  C(4, 0, 1.59155e-9);
  if (three) {
    G(4, 5, 0.1e-3);
    R(5, 0, 10e3);
    C(5, 0, 159.155e-12);
  }
  R(last, 1, 100);
  Probe(1, 2, last + 1);
  Run(method, last + 1, static_cast<int>(reference.size()), 10, 10e6);
  if (HasFatalFailure()) return;

  // Nothing was reported on the way.
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  // The case ran twice, injection modes 1 and 2.
  ASSERT_EQ(plot.stabilityBranches.size(), 2u);
  EXPECT_EQ(plot.stabilityBranches[0].loopGain, 1);
  EXPECT_EQ(plot.stabilityBranches[1].loopGain, 2);
  std::vector<double> f;
  std::vector<ComplexValue> ours;
  ASSERT_TRUE(BranchLoopGain(plot, 0, std::string(method) == "Tian", &f, &ours));
  ASSERT_EQ(f.size(), reference.size());
  std::vector<ComplexValue> theirs;
  double worstDb = 0, worstDegrees = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const std::complex<double> ref(-reference[i].at("v(1)"), -reference[i].at("im:v(1)"));
    theirs.push_back({ref.real(), ref.imag()});
    const std::complex<double> us(ours[i].re, ours[i].im);
    worstDb = std::max(worstDb, std::fabs(20 * std::log10(std::abs(us) / std::abs(ref))));
    worstDegrees = std::max(worstDegrees, std::fabs(std::arg(us / ref)) * 180 / M_PI);
  }
  EXPECT_LT(worstDb, 0.1);
  EXPECT_LT(worstDegrees, 0.5);

  const Margins want = MarginsOf(f, theirs);
  ASSERT_EQ(plot.stabilityRecords.size(), 2u);
  const StabilityRecord& r = plot.stabilityRecords[0];
  ASSERT_TRUE(want.fpFound);
  ASSERT_EQ(r.fpFound, 1);
  EXPECT_NEAR(r.fp, want.fp, 1e-3 * want.fp);
  EXPECT_NEAR(r.phaseMargin, want.phaseAtFp + 180, 0.5);
  EXPECT_EQ(r.fgFound, want.fgFound ? 1 : 0);
  EXPECT_EQ(r.fgFound, three ? 1 : 0);  // two poles never reach -180 degrees
  EXPECT_EQ(r.realAxisFound, r.fgFound);
  EXPECT_EQ(r.unitCircleFound, 1);
  if (want.fgFound) {
    EXPECT_NEAR(r.fg, want.fg, 1e-3 * want.fg);
    EXPECT_NEAR(r.gainMargin, -want.dbAtFg, 0.1);
    // The Nyquist curve crosses the real axis at the same gain.
    EXPECT_NEAR(20 * std::log10(-1 / r.gmRe), r.gainMargin, 0.1);
  }
  // The unit-circle crossing gives the same phase margin; the ray ends at radius 2.
  EXPECT_NEAR(std::hypot(r.pmRe, r.pmIm), 1, 1e-9);
  EXPECT_NEAR(std::atan2(r.pmIm, r.pmRe) * 180 / M_PI + 180, r.phaseMargin, 0.5);
  EXPECT_NEAR(std::hypot(r.rayEnd[0], r.rayEnd[1]), 2, 1e-9);
  // Both branches of the case give the same margins.
  EXPECT_EQ(plot.stabilityRecords[1].fp, r.fp);
  // The probe variables read the context's values at the present point.
  t->loopGain.vOl = {3, 4};
  t->loopGain.middlebrook = {0, 2};
  {
    InstallExprContextLookup();
    struct Restore {
      int analysis = CurrentAnalysisType();
      ~Restore() { SetCurrentAnalysisType(analysis); }
    } restore;
    SetCurrentAnalysisType(kAnalysisStability);
    CRPNHeader probeValues;
    std::string error;
    ASSERT_EQ(probeValues.CompileText(t, "mag(LOOPGAIN_V_OL)+im(MIDDLEBROOK)", nullptr, nullptr, 0, -1, -1, &error, 0),
              0)
        << error;
    ComplexValue value{};
    ASSERT_EQ(probeValues.gettotal(&t->threadRecord, &value), 0);
    EXPECT_DOUBLE_EQ(value.re, 7);
  }
  FreeACDataOfDocument(plot);
  EXPECT_TRUE(plot.stabilityBranches.empty());
  EXPECT_EQ(t->loopGain.probe, nullptr);
  std::printf("%d poles, %s: worst %.3g dB %.3g deg; PM %.3f deg at %.5g Hz (reference %.3f at %.5g); "
              "GM %.3f dB at %.5g Hz (reference %.3f at %.5g)\n",
              stages, method, worstDb, worstDegrees, r.phaseMargin, r.fp, want.phaseAtFp + 180, want.fp,
              r.gainMargin, r.fg, -want.dbAtFg, want.fg);
}

TEST_F(StabilityRun, TwoPolesTian) { Check(2, "Tian"); }
TEST_F(StabilityRun, TwoPolesMiddlebrook) { Check(2, "Middlebrook"); }
TEST_F(StabilityRun, ThreePolesTian) { Check(3, "Tian"); }
TEST_F(StabilityRun, ThreePolesMiddlebrook) { Check(3, "Middlebrook"); }

// Only the named probe makes a stability run; a missing name or a name
// that is not a probe stops the run before any case.
TEST_F(StabilityRun, MissingOrWrongProbeStopsTheRun) {
  R(1, 0, 1e3);
  R(2, 0, 1e3);
  Probe(1, 2, 3);
  t->nodeCount = 3;
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {{"", "needs the name of its Loop Gain Probe"}, {"LG2", "is not the name of a Loop Gain Probe"}};
  for (const Case& c : cases) {
    host.errorWindow.clear();
    plot.fields[kLimitFieldProbeName] = c.name;
    EXPECT_EQ(BindLoopGainProbe(plot, *t), kErrAlreadyReported) << c.name;
    EXPECT_EQ(t->loopGain.probe, nullptr);
    ASSERT_EQ(host.errorWindow.size(), 1u) << c.name;
    EXPECT_NE(host.errorWindow[0].text.find(c.says), std::string::npos) << host.errorWindow[0].text;
  }
  plot.fields[kLimitFieldProbeName] = "lg1";  // names compare without case
  EXPECT_EQ(BindLoopGainProbe(plot, *t), 0);
  EXPECT_NE(t->loopGain.probe, nullptr);
  plot.fields[kLimitFieldProbeName] = "";
  plot.fields[0] = "1k,10";
  plot.fields[1] = "3";
  EXPECT_EQ(StabilityAnalysis(plot), kErrAlreadyReported);
  EXPECT_TRUE(plot.stabilityBranches.empty());
}

}  // namespace
}  // namespace orvx::testing
