// The semiconductor families in the small-signal analysis: stamp counts and
// the excess-phase entry, complex power of sources, resistors, capacitors
// and transistors, and AC gains and noise of small amplifiers against the
// reference simulator's .ac and .noise on the same decks.
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/sparse/sparse_matrix.h"
#include "devices/bjt/bjt.h"
#include "devices/diode/diode.h"
#include "devices/ekv/ekv.h"
#include "devices/function/function_source.h"
#include "devices/jfet/jfet.h"
#include "devices/mosfet/mosfet.h"
#include "devices/nport/nport.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/small_signal_fixture.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/modes.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/source_records.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586;

// The solve tests' voltage sources as AC sources: the fixture's table gives
// each one's AC value (0 when absent).
std::map<const CDevice*, double>* acDrive = nullptr;
int StandInSourceAC(SmallSignalContext& t, int flag) {
  if (flag) return 0;
  for (CDevice* d = t.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* v = static_cast<TestVoltageSource*>(d);
    if (const int code = StampBranch(t, v->branch, v->node1, v->node2)) return code;
    const auto it = acDrive ? acDrive->find(d) : acDrive->end();
    if (acDrive && it != acDrive->end()) t.rhs[2 * static_cast<std::size_t>(v->branch)] += it->second;
  }
  return 0;
}

class SmallSignal : public TransistorTest {
 protected:
  void SetUp() override {
    TransistorTest::SetUp();
    RegisterACRoutine(kFamSpiceSource, StandInSourceAC);
    acDrive = &drive;
    t.options.DEFL = 100e-6;
    t.options.DEFW = 100e-6;
  }
  void TearDown() override {
    acDrive = nullptr;
    FreeNoiseTables(t);
    FreeACSystem(t);
    RegisterACRoutine(kFamSpiceSource, nullptr);
    RegisterFamilyOperations(kFamMosfet, {});
    RegisterFamilyOperations(kFamDiode, {});
    RegisterFamilyOperations(kFamEkv, {});
    SolveHooks().familyHistoryShift[kFamEkv] = nullptr;
    TransistorTest::TearDown();
  }
  TestVoltageSource* Vac(int a, int b, double dc, double ac) {
    TestVoltageSource* v = V(a, b, dc);
    drive[v] = ac;
    return v;
  }
  // A new circuit: the DC form again, no AC system.
  void NewCircuit() {
    ClearCircuit();
    drive.clear();
    FreeACSystem(t);
    t.analysisKind = kAnalysisTransient;
    t.ac.noise = 0;
    worstDb = worstDegrees = 0;
  }
  CBipolarRecord* Q(ModelRecord* m, int c, int b, int e, int* next) {
    auto* q = Add(kFamBipolar, new CBipolarRecord);
    q->model = m;
    q->modelKind = m->modelType;
    q->polarity = m->modelType == kModelPnp ? -1 : 1;
    q->collector = q->innerCollector = c;
    q->base = q->innerBase = b;
    q->emitter = q->innerEmitter = e;
    const double* v = m->ModelValues.data();
    if (v[kBjtRb] != 0) q->innerBase = (*next)++;
    if (v[kBjtRe] != 0) q->innerEmitter = (*next)++;
    if (v[kBjtRc] != 0) q->innerCollector = (*next)++;
    return q;
  }
  CMosfetRecord* M(ModelRecord* m, int d, int g, int s, int b, double l, double w, int* next) {
    auto* q = Add(kFamMosfet, new CMosfetRecord);
    q->model = m;
    q->drain = q->innerDrain = d;
    q->gate = q->innerGate = g;
    q->source = q->innerSource = s;
    q->bulk = q->innerBody = b;
    q->l = l;
    q->w = w;
    q->given = 3;
    q->level = 1;
    if (m->Given(kMosRd)) q->innerDrain = (*next)++;
    if (m->Given(kMosRs)) q->innerSource = (*next)++;
    return q;
  }
  // An N-channel EKV card (model type 41) and a device on it; prime nodes
  // as given (0: the terminal itself).
  ModelRecord* EkvCard(const std::vector<std::pair<int, double>>& params) {
    ModelRecord* m = ListedModel(41);
    for (auto [slot, value] : params) Give(m, slot, value);
    m->ModelSnapshot = std::make_shared<std::vector<double>>(m->ModelValues);
    return m;
  }
  CEkvRecord* Ekv(ModelRecord* m, const int (&pins)[4], const int (&primes)[4], double l, double w) {
    auto* q = Add(kFamEkv, new CEkvRecord);
    q->model = m;
    q->part = Part("M1");
    for (int k = 0; k < 4; ++k) q->pins[k] = pins[k];
    q->drainPrime = primes[0] ? primes[0] : pins[0];
    q->gatePrime = primes[1] ? primes[1] : pins[1];
    q->sourcePrime = primes[2] ? primes[2] : pins[2];
    q->bulkPrime = primes[3] ? primes[3] : pins[3];
    q->values[kEkvL] = l;
    q->values[kEkvW] = w;
    q->given = 1 << kEkvL | 1 << kEkvW;
    return q;
  }
  ModelRecord* MosModel(const std::vector<Param>& params) {
    ModelRecord* m = ModelWith(kModelTypeNmos, params);
    m->ModelValues[kMosPolarity] = 1;
    return m;
  }
  // After the operating point: the small-signal load, the AC system, and
  // the solution at f (complex, per unknown).
  int SmallSignalPass(bool afterOperatingPoint = true) { return SmallSignalSystem(t, afterOperatingPoint); }
  Complex At(double f, int node) {
    t.ac.frequency = f;
    t.ac.omega = kTwoPi * f;
    EXPECT_EQ(SolveACPoint(t), 0);
    return Unknown(node);
  }
  Complex Unknown(int k) const {
    const std::size_t i = 2 * static_cast<std::size_t>(k);
    return {t.solution[i], t.solution[i + 1]};
  }
  // Magnitude (dB) and phase (degrees) of ours against the reference's.
  void ExpectClose(Complex ours, Complex ref, const std::string& what) {
    const double dB = std::fabs(20 * std::log10(std::abs(ours) / std::abs(ref)));
    const double degrees = std::fabs(std::arg(ours / ref)) * 180 / M_PI;
    worstDb = std::max(worstDb, dB);
    worstDegrees = std::max(worstDegrees, degrees);
    EXPECT_LT(dB, 0.01) << what;
    EXPECT_LT(degrees, 0.1) << what;
    EXPECT_LT(std::abs(ours - ref), 1e-4 * std::abs(ref)) << what;
  }
  void Report(const char* name) {
    RecordProperty(std::string(name) + "_worst_dB", std::to_string(worstDb));
    RecordProperty(std::string(name) + "_worst_degrees", std::to_string(worstDegrees));
    std::printf("%s: worst %.3g dB, %.3g degrees\n", name, worstDb, worstDegrees);
  }

  // The noise form of the system: transposed, excited at `out`; the input
  // is the voltage source `in`.
  int NoisePass(int out, const TestVoltageSource* in) {
    t.ac.noise = 1;
    t.ac.noiseOutPlus = 2 * out;
    t.ac.noiseOutMinus = 0;
    t.acRun.noiseInputNodes[0] = in->node1;
    t.acRun.noiseInputNodes[1] = in->node2;
    t.ac.noiseTable.inputBranch = in->branch;
    t.ac.noiseTable.inputScale = 1;
    if (const int code = SmallSignalPass()) return code;
    return AllocateNoiseTables(t);
  }
  // ONOISE and INOISE at f.
  std::pair<double, double> NoiseAt(double f) {
    t.ac.frequency = f;
    t.ac.omega = kTwoPi * f;
    EXPECT_EQ(SolveACPoint(t), 0);
    EXPECT_EQ(SetupNoiseSources(t), 0);
    EXPECT_EQ(ComputeNoiseTotals(t), 0);
    return {t.ac.noiseTable.onoise, t.ac.noiseTable.inoise};
  }
  void ExpectNoiseClose(double ours, double ref, const std::string& what) {
    const double dB = std::fabs(20 * std::log10(ours / ref));
    worstDb = std::max(worstDb, dB);
    EXPECT_LT(dB, 0.1) << what;
  }
  // Our ONOISE and INOISE against the reference's spectra at its points.
  void CompareNoise(const std::vector<std::map<std::string, double>>& ref) {
    ASSERT_FALSE(ref.empty());
    for (const auto& point : ref) {
      const double f = point.at("frequency");
      ASSERT_TRUE(point.count("onoise_spectrum") && point.count("inoise_spectrum"));
      const auto [onoise, inoise] = NoiseAt(f);
      ExpectNoiseClose(onoise, point.at("onoise_spectrum"), "onoise at " + std::to_string(f));
      ExpectNoiseClose(inoise, point.at("inoise_spectrum"), "inoise at " + std::to_string(f));
    }
  }

  std::map<const CDevice*, double> drive;
  double worstDb = 0, worstDegrees = 0;
};

std::vector<Param> AmplifierBjt() {
  return {{kBjtIs, "is", 1e-15},   {kBjtBf, "bf", 150},    {kBjtVaf, "vaf", 80},   {kBjtIkf, "ikf", 20e-3},
          {kBjtRb, "rb", 100},     {kBjtRe, "re", 1},      {kBjtRc, "rc", 10},     {kBjtCje, "cje", 5e-12},
          {kBjtCjc, "cjc", 2e-12}, {kBjtTf, "tf", 0.3e-9}, {kBjtXcjc, "xcjc", 0.6}};
}

// ---- stamps

TEST_F(SmallSignal, DiodeStampsEightEntriesWithoutSeriesResistanceTwelveWithIt) {
  for (double rs : {0.0, 5.0}) {
    NewCircuit();
    ModelRecord* m = ModelWith(kModelD, {});
    if (rs != 0) Give(m, kDioRs, rs);
    auto* d = Add(kFamDiode, new CDiodeRecord);
    d->model = m;
    d->anode = 1;
    d->cathode = 2;
    d->innerCathode = rs != 0 ? 3 : 2;
    Vac(1, 0, 0.6, 1);
    R(2, 0, 100);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(rs != 0 ? 3 : 2), 0);
    ASSERT_EQ(SmallSignalPass(), 0);
    const std::int64_t all = t.ac.stampCalls;
    RegisterACRoutine(kFamDiode, nullptr);
    ASSERT_EQ(ACLoad(t), 0);
    RegisterACRoutine(kFamDiode, DiodeAC);
    EXPECT_EQ(all - t.ac.stampCalls, rs != 0 ? 12 : 8);
  }
}

// ---- power

TEST_F(SmallSignal, SourceResistorCapacitorAndInductorPowers) {
  // A SPICE voltage source of 2 V at 30 degrees across 1k and 1 uF.
  auto* v = Add(kFamSpiceSource, new CIndependentSourceRecord);
  v->node1 = 1;
  v->node2 = 0;
  v->sourceKind = v->recordKind = 30;
  v->description.acMagnitude = 2;
  v->description.acPhase = 30;
  R(1, 0, 1e3);
  CCapacitorRecord* c = C(1, 0, 1e-6);
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  t.nodeCount = 1;
  ASSERT_EQ(SmallSignalPass(false), 0);
  ASSERT_GT(v->branch, 0);
  const double f = 1e3, w = kTwoPi * f;
  t.ac.deviceValues = 1;
  EXPECT_NEAR(std::abs(At(f, 1)), 2, 1e-12);
  EXPECT_NEAR(std::arg(Unknown(1)) * 180 / M_PI, 30, 1e-9);
  // Generated = dissipated + stored; the capacitor's stored power is
  // -j 0.5 w C |V|^2.
  EXPECT_NEAR(t.ac.PDT.re, 0.5 * 4 / 1e3, 1e-15);
  EXPECT_NEAR(t.ac.PST.re, 0, 1e-15);
  EXPECT_NEAR(t.ac.PST.im, -0.5 * w * 1e-6 * 4, 1e-15);
  EXPECT_NEAR(t.ac.PGT.re, t.ac.PDT.re, 1e-15);
  EXPECT_NEAR(t.ac.PGT.im, t.ac.PST.im, 1e-15);
  // The source keeps what it generates and its branch current.
  EXPECT_EQ(v->stateValues->generatedAc[0], t.ac.PGT.re);
  EXPECT_EQ(v->stateValues->generatedAc[1], t.ac.PGT.im);
  EXPECT_EQ(v->stateValues->currentAc[0], Unknown(v->branch).real());
  // An inductor instead of the capacitor stores +j 0.5 w L |I|^2.
  FreeACSystem(t);
  c->value = c->nominalValue = 0;
  auto* l = Add(kFamInductor, new CInductorRecord);
  l->node1 = 1;
  l->value = l->nominalValue = 1e-3;
  ASSERT_EQ(SmallSignalPass(false), 0);
  At(f, 1);
  const Complex il = Unknown(l->branch);
  EXPECT_NEAR(std::abs(il), 2 / (w * 1e-3), 1e-9);
  EXPECT_NEAR(t.ac.PST.re, 0, 1e-12);
  EXPECT_NEAR(t.ac.PST.im, 0.5 * w * 1e-3 * std::norm(il), 1e-12);
  EXPECT_NEAR(t.ac.PGT.im, t.ac.PST.im, 1e-12);
  // A magnitude of 0 still stamps the branch: the node is held at 0.
  v->description.acMagnitude = 0;
  EXPECT_EQ(std::abs(At(f, 1)), 0);
  EXPECT_EQ(t.ac.PGT.re, 0);
}

// ---- against the reference simulator

TEST_F(SmallSignal, CommonEmitterStageMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  // Collector 3, base 4, emitter 5, input 2; with and without excess phase.
  for (double ptf : {40.0, 0.0}) {
    NewCircuit();
    std::vector<Param> model = AmplifierBjt();
    if (ptf != 0) model.push_back({kBjtPtf, "ptf", ptf});
    V(1, 0, 12);
    Vac(2, 0, 0, 1);
    R(1, 3, 4.7e3);
    R(1, 4, 100e3);
    R(4, 0, 20e3);
    C(2, 4, 1e-6);
    R(5, 0, 1e3);
    C(5, 0, 10e-6);
    int next = 6;
    Q(ModelWith(kModelNpn, model), 3, 4, 5, &next);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(next - 1), 0);
    ASSERT_EQ(t.LayoutStates(), 0);
    ASSERT_EQ(SmallSignalPass(), 0);
    const auto ref = RunReferenceSimulatorPoints(
        "ce\nV1 1 0 12\nV2 2 0 DC 0 AC 1\nR1 1 3 4.7k\nR2 1 4 100k\nR3 4 0 20k\nC1 2 4 1u\nR4 5 0 1k\n"
        "C2 5 0 10u\nQ1 3 4 5 qm\n" +
        BipolarModelLine("qm", "npn", model) +
        ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.ac dec 2 10 1e9\n.end\n");
    ASSERT_FALSE(ref.empty());
    for (const auto& point : ref) {
      const double f = point.at("frequency");
      ExpectClose(At(f, 3), {point.at("v(3)"), point.at("im:v(3)")}, "f " + std::to_string(f));
    }
    Report(ptf != 0 ? "ce_excess_phase" : "ce");
  }
}

TEST_F(SmallSignal, MosfetStageMatchesTheReferenceInBothModes) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  const std::vector<Param> model = {
      {kMosVto, "vto", 0.7},     {kMosKp, "kp", 50e-6},        {kMosGamma, "gamma", 0.4},
      {kMosPhi, "phi", 0.65},    {kMosLambda, "lambda", 0.02}, {kMosTox, "tox", 20e-9},
      {kMosCgso, "cgso", 2e-10}, {kMosCgdo, "cgdo", 2e-10},    {kMosCbd, "cbd", 5e-15},
      {kMosCbs, "cbs", 5e-15},   {kMosRd, "rd", 10},           {kMosRs, "rs", 10}};
  std::string line = ".model nm nmos level=1";
  for (const Param& p : model) {
    char field[64];
    std::snprintf(field, sizeof field, " %s=%.12g", p.name, p.value);
    line += field;
  }
  // Supply 1, input 2, gate 3, output 4, source 5. Reversed: the device's
  // drain pin on the source resistor, so it conducts source to drain.
  for (bool reversed : {false, true}) {
    NewCircuit();
    V(1, 0, 5);
    Vac(2, 0, 0, 1);
    R(2, 3, 1e3);
    R(1, 3, 300e3);
    R(3, 0, 100e3);
    R(1, 4, 20e3);
    R(5, 0, 2e3);
    int next = 6;
    if (reversed)
      M(MosModel(model), 5, 3, 4, 0, 2e-6, 20e-6, &next);
    else
      M(MosModel(model), 4, 3, 5, 0, 2e-6, 20e-6, &next);
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(next - 1), 0);
    ASSERT_EQ(t.LayoutStates(), 0);
    ASSERT_EQ(SmallSignalPass(), 0);
    const auto* q = static_cast<CMosfetRecord*>(t.families[kFamMosfet].First());
    EXPECT_EQ(q->modeSign < 0, reversed);
    const auto ref = RunReferenceSimulatorPoints(
        std::string("cs\nV1 1 0 5\nV2 2 0 DC 0 AC 1\nR1 2 3 1k\nR2 1 3 300k\nR3 3 0 100k\nR4 1 4 20k\n"
                    "R5 5 0 2k\n") +
        (reversed ? "M1 5 3 4 0 nm l=2u w=20u\n" : "M1 4 3 5 0 nm l=2u w=20u\n") + line +
        "\n.options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.ac dec 2 10 1e10\n.end\n");
    ASSERT_FALSE(ref.empty());
    for (const auto& point : ref) {
      const double f = point.at("frequency");
      ExpectClose(At(f, 4), {point.at("v(4)"), point.at("im:v(4)")}, "f " + std::to_string(f));
    }
    Report(reversed ? "cs_reversed" : "cs");
  }
}

TEST_F(SmallSignal, DiodeDividerAndJfetAmplifierMatchTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  const std::string options = ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.ac dec 2 10 1e10\n.end\n";
  {
    // 10k feeding a diode with RS, CJO and TT; the reference's N carries
    // its own kT/q.
    TestVoltageSource* in = Vac(1, 0, 5, 1);
    (void)in;
    R(1, 2, 10e3);
    ModelRecord* m = ModelWith(
        kModelD, {{kDioIs, "is", 1e-14}, {kDioRs, "rs", 20}, {kDioCjo, "cjo", 5e-12}, {kDioTt, "tt", 10e-9}});
    auto* d = Add(kFamDiode, new CDiodeRecord);
    d->model = m;
    d->anode = 2;
    d->cathode = 0;
    d->innerCathode = 3;
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(3), 0);
    ASSERT_EQ(t.LayoutStates(), 0);
    ASSERT_EQ(SmallSignalPass(), 0);
    char line[160];
    std::snprintf(line, sizeof line, ".model dm d(is=1e-14 rs=20 cjo=5p tt=10n n=%.17g)\n", kEmissionScale);
    const auto ref = RunReferenceSimulatorPoints(
        std::string("diode\nV1 1 0 DC 5 AC 1\nR1 1 2 10k\nD1 2 0 dm\n") + line + options);
    ASSERT_FALSE(ref.empty());
    for (const auto& point : ref)
      ExpectClose(At(point.at("frequency"), 2), {point.at("v(2)"), point.at("im:v(2)")}, "diode");
    Report("diode");
  }
  {
    NewCircuit();
    // Common source with a self-biasing source resistor and its bypass.
    const std::vector<Param> model = {{kJfVto, "vto", -1.8},       {kJfBeta, "beta", 1.3e-3},
                                      {kJfLambda, "lambda", 0.02}, {kJfRd, "rd", 20},
                                      {kJfRs, "rs", 15},           {kJfIs, "is", 1e-14},
                                      {kJfCgs, "cgs", 3e-12},      {kJfCgd, "cgd", 1e-12}};
    V(1, 0, 15);
    Vac(2, 0, 0, 1);
    C(2, 4, 1e-6);
    R(4, 0, 1e6);
    R(1, 3, 4.7e3);
    R(5, 0, 1e3);
    C(5, 0, 10e-6);
    ModelRecord* m = ModelWith(kModelTypeNjf, model);
    Give(m, kJfN, 1 / kEmissionScale);
    auto* j = Add(kFamJfet, new CJfetRecord);
    j->model = m;
    j->modelKind = m->modelType;
    j->drain = 3;
    j->gate = 4;
    j->source = 5;
    j->innerDrain = 6;
    j->innerSource = 7;
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(7), 0);
    ASSERT_EQ(t.LayoutStates(), 0);
    ASSERT_EQ(SmallSignalPass(), 0);
    std::string line = ".model jm njf(";
    for (const Param& p : model) {
      char item[64];
      std::snprintf(item, sizeof item, " %s=%.17g", p.name, p.value);
      line += item;
    }
    const auto ref = RunReferenceSimulatorPoints(
        "jfet\nV1 1 0 15\nV2 2 0 DC 0 AC 1\nC1 2 4 1u\nR1 4 0 1meg\nR2 1 3 4.7k\nR3 5 0 1k\nC2 5 0 10u\n"
        "J1 3 4 5 jm\n" +
        line + ")\n" + options);
    ASSERT_FALSE(ref.empty());
    for (const auto& point : ref)
      ExpectClose(At(point.at("frequency"), 3), {point.at("v(3)"), point.at("im:v(3)")}, "jfet");
    Report("jfet");
  }
}

TEST_F(SmallSignal, LosslessLineMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  // 50 ohm source, a 75 ohm line of 1 ns, 100 ohm load.
  Vac(1, 0, 1, 1);
  R(1, 2, 50);
  R(3, 0, 100);
  auto* l = Add(kFamTransmissionLine, new CIdealLineRecord);
  const int pins[4] = {2, 0, 3, 0};
  for (int i = 0; i < 4; ++i) l->pins[i] = pins[i];
  l->leftInner = 4;
  l->rightInner = 5;
  l->zo = 75;
  l->td = 1e-9;
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(5), 0);
  ASSERT_EQ(SmallSignalPass(), 0);
  ASSERT_GT(l->branch, 0);
  const auto ref = RunReferenceSimulatorPoints(
      "line\nV1 1 0 DC 1 AC 1\nR1 1 2 50\nR2 3 0 100\nT1 2 0 3 0 z0=75 td=1n\n.ac dec 4 1e3 1.5e9\n.end\n");
  ASSERT_FALSE(ref.empty());
  for (const auto& point : ref)
    ExpectClose(At(point.at("frequency"), 3), {point.at("v(3)"), point.at("im:v(3)")}, "line");
  // The value pass: what enters both ports is the line's stored power.
  t.ac.deviceValues = 1;
  At(1e8, 3);
  EXPECT_EQ(l->ac->reactiveAc[0], t.ac.PST.re);
  EXPECT_EQ(l->ac->reactiveAc[1], t.ac.PST.im);
  EXPECT_EQ(l->ac->currentAc[0], Unknown(l->branch).real());
  // At omega 0 the line passes the voltage: 100 / 150 of the source.
  EXPECT_NEAR(std::abs(At(0, 3)), 100.0 / 150, 1e-12);
  Report("line");
}

TEST_F(SmallSignal, ControlledSourcesOfEachKind) {
  // V1 1 0 AC 1, 1k from 1 to 2, 1k from the control node to ground; the
  // current-controlled kinds sense through a short from 2 to 4. The output
  // drives 1k from 3 to ground.
  struct Case {
    int kind;
    double gain, v3;
  } cases[] = {{26, 2e-3, -1}, {27, 2, -1}, {28, 10, 5}, {29, 1e4, 5}};
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  for (const Case& c : cases) {
    NewCircuit();
    const bool currentControlled = c.kind == 27 || c.kind == 29;
    auto* v = Add(kFamSpiceSource, new CIndependentSourceRecord);
    v->node1 = 1;
    v->sourceKind = v->recordKind = 30;
    v->description.acMagnitude = 1;
    R(1, 2, 1e3);
    R(currentControlled ? 4 : 2, 0, 1e3);
    R(3, 0, 1e3);
    auto* e = Add(kFamDependentSource, new CDependentSourceRecord);
    e->recordKind = c.kind;
    e->controlPlus = 2;
    e->controlMinus = currentControlled ? 4 : 0;
    e->outputPlus = 3;
    e->gain = c.gain;
    t.nodeCount = currentControlled ? 4 : 3;
    t.temperature = 300.15;
    ASSERT_EQ(SmallSignalPass(false), 0) << c.kind;
    t.ac.deviceValues = 1;
    const Complex v3 = At(1e3, 3);
    EXPECT_NEAR(v3.real(), c.v3, 1e-12) << c.kind;
    EXPECT_NEAR(v3.imag(), 0, 1e-12) << c.kind;
    // What the sources generate the resistors dissipate.
    EXPECT_NEAR(t.ac.PGT.re, t.ac.PDT.re, 1e-12) << c.kind;
    EXPECT_GT(t.ac.PDT.re, 0) << c.kind;
  }
}

TEST_F(SmallSignal, QuasiSaturationGainAtLowFrequencyIsTheOperatingPointSlope) {
  // The epitaxial collector region: the small-signal gain near omega 0
  // equals the slope of two operating points a microvolt apart.
  std::vector<Param> model = AmplifierBjt();
  model.push_back({kBjtRco, "rco", 200});
  model.push_back({kBjtGamma, "gamma", 1e-11});
  model.push_back({kBjtVo, "vo", 10});
  const auto output = [&](double vin, bool ac) {
    NewCircuit();
    V(1, 0, 12);
    Vac(2, 0, vin, 1);
    R(2, 4, 1e3);
    R(1, 3, 2e3);
    int next = 5;
    CBipolarRecord* q = Q(ModelWith(kModelNpn, model), 3, 4, 0, &next);
    q->secondCollector = next++;  // C'' behind RC
    EXPECT_EQ(Prepare(), 0);
    EXPECT_EQ(OperatingPoint(next - 1), 0);
    if (!ac) return Complex(Node(3), 0);
    EXPECT_EQ(t.LayoutStates(), 0);
    EXPECT_EQ(SmallSignalPass(), 0);
    return At(1e-3, 3);
  };
  TightTolerances();
  const double h = 1e-6;
  const double slope = (output(0.75 + h, false).real() - output(0.75 - h, false).real()) / (2 * h);
  const Complex gain = output(0.75, true);
  EXPECT_NEAR(gain.real(), slope, 1e-4 * std::fabs(slope));
  EXPECT_LT(std::fabs(gain.imag()), 1e-6 * std::fabs(slope));
}

TEST_F(SmallSignal, OpampStagesGiveTheOperatingPointGainAtLowFrequency) {
  // The inverting amplifier is linear: its AC gain near omega 0 is its DC
  // output for 1 V in, for both levels; level 2 rolls off above.
  for (int level : {1, 2}) {
    NewCircuit();
    Vac(1, 0, 1, 1);
    R(1, 2, 1e3);
    R(2, 3, 10e3);
    auto* o = Add(kFamOpamp, new COpampRecord);
    o->model = Model(0);
    o->level = level;
    o->inMinus = 2;
    o->out = 3;
    if (level == 1) {
      o->r1 = R(3, 0, 1);
    } else {
      o->stage1 = 4;
      o->stage2 = 5;
      o->r1 = R(4, 0, 200);
      o->r2 = R(5, 0, 200);
      o->rout = R(3, 0, 200);
      o->c1 = C(0, 4, 1);
      o->c2 = C(0, 5, 1);
    }
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(level == 1 ? 3 : 5), 0);
    const double dc = Node(3);
    ASSERT_EQ(SmallSignalPass(), 0);
    const Complex gain = At(1e-6, 3);
    EXPECT_NEAR(gain.real(), dc, 1e-6 * std::fabs(dc)) << level;
    t.ac.deviceValues = 1;
    const Complex high = At(1e6, 3);
    if (level == 2) {
      EXPECT_LT(std::abs(high), 0.5 * std::fabs(dc));
    }
    // The stages and the input source (not in the totals here: a stand-in)
    // generate what the resistors dissipate.
    const Complex input = (1.0 - Unknown(2)) / 1e3;
    const double source = 0.5 * input.real();
    EXPECT_NEAR(t.ac.PGT.re + source, t.ac.PDT.re, 1e-9 * std::fabs(t.ac.PDT.re)) << level;
  }
}

TEST_F(SmallSignal, MatchedAttenuatorNPort) {
  // S21 = S12 = 0.5, S11 = S22 = 0 at 50 ohms, between a 50 ohm source of
  // 1 V and a 50 ohm load: half the incident 0.5 V reaches the load, at
  // every frequency (one table point, and below and above a second one).
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  for (int points : {1, 2}) {
    NewCircuit();
    auto* v = Add(kFamSpiceSource, new CIndependentSourceRecord);
    v->node1 = 1;
    v->sourceKind = v->recordKind = 30;
    v->description.acMagnitude = 1;
    R(1, 2, 50);
    R(3, 0, 50);
    auto* n = Add(kFamNPort, new CNPortDevice);
    n->portCount = 2;
    n->referenceResistance = 50;
    n->typeLetter = 'S';
    n->plusNodes = {2, 3};
    n->minusNodes = {0, 0};
    for (int k = 0; k < points; ++k)
      n->points.push_back({1e6 * (k + 1), {ComplexValue{}, {0.5, 0}, {0.5, 0}, ComplexValue{}}});
    t.nodeCount = 3;
    ASSERT_EQ(SmallSignalPass(false), 0);
    t.ac.deviceValues = 1;
    for (double f : {1e3, 1.5e6, 1e9}) {
      const Complex out = At(f, 3);
      EXPECT_NEAR(out.real(), 0.25, 1e-12) << f;
      EXPECT_NEAR(out.imag(), 0, 1e-12) << f;
      EXPECT_NEAR(Unknown(2).real(), 0.5, 1e-12) << f;  // matched input
      // Port 2 delivers 0.25 V x 5 mA into the load.
      EXPECT_NEAR(n->work[1].re, -0.25 / 50, 1e-12) << f;
      // What the ports generate is the load's 1/2 x 0.25 V x 5 mA less the
      // power port 1 takes in, 1/2 x 0.5 V x 10 mA.
      EXPECT_NEAR(n->acGenerated.re, 0.5 * 0.25 * 0.005 - 0.5 * 0.5 * 0.01, 1e-12) << f;
    }
  }
}

TEST_F(SmallSignal, SineAndPulseSourcesExciteWithOneVoltExceptInLoopGainRuns) {
  RegisterACRoutine(kFamSpiceSource, nullptr);
  auto* sine = Add(kFamSineSource, new CSineSourceRecord);
  sine->node1 = 1;
  auto* pulse = Add(kFamPulseSource, new CPulseSourceRecord);
  pulse->node1 = 2;
  pulse->value = 5;  // its transient value plays no part
  R(1, 0, 1e3);
  R(2, 0, 1e3);
  t.nodeCount = 2;
  ASSERT_EQ(SmallSignalPass(false), 0);
  ASSERT_GT(sine->branch, 0);
  EXPECT_EQ(At(1e3, 1), Complex(1, 0));
  EXPECT_EQ(Unknown(2), Complex(1, 0));
  t.analysisKind = kAnalysisStability;
  EXPECT_EQ(At(1e3, 1), Complex(0, 0));
  EXPECT_EQ(Unknown(2), Complex(0, 0));
}

// In a stability run only one injection source of the loop-gain probe
// excites, with 1: Tian drives the voltage injection (kind 30) in run 1 and
// the current injection (kind 11) in run 2, Middlebrook the other way
// round; a source outside the probe is quiet whatever its magnitude.
TEST_F(SmallSignal, LoopGainRunsDriveOneInjectionSourcePerRun) {
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  const auto source = [this](int kind, int p, int n, bool injection) {
    auto* s = Add(kFamSpiceSource, new CIndependentSourceRecord);
    s->node1 = p;
    s->node2 = n;
    s->sourceKind = s->recordKind = kind;
    s->description.acMagnitude = 3;
    s->injection = injection ? 1 : 0;
  };
  source(30, 1, 0, true);   // voltage injection on node 1
  source(11, 0, 2, true);   // current injection into node 2
  source(30, 3, 0, false);  // an ordinary source
  R(1, 0, 1e3);
  R(2, 0, 1e3);
  R(3, 0, 1e3);
  t.nodeCount = 3;
  ASSERT_EQ(SmallSignalPass(false), 0);
  t.analysisKind = kAnalysisStability;
  struct Case {
    int tian, run;
    double v1, v2;
  } cases[] = {{1, 1, 1, 0}, {1, 2, 0, 1e3}, {0, 1, 0, 1e3}, {0, 2, 1, 0}};
  const auto expect = [this](std::vector<Complex> want, const std::string& what) {
    for (int node = 1; node <= 3; ++node)
      EXPECT_NEAR(std::abs(Unknown(node) - want[node - 1]), 0, 1e-9) << what << " node " << node;
  };
  for (const Case& c : cases) {
    t.loopGain.tian = c.tian;
    t.loopGain.value = c.run;
    At(1e3, 1);
    expect({c.v1, c.v2, 0}, (c.tian ? "Tian run " : "Middlebrook run ") + std::to_string(c.run));
  }
  // In an AC run every source excites with its magnitude.
  t.analysisKind = kAnalysisAC;
  At(1e3, 1);
  expect({3, 3e3, 3}, "AC");
}

// ---- noise

TEST_F(SmallSignal, ResistorNoiseFromANoiselessCurrentDrive) {
  // A unit AC current source into 1k to ground at 27 degrees: ONOISE is
  // sqrt(4k x 300.15 / 1000) x 1000 at every frequency; the gain is 1000 V/A.
  auto* in = Add(kFamSpiceSource, new CIndependentSourceRecord);
  in->node1 = 0;
  in->node2 = 1;
  in->sourceKind = in->recordKind = 11;
  in->description.acMagnitude = 1;
  CResistorRecord* out = R(1, 0, 1e3);
  CResistorRecord* same = R(1, 1, 1e3);  // both ends on one node: no source
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  t.nodeCount = 1;
  t.temperature = 300.15;
  t.ac.noise = 1;
  t.ac.noiseOutPlus = 2;
  t.acRun.noiseInputNodes[0] = 1;  // the source's nodes as resolved: ground second
  t.acRun.noiseInputNodes[1] = 0;
  t.ac.noiseTable.inputBranch = 0;
  ASSERT_EQ(SmallSignalPass(false), 0);
  ASSERT_EQ(AllocateNoiseTables(t), 0);
  const double expected = std::sqrt(kNoiseFourK * 300.15 / 1e3) * 1e3;
  EXPECT_NEAR(expected, 4.0713e-9, 1e-13);
  for (double f : {1.0, 1e3, 1e9}) {
    const auto [onoise, inoise] = NoiseAt(f);
    EXPECT_NEAR(onoise, expected, 1e-12 * expected) << f;
    EXPECT_NEAR(inoise, onoise / 1e3, 1e-12 * inoise) << f;
  }
  EXPECT_GE(out->noiseIndex, 0);
  EXPECT_EQ(same->noiseIndex, -1);
  EXPECT_EQ(t.ac.noiseTable.count, t.ac.noiseTable.capacity - 1);
  // With its noise flag off the resistor adds no source: the output is quiet.
  out->noise = 0;
  EXPECT_NEAR(NoiseAt(1e3).first, 1e-25, 1e-30);
  EXPECT_EQ(out->noiseIndex, -1);
  // The noise run leaves the power totals alone.
  t.ac.deviceValues = 1;
  t.ac.PGT = t.ac.PDT = t.ac.PST = ComplexValue{};
  ASSERT_EQ(ACPowerPass(t), 0);
  EXPECT_EQ(t.ac.PDT.re, 0);
}

// A function source linearized at the operating point: 0.5 mS x v(1) out of
// node 2 into 1k gives a gain of -0.5; its noise expression (1 nA per root
// hertz) adds to the resistor's thermal noise at the output.
TEST_F(SmallSignal, FunctionSourceGainAndNoiseExpression) {
  test::Rpn slope, density;
  slope.c(0.5e-3);
  density.c(1e-9);
  slope.h->thread = density.h->thread = &t;
  for (bool noise : {false, true}) {
    NewCircuit();
    auto* s = Add(kFamFunctionSource, new CFunctionSourceRecord);
    s->typeNumber = 35;
    s->plus = 2;
    s->derivativeMode = kDerivativeAlgebraic;
    auto partial = std::make_unique<CFunctionSourceRecord::PartialDerivative>();
    partial->equation = 1;
    partial->compiled.compiled = slope.h.get();
    s->partials.push_back(std::move(partial));
    s->noiseCompiled.compiled = density.h.get();
    TestVoltageSource* in = Vac(1, 0, 0, 1);
    R(2, 0, 1e3);
    t.temperature = 300.15;
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(2), 0);
    if (!noise) {
      ASSERT_EQ(SmallSignalPass(), 0);
      const Complex v = At(1e3, 2);
      EXPECT_NEAR(v.real(), -0.5, 1e-12);
      EXPECT_EQ(v.imag(), 0);
      // Linearized, it excites nothing: the input source's 1 is the whole
      // right-hand side.
      ASSERT_EQ(ACLoad(t), 0);
      for (std::size_t k = 0; k < t.rhs.size(); ++k)
        EXPECT_EQ(t.rhs[k], k == 2 * static_cast<std::size_t>(in->branch) ? 1 : 0) << k;
    } else {
      ASSERT_EQ(NoisePass(2, in), 0);
      const double thermal = kNoiseFourK * 300.15 * 1e3;  // 4kT/R x R^2
      for (double f : {10.0, 1e6}) {
        const auto [onoise, inoise] = NoiseAt(f);
        EXPECT_NEAR(onoise, std::sqrt(1e-12 + thermal), 1e-9 * onoise) << f;
        EXPECT_NEAR(inoise, onoise / 0.5, 1e-9 * inoise) << f;
      }
      // A noise expression that fails is told with the source's text and
      // stops the point.
      doubles::RecordingReportHost host;
      host.mainWindow = true;
      ScopedServicesReset reset;
      Services::SetReportHost(&host);
      test::Rpn failing;
      failing.c(1).c(0).op(kOpMod);
      failing.h->thread = &t;
      s->noiseCompiled.compiled = failing.h.get();
      s->noiseExpression = "MOD(1,0)";
      EXPECT_EQ(SetupNoiseSources(t), kErrAlreadyReported);
      bool told = false;
      for (const MessageRecord& m : host.dialogs)
        told |= m.formattedText.find("MOD(1,0)") != std::string::npos;
      EXPECT_TRUE(told);
    }
    s->partials[0]->compiled.compiled = nullptr;
    s->noiseCompiled.compiled = nullptr;
  }
}

// A current source with a frequency expression, 1 mS x V(1) / (1 + j F/fc)
// plus 0.1 mA, out of node 2 into 1k: evaluated with the complex solution
// and linearized numerically, it gives -V(1)/(1 + j f/fc) - 0.1 at node 2,
// the constant part entering as an excitation; the point is iterated.
TEST_F(SmallSignal, FunctionSourceWithAFrequencyExpression) {
  InstallExprContextLookup();
  const double fc = 1e4;
  test::Rpn gain;
  gain.c(1e-3).push(kOpNodeByIndex, 1).op(kOpMultiply);
  gain.c(1).push(171).push(4, 0, &t.expression.F).op(kOpMultiply).c(fc).op(kOpDivide).op(kOpAdd);
  gain.op(kOpDivide).c(1e-4).op(kOpAdd);
  gain.h->thread = &t;
  gain.h->complex = 1;
  auto* s = Add(kFamFunctionSource, new CFunctionSourceRecord);
  s->typeNumber = 35;
  s->plus = 2;
  s->derivativeMode = kDerivativeZero;  // no operating-point derivatives: the AC form alone
  s->acExpression.compiled = gain.h.get();
  s->hasAcExpression = 1;
  s->acEquations = {1};
  Vac(1, 0, 0, 1);
  R(2, 0, 1e3);
  t.nodeCount = 2;
  t.options.ITL1 = 100;  // the point is iterated until the solution settles
  ASSERT_EQ(SmallSignalPass(false), 0);
  for (double f : {10.0, fc, 1e6}) {
    t.expression.F = f;
    const Complex v = At(f, 2);
    const Complex expected = -1.0 / Complex(1, f / fc) - 0.1;
    EXPECT_NEAR(v.real(), expected.real(), 1e-6) << f;
    EXPECT_NEAR(v.imag(), expected.imag(), 1e-6) << f;
    EXPECT_EQ(t.ac.formulaValues, 1);
  }
  // The value pass: the expression's value is the reported current; the
  // generated power is that of the linear term, -1/2 V(2) conj(g V(1)).
  t.ac.deviceValues = 1;
  t.expression.F = fc;
  t.ac.PGT = ComplexValue{};
  const Complex v2 = At(fc, 2);
  const Complex linear = 1e-3 / Complex(1, 1);
  const Complex reported(s->stateValues->currentAc[0], s->stateValues->currentAc[1]);
  const Complex generated(s->stateValues->generatedAc[0], s->stateValues->generatedAc[1]);
  EXPECT_NEAR(std::abs(reported - (linear + 1e-4)), 0, 1e-9);
  EXPECT_NEAR(std::abs(generated - (-0.5 * v2 * std::conj(linear))), 0, 1e-9);
  s->acExpression.compiled = nullptr;
}

// A frequency expression V(1)^2 about V(1) = 0: a real part of 0 is
// perturbed by 1e-6 (not by 1e-6 of itself), so the stamped derivative is
// (1e-6)^2 / 1e-6 = 1e-6, not 0/0.
TEST_F(SmallSignal, FunctionSourceDifferentiatesAZeroRealPartWithAFixedStep) {
  InstallExprContextLookup();
  test::Rpn square;
  square.push(kOpNodeByIndex, 1).push(kOpNodeByIndex, 1).op(kOpMultiply);
  square.h->thread = &t;
  square.h->complex = 1;
  auto* s = Add(kFamFunctionSource, new CFunctionSourceRecord);
  s->typeNumber = 35;
  s->plus = 2;
  s->derivativeMode = kDerivativeZero;
  s->acExpression.compiled = square.h.get();
  s->hasAcExpression = 1;
  s->acEquations = {1};
  Vac(1, 0, 0, 0);
  R(2, 0, 1e3);
  t.nodeCount = 2;
  t.options.ITL1 = 100;
  ASSERT_EQ(SmallSignalPass(false), 0);
  EXPECT_EQ(std::abs(At(1e3, 2)), 0);
  ASSERT_EQ(ACLoad(t), 0);
  const SparseElement* e = MatrixGetElement(t.ac.matrix, 2, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->re, 1e-6, 1e-15);
  EXPECT_EQ(e->im, 0);
  s->acExpression.compiled = nullptr;
}

TEST_F(SmallSignal, FlickerDensityFollowsTheNoiseLevel) {
  // NLEV 1: KF |Id|^AF / (COX W L f); NLEV 2: gm^2 / f^AF.
  const double kf = 1e-25, id = 1e-3, gm = 2e-3, cox = 1e-3, w = 10e-6, l = 1e-6;
  for (double f : {10.0, 1e4}) {
    EXPECT_DOUBLE_EQ(MosfetFlickerPower(1, kf, 1, id, gm, cox, w, l, f), kf * id / (cox * w * l * f));
    EXPECT_DOUBLE_EQ(MosfetFlickerPower(2, kf, 1.2, id, gm, cox, w, l, f),
                     kf * gm * gm / (cox * w * l * std::pow(f, 1.2)));
  }
  EXPECT_DOUBLE_EQ(MosfetFlickerPower(0, kf, 1, id, gm, cox, w, l, 1), kf * id / (cox * l * l));
  EXPECT_EQ(MosfetFlickerPower(4, kf, 1, id, gm, cox, w, l, 1), 0);  // no such level
  EXPECT_EQ(MosfetFlickerPower(1, kf, 1, id, gm, 0, w, l, 1), 0);    // no oxide
}

TEST_F(SmallSignal, ResistorDividerNoiseMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TestVoltageSource* in = Vac(1, 0, 0, 1);
  R(1, 2, 1e3);
  R(2, 0, 2e3);
  C(2, 0, 1e-9);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(2), 0);
  ASSERT_EQ(NoisePass(2, in), 0);
  CompareNoise(RunReferenceSimulatorPoints(
      "divider\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nR2 2 0 2k\nC1 2 0 1n\n.noise v(2) V1 dec 2 10 1e8\n.end\n"));
  RecordProperty("divider_worst_dB", std::to_string(worstDb));
  std::printf("divider noise: worst %.3g dB\n", worstDb);
}

TEST_F(SmallSignal, NoiselessResistorMatchesTheReference) {
  // The same divider with the series resistor's noise flag off: only the
  // lower resistor's thermal noise reaches the output.
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TestVoltageSource* in = Vac(1, 0, 0, 1);
  R(1, 2, 1e3)->noise = 0;
  R(2, 0, 2e3);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(2), 0);
  ASSERT_EQ(NoisePass(2, in), 0);
  CompareNoise(RunReferenceSimulatorPoints(
      "divider\nV1 1 0 DC 0 AC 1\nR1 1 2 1k noisy=0\nR2 2 0 2k\n.noise v(2) V1 dec 1 10 1e6\n.end\n"));
  std::printf("noiseless-resistor divider: worst %.3g dB\n", worstDb);
}

TEST_F(SmallSignal, CommonEmitterNoiseMatchesTheReference) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  TightTolerances();
  std::vector<Param> model = AmplifierBjt();
  model.push_back({kBjtKf, "kf", 1e-15});
  model.push_back({kBjtAf, "af", 1.2});
  V(1, 0, 12);
  TestVoltageSource* in = Vac(2, 0, 0, 1);
  R(2, 6, 50);
  R(1, 3, 4.7e3);
  R(1, 4, 100e3);
  R(4, 0, 20e3);
  C(6, 4, 1e-6);
  R(5, 0, 1e3);
  C(5, 0, 10e-6);
  int next = 7;
  Q(ModelWith(kModelNpn, model), 3, 4, 5, &next);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(next - 1), 0);
  ASSERT_EQ(t.LayoutStates(), 0);
  ASSERT_EQ(NoisePass(3, in), 0);
  CompareNoise(RunReferenceSimulatorPoints(
      "ce\nV1 1 0 12\nV2 2 0 DC 0 AC 1\nRS 2 6 50\nR1 1 3 4.7k\nR2 1 4 100k\nR3 4 0 20k\nC1 6 4 1u\n"
      "R4 5 0 1k\nC2 5 0 10u\nQ1 3 4 5 qm\n" +
      BipolarModelLine("qm", "npn", model) +
      ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.noise v(3) V2 dec 2 10 1e9\n.end\n"));
  RecordProperty("ce_noise_worst_dB", std::to_string(worstDb));
  std::printf("common-emitter noise: worst %.3g dB\n", worstDb);
}

// ---- companions in the value pass

// A resistor made with a series inductor and a parallel capacitor, a
// capacitor with a series inductor, a series and a parallel resistor, and
// an inductor with a series resistor and a parallel capacitor: each owner
// reports its companions' power and current, worked out here from the
// circuit's impedances.
TEST_F(SmallSignal, CompanionsReportThroughTheirOwner) {
  const double f = 50e3, w = kTwoPi * f;
  const Complex j(0, 1);
  const auto drive = [this] {
    auto* v = Add(kFamSpiceSource, new CIndependentSourceRecord);
    v->node1 = 1;
    v->node2 = 0;
    v->sourceKind = v->recordKind = 30;
    v->description.acMagnitude = 1;
    RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  };
  const auto inductor = [this](int a, int b, double value) {
    auto* l = Add(kFamInductor, new CInductorRecord);
    l->node1 = a;
    l->node2 = b;
    l->value = l->nominalValue = value;
    return l;
  };
  const auto pair = [](const double(&v)[2]) { return Complex(v[0], v[1]); };
  const auto expectNear = [](Complex ours, Complex hand, const char* what) {
    EXPECT_NEAR(ours.real(), hand.real(), 1e-9 * std::abs(hand) + 1e-18) << what;
    EXPECT_NEAR(ours.imag(), hand.imag(), 1e-9 * std::abs(hand) + 1e-18) << what;
  };
  {
    // 1 V -> LS 1 mH -> node 2 -> R 1k || CP 1 nF -> ground.
    NewCircuit();
    drive();
    CInductorRecord* ls = inductor(1, 2, 1e-3);
    CResistorRecord* r = R(2, 0, 1e3);
    CCapacitorRecord* cp = C(2, 0, 1e-9);
    r->MakeParasitics().seriesInductor = ls;
    r->MakeParasitics().parallelCap = cp;
    t.nodeCount = 2;
    ASSERT_EQ(SmallSignalPass(false), 0);
    t.ac.deviceValues = 1;
    At(f, 2);
    const Complex zp = 1.0 / (1.0 / 1e3 + j * w * 1e-9), i = 1.0 / (j * w * 1e-3 + zp), v2 = i * zp;
    expectNear(pair(r->ac->currentAc), i, "resistor current");
    expectNear(pair(r->ac->dissipatedAc), 0.5 * std::norm(v2) / 1e3, "resistor dissipated");
    expectNear(pair(r->ac->reactiveAc), 0.5 * j * w * 1e-3 * std::norm(i) - 0.5 * j * w * 1e-9 * std::norm(v2),
               "resistor stored");
    // Each power counts once in the totals, and they balance.
    EXPECT_NEAR(t.ac.PDT.re, r->ac->dissipatedAc[0], 1e-15);
    EXPECT_NEAR(t.ac.PST.im, r->ac->reactiveAc[1], 1e-15);
    EXPECT_NEAR(t.ac.PGT.re, t.ac.PDT.re, 1e-15);
    EXPECT_NEAR(t.ac.PGT.im, t.ac.PST.im, 1e-15);
  }
  {
    // 1 V -> LS 10 uH -> RS 50 -> node 3 -> C 10 nF || RP 10k -> ground.
    NewCircuit();
    drive();
    CInductorRecord* ls = inductor(1, 2, 10e-6);
    CResistorRecord* rs = R(2, 3, 50);
    CCapacitorRecord* c = C(3, 0, 10e-9);
    CResistorRecord* rp = R(3, 0, 10e3);
    c->seriesInductor = ls;
    c->seriesRes = rs;
    c->parallelRes = rp;
    t.nodeCount = 3;
    ASSERT_EQ(SmallSignalPass(false), 0);
    t.ac.deviceValues = 1;
    At(f, 3);
    const Complex zp = 1.0 / (j * w * 10e-9 + 1.0 / 10e3), i = 1.0 / (j * w * 10e-6 + 50.0 + zp), v3 = i * zp;
    expectNear(pair(c->ac->currentAc), i, "capacitor current");
    expectNear(pair(c->ac->dissipatedAc), 0.5 * std::norm(i) * 50 + 0.5 * std::norm(v3) / 10e3,
               "capacitor dissipated");
    expectNear(pair(c->ac->reactiveAc), 0.5 * j * w * 10e-6 * std::norm(i) - 0.5 * j * w * 10e-9 * std::norm(v3),
               "capacitor stored");
  }
  {
    // 1 V -> RS 20 -> node 2 -> L 100 uH || CP 2 nF -> ground.
    NewCircuit();
    drive();
    CResistorRecord* rs = R(1, 2, 20);
    CInductorRecord* l = inductor(2, 0, 100e-6);
    CCapacitorRecord* cp = C(2, 0, 2e-9);
    l->seriesRes = rs;
    l->parallelCap = cp;
    t.nodeCount = 2;
    ASSERT_EQ(SmallSignalPass(false), 0);
    t.ac.deviceValues = 1;
    At(f, 2);
    const Complex zp = 1.0 / (1.0 / (j * w * 100e-6) + j * w * 2e-9), i = 1.0 / (20.0 + zp), v2 = i * zp;
    const Complex il = v2 / (j * w * 100e-6);
    expectNear(pair(l->ac->currentAc), i, "inductor current (its series resistor's)");
    expectNear(pair(l->ac->dissipatedAc), 0.5 * std::norm(i) * 20, "inductor dissipated");
    expectNear(pair(l->ac->reactiveAc), 0.5 * v2 * std::conj(il) - 0.5 * j * w * 2e-9 * std::norm(v2),
               "inductor stored");
  }
}

// ---- EKV

TEST_F(SmallSignal, EkvGainAtLowFrequencyIsTheOperatingPointSlopeInBothModes) {
  // A common-source stage with series resistances on all four terminals
  // (internal nodes 5 to 8): near omega 0 the small-signal gain is the
  // slope of two operating points a microvolt apart, in normal mode and with
  // the device turned round (drain pin on the source resistor).
  for (bool reversed : {false, true}) {
    ModelRecord* m = nullptr;
    const auto output = [&](double vin, bool ac) {
      NewCircuit();
      m = EkvCard({{kEkvVto, 0.6},
                   {kEkvKp, 1e-4},
                   {kEkvGamma, 0.5},
                   {kEkvPhi, 0.7},
                   {kEkvLambda, 0.5},
                   {kEkvRd, 30},
                   {kEkvRs, 25},
                   {kEkvRg, 10},
                   {kEkvRb, 50},
                   {kEkvCgso, 2e-10},
                   {kEkvCgdo, 2e-10},
                   {kEkvCgbo, 1e-10},
                   {kEkvCbd, 5e-15},
                   {kEkvCbs, 5e-15}});
      V(1, 0, 5);
      Vac(2, 0, vin, 1);
      R(1, 3, 20e3);
      R(4, 0, 1e3);
      if (reversed)
        Ekv(m, {4, 2, 3, 0}, {5, 6, 7, 8}, 2e-6, 20e-6);
      else
        Ekv(m, {3, 2, 4, 0}, {5, 6, 7, 8}, 2e-6, 20e-6);
      EXPECT_EQ(Prepare(), 0);
      EXPECT_EQ(OperatingPoint(8), 0);
      if (!ac) return Complex(Node(3), 0);
      EXPECT_EQ(t.LayoutStates(), 0);
      EXPECT_EQ(SmallSignalPass(), 0);
      return At(1e-3, 3);
    };
    TightTolerances();
    const double h = 1e-6, bias = 1.4;
    const double slope = (output(bias + h, false).real() - output(bias - h, false).real()) / (2 * h);
    const Complex gain = output(bias, true);
    EXPECT_EQ(static_cast<CEkvRecord*>(t.families[kFamEkv].First())->mode < 0, reversed);
    EXPECT_LT(slope, -1) << reversed;
    EXPECT_NEAR(gain.real(), slope, 1e-4 * std::fabs(slope)) << reversed;
    EXPECT_LT(std::fabs(gain.imag()), 1e-6 * std::fabs(slope)) << reversed;
  }
}

TEST_F(SmallSignal, EkvGateAdmittanceIsItsCapacitancesWithOverlaps) {
  // Gate driven alone, drain on the supply, source and bulk grounded: the
  // drive current is j omega (Cgs + Cgd + Cgb) with the overlaps per unit
  // width (source, drain) and length (bulk) of the effective geometry.
  ModelRecord* m =
      EkvCard({{kEkvVto, 0.6}, {kEkvKp, 1e-4}, {kEkvCgso, 3e-10}, {kEkvCgdo, 2e-10}, {kEkvCgbo, 1e-10}});
  V(1, 0, 3);
  TestVoltageSource* in = Vac(2, 0, 1.5, 1);
  CEkvRecord* q = Ekv(m, {1, 2, 0, 0}, {0, 0, 0, 0}, 2e-6, 20e-6);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(2), 0);
  ASSERT_EQ(t.LayoutStates(), 0);
  ASSERT_EQ(SmallSignalPass(), 0);
  const double f = 1e6, w = kTwoPi * f;
  At(f, 2);
  const double overlaps = 3e-10 * q->weff + 2e-10 * q->weff + 1e-10 * q->leff;
  const double total = 2 * (q->capgs + q->capgd + q->capgb) + overlaps;
  EXPECT_GT(q->capgs, 0);
  const Complex i = Unknown(in->branch);
  EXPECT_NEAR(std::fabs(i.imag()), w * total, 1e-9 * w * total);
  EXPECT_LT(std::fabs(i.real()), 1e-9 * w * total);
  // The value pass leaves the EKV alone.
  t.ac.deviceValues = 1;
  const double stored = q->storedPower;
  At(f, 2);
  EXPECT_EQ(q->storedPower, stored);
}

TEST_F(SmallSignal, EkvNoiseSources) {
  // Channel noise of the EKV form in weak inversion and saturation is the
  // shot noise 2q Id; the flicker density falls as 1/sqrt(f) with the
  // noise-form parameter 1 (and with the MOSFET rule at NLEV 1), as
  // 1/f^(AF/2) otherwise; each series resistance adds 4kT/R.
  struct Case {
    bool nlevelGiven;
    double nlevel, nlev, af, slope;
  } cases[] = {{true, 1, 2, 1.6, -0.5}, {true, 2, 2, 1.2, -0.6}, {false, 0, 1, 1.0, -0.5}};
  for (const Case& c : cases) {
    NewCircuit();
    std::vector<std::pair<int, double>> card = {{kEkvVto, 0.6}, {kEkvKp, 1e-4},     {kEkvKf, 1e-24},
                                                {kEkvAf, c.af}, {kEkvNlev, c.nlev}, {kEkvRd, 100}};
    if (c.nlevelGiven) card.push_back({kEkvNlevel, c.nlevel});
    ModelRecord* m = EkvCard(card);
    V(1, 0, 1);
    TestVoltageSource* in = Vac(2, 0, 0.3, 1);  // below the threshold
    CEkvRecord* q = Ekv(m, {1, 2, 0, 0}, {3, 0, 0, 0}, 2e-6, 20e-6);
    t.temperature = 300.15;
    ASSERT_EQ(Prepare(), 0);
    ASSERT_EQ(OperatingPoint(3), 0);
    ASSERT_EQ(t.LayoutStates(), 0);
    ASSERT_EQ(NoisePass(1, in), 0);
    NoiseAt(10);
    const auto density = [this](int index) {
      return index >= 0 ? t.ac.noiseTable.density[static_cast<std::size_t>(index)] : 0.0;
    };
    ASSERT_GE(q->noiseIndex[0], 0);
    EXPECT_NEAR(density(q->noiseIndex[0]),
                std::sqrt(kNoiseFourK * q->deviceTemperature * q->drainConductance), 1e-20);
    EXPECT_NEAR(q->drainConductance, 1.0 / 100, 1e-6);
    EXPECT_EQ(q->noiseIndex[1], -1);  // no source resistance: no source
    const double low = density(q->noiseIndex[5]);
    NoiseAt(1e4);
    const double high = density(q->noiseIndex[5]);
    ASSERT_GT(low, 0);
    EXPECT_NEAR(std::log10(high / low) / 3, c.slope, 1e-9) << c.nlevel;
    if (c.nlevelGiven && c.nlevel == 2) {
      const double shot = kNoiseTwoQ * std::fabs(q->cdrain);
      const double ratio = std::pow(density(q->noiseIndex[4]), 2) / shot;
      EXPECT_NEAR(ratio, 1, 0.03);
      std::printf("EKV weak-inversion channel noise / 2q Id: %.4f\n", ratio);
    }
  }
}

}  // namespace
}  // namespace orvx::testing
