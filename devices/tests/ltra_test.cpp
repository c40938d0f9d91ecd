// The lossy transmission line: its numeric functions against tabulated
// values, the model check's line kinds and refusals, the per-model constants
// by hand, the element layouts, and LC and RLC lines driven by a pulse into
// matched and mismatched loads against the reference simulator's LTRA line.
#include "devices/ltra/ltra.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "devices/tests/solved_circuit_fixture.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expression_compile.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

TEST(LtraFunctions, TabulatedValuesAndGuards) {
  EXPECT_NEAR(BesselI0Exp(1), 0.4657596, 2e-7);
  EXPECT_NEAR(BesselI1Exp(1), 0.2079104, 2e-7);
  EXPECT_NEAR(BesselI1Exp(-1), -0.2079104, 2e-7);
  // The large-argument forms: I0(5)·e^-5 = 0.1835408, I1(5)·e^-5 = 0.1639722.
  EXPECT_NEAR(BesselI0Exp(5), 0.1835408, 2e-7);
  EXPECT_NEAR(BesselI1Exp(5), 0.1639722, 2e-7);
  EXPECT_NEAR(ErfcApprox(0.5), 0.4795001, 1.5e-7);
  EXPECT_TRUE(std::isfinite(BesselI0Scaled(1000, -1000)));
  EXPECT_GT(BesselI0Scaled(1000, -1000), 0);
  EXPECT_EQ(BesselI0Scaled(1000, -2000), 1e-50);
  // I1(x)/x at 0 is 1/2.
  EXPECT_DOUBLE_EQ(BesselI1OverXScaled(0, 0), 0.5);
  // Three equal points lie on a line only with some tolerance.
  EXPECT_EQ(LtraStraightLine(0, 1, 1, 1, 2, 1, 0, 1e-12), 1);
  EXPECT_EQ(LtraStraightLine(0, 1, 1, 1, 2, 1, 0, 0), 0);
  // Integrals of the straight line through (0, 0) and (1, 2) over [0, 1].
  EXPECT_DOUBLE_EQ(LtraIntLinear(0, 1, 0, 2, 0, 1), 1.0);
  EXPECT_DOUBLE_EQ(LtraIntLinear2(0, 1, 0, 0, 2, 0, 1), 1.0 / 3);
  EXPECT_DOUBLE_EQ(LtraIntLinear3(0, 1, 0, 0, 0, 2, 0, 1), 1.0 / 12);
  EXPECT_EQ(LtraIntLinear(0, 1, 0, 2, 1, 1), 0);
}

TEST(LtraFunctions, Interpolation) {
  std::vector<double> model(kLtraSlotCount, 0.0);
  double* m = model.data();
  ASSERT_EQ(LtraQuadraticFactors(1.5, 0, 1, 2, &m[kLtraQuad1], &m[kLtraQuad2], &m[kLtraQuad3]), 0);
  ASSERT_EQ(LtraLinearFactors(1.5, 1, 2, &m[kLtraLin2], &m[kLtraLin3]), 0);
  const std::vector<double> h = {0, 1, 1.1};
  EXPECT_NEAR(LtraInterpolate(m, kLtraQuadratic, h, 1), 1.1625, 1e-12);
  // Mixed: the quadratic value lies above all three points, the linear one
  // is taken.
  EXPECT_NEAR(LtraInterpolate(m, kLtraMixed, h, 1), 1.05, 1e-12);
  EXPECT_NEAR(LtraInterpolate(m, kLtraLinear, h, 1), 1.05, 1e-12);
  // Where the quadratic stays within the points it is kept.
  const std::vector<double> rising = {0, 1, 2.5};
  EXPECT_NEAR(LtraInterpolate(m, kLtraMixed, rising, 1), LtraInterpolate(m, kLtraQuadratic, rising, 1), 1e-15);
  double f2 = 7, f3 = 7;
  EXPECT_EQ(LtraLinearFactors(1, 2, 2, &f2, &f3), 1);
  EXPECT_EQ(f2, 7);
  EXPECT_EQ(LtraLinearFactors(3, 1, 2, &f2, &f3), 0);  // outside the interval too
  EXPECT_DOUBLE_EQ(f3, 2);
  EXPECT_DOUBLE_EQ(f2, -1);
}

class LossyLine : public SolvedCircuitTest {
 protected:
  void TearDown() override {
    LtraFree(t);
    TearDownCircuit({kFamLossyLine});
  }
  // A lossy TRN model with R, L, G, C (0: not given) and LEN.
  ModelRecord* LineModel(double R, double L, double G, double C, double len) {
    ModelRecord* m = ListedModel(kModelTrn);
    m->ModelValues.resize(kLtraSlotCount, 0.0);
    m->ModelGiven.resize(kLtraSlotCount, 0);
    const double values[5] = {R, L, G, C, len};
    const int slots[5] = {kLtraR, kLtraL, kLtraG, kLtraC, kLtraLen};
    for (int k = 0; k < 5; ++k)
      if (values[k] != 0) Give(m, slots[k], values[k]);
    m->ModelValues[kLtraLosslessMarker] = 0;
    return m;
  }
  // One checked and prepared line from node 1 to node 2, branches 3 and 4.
  CLossyLineRecord* PreparedLine(double R, double L, double G, double C) {
    CLossyLineRecord* line = Line(LineModel(R, L, G, C, 1), 1, 0, 2, 0);
    line->branch = 3, line->branch2 = 4;
    EXPECT_EQ(LtraCheck(t), 0);
    EXPECT_EQ(LtraPrepare(t), 0);
    return line;
  }
  CLossyLineRecord* Line(ModelRecord* model, int p1, int n1, int p2, int n2) {
    auto* line = Add(kFamLossyLine, new CLossyLineRecord);
    line->model = model;
    line->part = Part("O1");
    line->pins[0] = p1, line->pins[1] = n1, line->pins[2] = p2, line->pins[3] = n2;
    return line;
  }
};

TEST_F(LossyLine, ModelCheckKinds) {
  const double no = 0;
  struct Case {
    double R, L, G, C;
    int code, kind;
  } cases[] = {
      {no, 250e-9, no, 100e-12, 0, kLtraLc},      {10, 250e-9, no, 100e-12, 0, kLtraRlc},
      {10, no, no, 100e-12, 0, kLtraRc},          {1, no, 1e-3, no, 0, kLtraRg},
      {10, 250e-9, no, no, kLtraUnsupportedKind, kLtraRl},
      {10, 250e-9, 1e-3, 100e-12, kLtraUnsupportedKind, 0},
      {no, no, 1e-3, 100e-12, kLtraUnsupportedKind, 0},
      {10, no, no, no, kLtraTooFewValues, -1},    {no, no, no, no, kLtraTooFewValues, -1},
  };
  // A refused model is reported once, here, naming the line that uses it
  // (the run's end reports nothing more).
  for (const Case& c : cases) {
    ClearCircuit();
    host.errorWindow.clear();
    ModelRecord* model = LineModel(c.R, c.L, c.G, c.C, 1);
    model->ModelValues[kLtraKind] = -1;
    model->scopedName = "LMOD";
    const CLossyLineRecord* line = Line(model, 1, 0, 2, 0);
    EXPECT_EQ(LtraCheck(t), c.code ? kErrAlreadyReported : 0) << c.R << " " << c.L << " " << c.G << " " << c.C;
    EXPECT_EQ(model->ModelValues[kLtraKind], c.kind) << c.R << " " << c.L << " " << c.G << " " << c.C;
    if (!c.code) continue;
    ASSERT_EQ(host.errorWindow.size(), 1u);
    EXPECT_TRUE(Reported(c.code));
    EXPECT_EQ(host.errorWindow[0].part, line->part);
    EXPECT_NE(host.errorWindow[0].text.find("LMOD"), std::string::npos) << host.errorWindow[0].text;
  }
  // Defaults: REL and ABS 1, the compaction tolerances from the options,
  // quadratic interpolation (linear when compacting), no chopping.
  ClearCircuit();
  ModelRecord* model = LineModel(0, 250e-9, 0, 100e-12, 1);
  model->ModelValues[kLtraChopTolerance] = 0.5;
  ASSERT_EQ(LtraCheck(t), 0);
  const double* m = model->ModelValues.data();
  EXPECT_EQ(m[kLtraChopTolerance], 0);  // the coefficient series are never cut short
  EXPECT_EQ(m[kLtraRel], 1);
  EXPECT_EQ(m[kLtraAbs], 1);
  EXPECT_EQ(m[kLtraCompactRel], t.options.RELTOL);
  EXPECT_EQ(m[kLtraCompactAbs], t.options.ABSTOL);
  EXPECT_EQ(m[kLtraInterpolation], kLtraQuadratic);
  EXPECT_EQ(m[kLtraStepLimitKind], kLtraStepLimitDelay);
  EXPECT_EQ(m[kLtraControlKind], kLtraControlOn);
  model->ModelValues[kLtraInterpolation] = 0;
  t.options.TRYTOCOMPACT = 1;
  ASSERT_EQ(LtraCheck(t), 0);
  EXPECT_EQ(model->ModelValues[kLtraInterpolation], kLtraLinear);
  // A lossless model is not this family's.
  model->ModelValues[kLtraLosslessMarker] = 1;
  model->ModelValues[kLtraL] = 0;
  EXPECT_EQ(LtraCheck(t), 0);
}

// The lossy line's tolerances and switches are model parameters: each name
// reaches its slot, and a given switch changes what the check decides.
TEST_F(LossyLine, SwitchesAreModelParameters) {
  struct Case {
    const char* name;
    int slot, decided;
    double expected;
  } cases[] = {
      {"REL", kLtraRel, kLtraRel, 0.5},
      {"ABS", kLtraAbs, kLtraAbs, 0.5},
      {"NOSTEPLIMIT", kLtraNoStepLimitSwitch, kLtraStepLimitKind, kLtraStepLimitNone},
      {"NOCONTROL", kLtraNoControlSwitch, kLtraControlKind, kLtraControlOff},
      {"LININTERP", kLtraLinearSwitch, kLtraInterpolation, kLtraLinear},
      {"MIXEDINTERP", kLtraMixedSwitch, kLtraInterpolation, kLtraMixed},
      {"QUADINTERP", kLtraQuadraticSwitch, kLtraInterpolation, kLtraQuadratic},
      {"COMPACTREL", kLtraCompactRelGiven, kLtraCompactRel, 0.5},
      {"COMPACTABS", kLtraCompactAbsGiven, kLtraCompactAbs, 0.5},
      {"TRUNCNR", kLtraNewtonSwitch, kLtraNewtonSwitch, 1},
      {"TRUNCDONTCUT", kLtraNoCutSwitch, kLtraNoCutSwitch, 1},
  };
  t.options.TRYTOCOMPACT = 1;  // linear interpolation unless a switch says otherwise
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModelParamIndex(kModelTrn, c.name), c.slot);
    ClearCircuit();
    ModelRecord* model = PreparedLine(10, 250e-9, 0, 100e-12)->model;
    double* m = model->ModelValues.data();
    m[kLtraMaxSafeStep] = -1;
    Give(model, c.slot, c.decided == c.slot ? c.expected : 0.5);
    ASSERT_EQ(LtraCheck(t), 0);
    ASSERT_EQ(LtraPrepare(t), 0);
    EXPECT_EQ(m[c.decided], c.expected);
    // Without the no-cut switch the preparation computes the safe step.
    EXPECT_EQ(m[kLtraMaxSafeStep] == -1, c.slot == kLtraNoCutSwitch);
  }
}

// A line's own L given by an expression (generation leaves 1.0 in the
// model): the check and the preparation see its value on the first run.
// A second line of the model without that expression would take it too:
// refused, naming the line.
TEST_F(LossyLine, OwnValuesReachTheCheckAndSharedModelsAgree) {
  ModelRecord* model = LineModel(10, 1, 0, 100e-12, 1);
  CLossyLineRecord* line = Line(model, 1, 0, 2, 0);
  test::Rpn l;
  l.c(250e-9);
  l.h->thread = &t;
  line->parameters[kLineL].values[kLineStateSlot] = kLineExpression;
  line->parameters[kLineL].expression.compiled = l.h.get();
  const int first = Prepare();
  const double z0 = model->ModelValues[kLtraZ0], td = model->ModelValues[kLtraTd];
  CLossyLineRecord* other = Line(model, 3, 0, 4, 0);
  other->part = Part("O2");
  const int shared = Prepare();
  line->parameters[kLineL].expression.compiled = nullptr;
  ASSERT_EQ(first, 0);
  EXPECT_NEAR(z0, 50, 1e-9);
  EXPECT_NEAR(td, 5e-9, 1e-20);
  EXPECT_EQ(shared, kErrAlreadyReported);
  EXPECT_TRUE(Reported(kLtraSharedModelValues));
}

// No length: reported at the model's line of text when it has one, else
// for the model's first line device.
TEST_F(LossyLine, MissingLengthIsReportedAtTheModelOrItsFirstDevice) {
  ModelRecord* model = LineModel(0, 250e-9, 0, 100e-12, 0);
  const CLossyLineRecord* line = Line(model, 1, 0, 2, 0);
  EXPECT_EQ(LtraCheck(t), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kLtraNoLength));
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_EQ(host.errorWindow[0].part, line->part);
  ModelList& list = CurrentModelList(t);
  list.entries.emplace_back();
  list.entries.back().name = "LMOD";
  list.entries.back().place.placeKind = kModelPlaceText;
  model->entryIndex = list.Count() - 1;
  host.errorWindow.clear();
  EXPECT_EQ(LtraCheck(t), kErrAlreadyReported);
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_EQ(host.errorWindow[0].place, &list.entries.back().place);
  list.entries.pop_back();
  model->entryIndex = -1;
}

TEST_F(LossyLine, PreparationByHand) {
  ModelRecord* lc = LineModel(0, 250e-9, 0, 100e-12, 1);
  ModelRecord* rlc = LineModel(10, 250e-9, 0, 100e-12, 1);
  ModelRecord* rc = LineModel(10, 0, 0, 100e-12, 1);
  ModelRecord* rg = LineModel(1, 0, 1e-3, 0, 1);
  for (ModelRecord* m : {lc, rlc, rc, rg}) Line(m, 1, 0, 2, 0);
  ASSERT_EQ(LtraCheck(t), 0);
  ASSERT_EQ(LtraPrepare(t), 0);
  const double* v = lc->ModelValues.data();
  EXPECT_NEAR(v[kLtraZ0], 50, 1e-12);
  EXPECT_NEAR(v[kLtraTd], 5e-9, 1e-22);
  EXPECT_EQ(v[kLtraAttenuation], 1);
  v = rlc->ModelValues.data();
  EXPECT_NEAR(v[kLtraAlpha], 2e7, 1e-6);
  EXPECT_EQ(v[kLtraBeta], v[kLtraAlpha]);
  EXPECT_NEAR(v[kLtraAttenuation], std::exp(-0.1), 1e-12);
  EXPECT_EQ(v[kLtraH1Integral], -1);
  EXPECT_NEAR(v[kLtraH2Integral], 1 - std::exp(-0.1), 1e-12);
  EXPECT_NEAR(v[kLtraH3Integral], -std::exp(-0.1), 1e-12);
  EXPECT_GT(v[kLtraMaxSafeStep], 0);
  EXPECT_LT(v[kLtraMaxSafeStep], 9 * v[kLtraTd]);
  v = rc->ModelValues.data();
  EXPECT_EQ(v[kLtraH1Integral], 0);
  EXPECT_EQ(v[kLtraH2Integral], 1);
  EXPECT_EQ(v[kLtraH3Integral], 0);
  v = rg->ModelValues.data();
  EXPECT_NEAR(v[kLtraRgCosh], 1.000500042, 1e-9);
  EXPECT_NEAR(v[kLtraRgR], 1.000166675, 1e-9);
  EXPECT_NEAR(v[kLtraRgG], 0.001000166675, 1e-12);

  // The guards: d at most 700, the R-side term R·LEN when G ≤ 1e-10.
  std::vector<double> w(kLtraSlotCount, 0.0);
  w[kLtraR] = 1e6, w[kLtraG] = 1e6, w[kLtraLen] = 1;
  LtraRGCoefficients(w.data());
  EXPECT_DOUBLE_EQ(w[kLtraRgCosh], 1e31 / 2);
  w[kLtraR] = 3, w[kLtraG] = 1e-11, w[kLtraLen] = 2;
  LtraRGCoefficients(w.data());
  EXPECT_EQ(w[kLtraRgR], 6);
}

// V1 1 0 pulse; R1 1 2 source; O1 2 0 3 0 the line; R2 3 0 load. Fixed
// steps of dt from the operating point; v(3) at every point.
class LossyLineStep : public LossyLine {
 protected:
  std::vector<double> Run(ModelRecord* model, double source, double load, double dt, double stop,
                          const std::function<double(double)>& pulse) {
    TestVoltageSource* v = V(1, 0, pulse(0));
    R(1, 2, source);
    R(3, 0, load);
    line = Line(model, 2, 0, 3, 0);
    if (const int code = Prepare()) {
      ADD_FAILURE() << "preparation " << code;
      return {};
    }
    if (const int code = OperatingPoint(3)) {
      ADD_FAILURE() << "operating point " << code;
      return {};
    }
    EXPECT_EQ(line->branch, 5);
    EXPECT_EQ(line->branch2, 6);
    t.operatingPoint = 0;
    t.analysisMode = kModeTransient;
    t.dcForm = 0;
    t.time = 0;
    t.initMode = kInitTransientStart;
    if (const int code = t.SetUp(0, &t.transientMatrix[0], &t.transientElementHandles)) {
      ADD_FAILURE() << "transient set-up " << code;
      return {};
    }
    if (const int code = LtraAcceptTimePoint(t)) {
      ADD_FAILURE() << "first point " << code;
      return {};
    }
    std::vector<double> values = {Node(3)};
    for (int step = 1; step * dt <= stop + dt / 2; ++step) {
      t.time = step * dt;
      t.dt = dt;
      t.initMode = step == 1 ? kInitTransientStart : kInitPredict;
      v->value = pulse(t.time);
      double proposed = dt;
      int code = t.iter8(50, 0);
      if (!code) code = LtraTruncate(t, &proposed);
      if (!code) code = LtraAcceptTimePoint(t);
      if (code) {
        ADD_FAILURE() << "step " << step << ": " << code;
        return {};
      }
      EXPECT_LE(proposed, dt);
      values.push_back(Node(3));
    }
    return values;
  }
  // The reference on the same circuit; the largest difference of v(3).
  double Compare(const char* modelLine, double source, double load, double dt, double stop,
                 const std::vector<double>& values) {
    char deck[400];
    std::snprintf(deck, sizeof deck,
                  "lossy line\nV1 1 0 PULSE(0 1 0 1n 1n 20n 100n)\nR1 1 2 %g\nO1 2 0 3 0 LMOD\nR2 3 0 %g\n"
                  ".model LMOD LTRA %s\n.tran %g %g 0 %g\n.end\n",
                  source, load, modelLine, dt, stop, dt);
    const auto points = RunReferenceSimulatorPoints(deck);
    if (points.size() < 50) {
      ADD_FAILURE() << "the reference gave " << points.size() << " points";
      return 1e30;
    }
    const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
    char text[48];
    std::snprintf(text, sizeof text, "%.3g over %zu points", worst, points.size());
    RecordProperty(std::string("worst_difference_volts ") + modelLine + " into " + std::to_string(static_cast<int>(load)),
                   text);
    return worst;
  }
  static double Pulse(double time) {
    if (time < 1e-9) return time / 1e-9;
    if (time < 21e-9) return 1;
    if (time < 22e-9) return 1 - (time - 21e-9) / 1e-9;
    return 0;
  }
  CLossyLineRecord* line = nullptr;
};

TEST_F(LossyLineStep, LosslessLineDelaysThePulse) {
  ModelRecord* model = LineModel(0, 250e-9, 0, 100e-12, 1);
  const double dt = 0.25e-9;
  const std::vector<double> values = Run(model, 50, 50, dt, 40e-9, Pulse);
  ASSERT_FALSE(values.empty());
  // Matched: half the source arrives after 5 ns and nothing before.
  EXPECT_NEAR(values[static_cast<std::size_t>(4e-9 / dt)], 0, 1e-9);
  EXPECT_NEAR(values[static_cast<std::size_t>(15e-9 / dt)], 0.5, 1e-6);
  if (!ReferenceSimulatorPresent()) return;
  EXPECT_LT(Compare("L=250n C=100p LEN=1", 50, 50, dt, 40e-9, values), 0.005);
}

TEST_F(LossyLineStep, LosslessLineBeforeItsDelayFeedsTheStartBack) {
  ModelRecord* model = LineModel(0, 250e-9, 0, 100e-12, 1);
  // A 1 V source: the operating point has 0.5 V and 10 mA at both ports.
  const std::vector<double> values = Run(model, 50, 50, 0.5e-9, 2e-9, [](double) { return 1.0; });
  ASSERT_FALSE(values.empty());
  const double y0 = 1.0 / 50;
  EXPECT_NEAR(line->input1, y0 * line->initialV2 + line->initialI2, 1e-15);
  EXPECT_NEAR(line->input2, y0 * line->initialV1 + line->initialI1, 1e-15);
  EXPECT_NEAR(line->initialV2, 0.5, 1e-9);
}

TEST_F(LossyLineStep, LossyLinesAgainstTheReference) {
  struct Case {
    const char* card;
    double R, L, load;
  } cases[] = {{"R=10 L=250n C=100p LEN=1", 10, 250e-9, 50},
               {"R=10 L=250n C=100p LEN=1", 10, 250e-9, 1000},
               {"L=250n C=100p LEN=1", 0, 250e-9, 1000},
               {"R=100 C=100p LEN=1", 100, 0, 50},
               {"R=100 C=100p LEN=1", 100, 0, 1000}};
  const double dt = 0.25e-9, stop = 40e-9;
  for (const Case& c : cases) {
    ClearCircuit();
    LtraFree(t);
    ModelRecord* model = LineModel(c.R, c.L, 0, 100e-12, 1);
    const std::vector<double> values = Run(model, 50, c.load, dt, stop, Pulse);
    ASSERT_FALSE(values.empty()) << c.card << " into " << c.load;
    if (!ReferenceSimulatorPresent()) continue;
    EXPECT_LT(Compare(c.card, 50, c.load, dt, stop, values), 0.005) << c.card << " into " << c.load;
  }
}

// A matrix set up for the operating point holds the DC layout (9 elements);
// loaded again with the mode already on the time steps (10 elements of the
// lossless layout) it still gets the 9 it reserved, and solves to the
// same point.
int g_mismatches = 0;
TEST_F(LossyLineStep, LoadsWalkTheLayoutTheirMatrixReserved) {
  V(1, 0, 1);
  R(1, 2, 50);
  R(3, 0, 50);
  line = Line(LineModel(0, 250e-9, 0, 100e-12, 1), 2, 0, 3, 0);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(3), 0);
  EXPECT_NEAR(Node(3), 0.5, 1e-9);
  g_mismatches = 0;
  SetStampMismatchHandler([](int, std::size_t, std::size_t) { ++g_mismatches; });
  t.analysisMode = kModeTransient;
  t.dcForm = 0;
  t.initMode = kInitFloat;
  const int code = t.iter8(50, 0);
  SetStampMismatchHandler(nullptr);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(g_mismatches, 0);
  EXPECT_NEAR(Node(3), 0.5, 1e-9);
}

TEST_F(LossyLine, DcLayoutOfALosslessLine) {
  PreparedLine(0, 250e-9, 0, 100e-12);
  StandIn(9, 4);
  t.analysisMode = kModeDc;
  t.matrixReady = 1;
  // While the engine solves for a DC solution the last element holds a
  // small conductance instead of -R·LEN = 0.
  for (int dcForm : {1, 0}) {
    t.dcForm = dcForm;
    ASSERT_EQ(Load(kFamLossyLine), 0);
    const std::vector<double> expected = {1, -1, 1, -1, 1, 1, 1, -1, dcForm ? -0.1 * t.options.GMIN : 0.0};
    EXPECT_EQ(cells, expected) << dcForm;
  }
}

// Histories by hand: two lines of one model on a stand-in solution.
class LossyLineHistory : public LossyLine {
 protected:
  void SetUp() override {
    LossyLine::SetUp();
    model = LineModel(10, 250e-9, 0, 100e-12, 1);
    for (int k = 0; k < 2; ++k) {
      lines[k] = Line(model, 1 + 2 * k, 0, 2 + 2 * k, 0);
      lines[k]->branch = 5 + 2 * k;
      lines[k]->branch2 = 6 + 2 * k;
    }
    ASSERT_EQ(LtraCheck(t), 0);
    ASSERT_EQ(LtraPrepare(t), 0);
    t.solution.assign(10, 0.0);
  }
  // Accepts a point at time with every port voltage of line k at v[k].
  int Accept(double time, double v0, double v1, int mode = 6) {
    t.time = time;
    t.initMode = mode;
    t.solution[1] = t.solution[2] = v0;
    t.solution[3] = t.solution[4] = v1;
    return LtraAcceptTimePoint(t);
  }
  ModelRecord* model = nullptr;
  CLossyLineRecord* lines[2] = {};
};

TEST_F(LossyLineHistory, CompactionNeedsEveryLineStraight) {
  t.options.TRYTOCOMPACT = 1;
  ASSERT_EQ(Accept(0, 0, 0, 5), 0);
  EXPECT_EQ(lines[0]->historyCapacity, 100u);
  EXPECT_EQ(lines[0]->v1.size(), 101u);
  ASSERT_EQ(Accept(1e-9, 1, 0), 0);
  // The second line bends: nothing is compacted.
  ASSERT_EQ(Accept(2e-9, 2, 5), 0);
  EXPECT_EQ(LtraRunOf(t).timeIndex, 2);
  // Both straight from here: the newest point replaces its predecessor,
  // each time.
  ASSERT_EQ(Accept(3e-9, 3, 10), 0);
  EXPECT_EQ(LtraRunOf(t).timeIndex, 2);
  ASSERT_EQ(Accept(4e-9, 4, 15), 0);
  const LtraRun& run = LtraRunOf(t);
  EXPECT_EQ(run.timeIndex, 2);
  EXPECT_EQ(run.timePoints[2], 4e-9);
  EXPECT_EQ(lines[0]->v1[2], 4);
  EXPECT_EQ(lines[1]->v1[2], 15);
  EXPECT_EQ(lines[1]->v1[1], 0);
  // Without compaction every point stays.
  LtraFree(t);
  t.options.TRYTOCOMPACT = 0;
  for (int k = 0; k <= 4; ++k) ASSERT_EQ(Accept(k * 1e-9, k, 5.0 * k, k == 0 ? 5 : 6), 0);
  EXPECT_EQ(LtraRunOf(t).timeIndex, 4);
}

TEST_F(LossyLineHistory, HistoriesGrowPastTheirCapacity) {
  // A 10 ns run at a largest step of 0.2 ns: room for 50 time points, then
  // the rest of the run at that step but at least the increment (10, then
  // 14, 19.6).
  t.runSpan = t.stopTime = 10e-9;
  t.TMAX = 0.2e-9;
  ASSERT_EQ(Accept(0, 0, 0, 5), 0);
  const std::vector<double>& times = LtraRunOf(t).timePoints;
  EXPECT_EQ(times.size(), 50u);
  std::vector<std::size_t> sizes;
  for (int k = 1; k <= 150; ++k) {
    ASSERT_EQ(Accept(k * 1e-10, k, -k), 0);
    if (sizes.empty() || sizes.back() != times.size()) sizes.push_back(times.size());
  }
  // Grown at 5 ns (25 left), 7.5 ns (13 < 14), 8.9 ns (6 < 19), then by the
  // increment alone past the end.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 75, 89, 108, 135, 173}));
  EXPECT_DOUBLE_EQ(times[150], 150e-10);
  EXPECT_GE(lines[1]->historyCapacity, 150u);
  EXPECT_EQ(lines[1]->v1[150], -150);
  EXPECT_EQ(lines[0]->i2.size(), lines[0]->historyCapacity + 1);
  EXPECT_GE(model->ModelValues[kLtraCapacity], 150);
}

TEST_F(LossyLineHistory, StepBoundsAndTheDelayedPoint) {
  ASSERT_EQ(Accept(0, 0, 0, 5), 0);
  const double td = model->ModelValues[kLtraTd];
  // The step never exceeds the delay, nor the maximum safe step.
  t.options.TRTOL = 7;
  double step = 1;
  t.time = 0.1e-9;
  ASSERT_EQ(LtraTruncate(t, &step), 0);
  EXPECT_EQ(step, std::min(td, model->ModelValues[kLtraMaxSafeStep]));
  // A first step longer than the delay has no stored point before it.
  t.analysisMode = kModeTransient;
  t.matrixReady = 1;
  t.initMode = kInitPredict;
  t.time = 2 * td;
  StandIn(28, 9);
  EXPECT_EQ(Load(kFamLossyLine), kLtraDelayedBeforeHistory);
}

TEST_F(LossyLineHistory, ErrorControlShortensTheStep) {
  t.options.TRTOL = 7;
  t.options.RELTOL = 1e-3;
  t.options.ABSTOL = 1e-12;
  model->ModelValues[kLtraNoCutSwitch] = 1;
  // Port 1 of the first line bends at 3 ns; the delayed terms see it 5 ns
  // later.
  ASSERT_EQ(Accept(0, 0, 0, 5), 0);
  for (int k = 1; k <= 8; ++k) ASSERT_EQ(Accept(k * 1e-9, k <= 3 ? 0 : 10.0 * (k - 3), 0), 0);
  t.time = 8.5e-9;
  double error = 0;
  ASSERT_EQ(LtraTruncError(t, *lines[0], t.time, &error), 0);
  ASSERT_GT(error, 0);
  const double limit = model->ModelValues[kLtraTd];
  double halved = limit;
  ASSERT_EQ(LtraTruncate(t, &halved), 0);
  EXPECT_LT(halved, limit);
  // The Newton form solves for the step instead.
  model->ModelValues[kLtraNewtonSwitch] = 1;
  double solved = limit;
  ASSERT_EQ(LtraTruncate(t, &solved), 0);
  EXPECT_TRUE(std::isfinite(solved));
  EXPECT_GT(solved, 0);
  EXPECT_LT(solved, limit);
}

TEST_F(LossyLineHistory, ErrorEstimate) {
  ASSERT_EQ(Accept(0, 0, 0, 5), 0);
  const double td = model->ModelValues[kLtraTd];
  double error = -1;
  // One stored point: nothing to estimate from.
  EXPECT_EQ(LtraTruncError(t, *lines[0], 0.5e-9, &error), 0);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(Accept(1e-9, 1, 1), 0);
  // Just past the delay the start point is the only one more than td back:
  // the delayed difference is taken at index 1 instead (a run whose first
  // step is not cut, as in state mode "Read", gets here).
  EXPECT_EQ(LtraTruncError(t, *lines[0], td + 0.5e-9, &error), 0);
  EXPECT_TRUE(std::isfinite(error));
  // Before the delay only the newest interval counts: finite, not negative.
  EXPECT_EQ(LtraTruncError(t, *lines[0], 1.5e-9, &error), 0);
  EXPECT_TRUE(std::isfinite(error));
  EXPECT_GE(error, 0);
  // A tie at index 1 leaves no point before the delayed one.
  LtraRunOf(t).timePoints[1] = td;
  EXPECT_EQ(LtraTruncError(t, *lines[0], 2 * td, &error), kLtraErrorNoPoint);
  // A line kind that failed its check.
  model->ModelValues[kLtraKind] = 0;
  EXPECT_EQ(LtraTruncError(t, *lines[0], 1.5e-9, &error), 1);
}

// The newest interval's share of the estimate, before the delay: ports
// moving as k² at steps h have the second divided difference 1/h², and
// over a step short against 1/beta the h1' response is -beta, so its
// weight is the integral of -beta·s·(h - s)/2, -beta·h³/12 (hand value,
// first order in beta·h). Both equations see it through Y0.
// The estimate's guards: with a step longer than the delay the delayed
// point is the newest stored one, and the point after it is the present
// solution, not the history entry past the end (here holding junk); an
// estimate that gives no usable slope halves the step in the Newton form.
TEST_F(LossyLineHistory, ErrorEstimateGuards) {
  for (int k = 0; k <= 2; ++k) ASSERT_EQ(Accept(k * 1e-9, k * k, 0, k == 0 ? 5 : 6), 0);
  t.solution[1] = t.solution[2] = 9;
  const double time = 2e-9 + 1.2 * model->ModelValues[kLtraTd];
  double clean = 0, junk = 0;
  ASSERT_EQ(LtraTruncError(t, *lines[0], time, &clean), 0);
  for (std::vector<double>* h : {&lines[0]->v1, &lines[0]->v2, &lines[0]->i1, &lines[0]->i2}) (*h)[3] = 1e6;
  ASSERT_EQ(LtraTruncError(t, *lines[0], time, &junk), 0);
  EXPECT_GT(clean, 0);
  EXPECT_EQ(junk, clean);
  // A port value without bound: no slope to solve with (the second line,
  // at rest, is within its tolerance).
  t.options.TRTOL = 7;
  t.options.RELTOL = 1e-3;
  t.options.ABSTOL = 1e-12;
  t.time = 2.5e-9;
  t.solution[1] = std::numeric_limits<double>::infinity();
  model->ModelValues[kLtraNewtonSwitch] = 1;
  model->ModelValues[kLtraNoCutSwitch] = 1;
  double step = 1e-9;
  ASSERT_EQ(LtraTruncate(t, &step), 0);
  EXPECT_EQ(step, 0.5e-9);
}

TEST_F(LossyLineHistory, NewestPointErrorByHand) {
  const double h = 1e-10, beta = model->ModelValues[kLtraBeta], y0 = model->ModelValues[kLtraY0];
  for (int k = 0; k <= 2; ++k) ASSERT_EQ(Accept(k * h, k * k, 0, k == 0 ? 5 : 6), 0);
  t.solution[1] = t.solution[2] = 9;
  double error = 0;
  ASSERT_EQ(LtraTruncError(t, *lines[0], 3 * h, &error), 0);
  const double byHand = 2 * y0 * (beta * h * h * h / 12) / (h * h);
  EXPECT_NEAR(error, byHand, 0.01 * byHand);
  // An RC line: the weight of its step term is there too once the step is
  // long against R·C·LEN²/4 (the response spreads over that time).
  ClearCircuit();
  LtraFree(t);
  ModelRecord* rc = LineModel(100, 0, 0, 100e-12, 1);
  CLossyLineRecord* line = Line(rc, 1, 0, 2, 0);
  line->branch = 3, line->branch2 = 4;
  ASSERT_EQ(LtraCheck(t), 0);
  ASSERT_EQ(LtraPrepare(t), 0);
  t.solution.assign(5, 0.0);
  const double step = 4e-9;
  for (int k = 0; k <= 2; ++k) ASSERT_EQ(Accept(k * step, k * k, 0, k == 0 ? 5 : 6), 0);
  t.solution[1] = t.solution[2] = 9;
  ASSERT_EQ(LtraTruncError(t, *line, 3 * step, &error), 0);
  EXPECT_GT(error, 0);
  EXPECT_TRUE(std::isfinite(error));
}

TEST_F(LossyLine, RgLineStampsItsDcLayoutOnly) {
  CLossyLineRecord* line = PreparedLine(1, 0, 1e-3, 0);
  ModelRecord* model = line->model;
  StandIn(13, 4);
  t.analysisMode = kModeTransient;
  t.initMode = kInitPredict;
  line->input1 = line->input2 = 5;
  ASSERT_EQ(Load(kFamLossyLine), 0);
  const double* m = model->ModelValues.data();
  const double c = m[kLtraRgCosh], gm = 1 + t.options.GMIN;
  const std::vector<double> expected = {1, -1, -c, c, gm * m[kLtraRgR], c, -gm * m[kLtraRgG], gm * m[kLtraRgG],
                                        1, 1, -1, 1, -1};
  EXPECT_EQ(cells, expected);
  EXPECT_EQ(line->input1, 0);
  EXPECT_EQ(line->input2, 0);
  for (double r : t.rhs) EXPECT_EQ(r, 0);
}

}  // namespace
}  // namespace orvx::testing
