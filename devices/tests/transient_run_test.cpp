// The transient run on whole circuits: a small SPICE deck (R, C, L, V, D
// lines and a diode model) becomes the records of this layer's families,
// the run's entry integrates it in time with its own step control, and the
// accepted points are compared with the reference simulator on the same
// deck, run with a fine step so that its waveform is the exact one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers/engineering_numbers.h"
#include "devices/common/device_constants.h"
#include "devices/diode/diode.h"
#include "devices/igbt/igbt.h"
#include "devices/ltra/ltra.h"
#include "devices/tests/device_fixture.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"
#include "engine/gen/source_values.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/text_limits_doc.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

using LimitsDoc = TextLimitsDoc;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The kind of a SPICE-style voltage source (the sources' header names it
// too, but its analysis constants clash with the plot document's).
constexpr int kVoltageSourceKind = 30;

double Number(const std::string& text) { return ParseNumber(text.c_str()); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class TransientRun : public DeviceTest {
 public:
  void SetUp() override {
    DeviceTest::SetUp();
    SetStampCheck(true);
    UseTransientOptionDefaults();
    t.options.integrationMethod = kMethodTrapezoidal;
    t.analysisKind = kAnalysisTransient;
    current = this;
    TranHooks().runContext = [](CG2DDoc&, int index) { return index == 0 ? &current->t : nullptr; };
    TranHooks().plotDataPoint = [](CThread& c) {
      current->points.emplace_back(c.time, c.solution[static_cast<std::size_t>(current->probe)]);
    };
  }
  void TearDown() override {
    TranHooks().runContext = nullptr;
    TranHooks().plotDataPoint = nullptr;
    t.runPlotDocument = nullptr;
    t.FreeBreakpoints();
    DeviceTest::TearDown();
  }

  // The circuit of a deck: R, C (IC=), L, V (any source value), D and Z
  // (IGBT: collector, gate, emitter) lines with numbered nodes, and diode,
  // lossy line and IGBT .MODELs; everything else is passed over. The number
  // of nodes (the IGBTs' internal ones numbered last).
  int Read(const std::string& deck) {
    std::istringstream in(deck);
    std::string line;
    std::getline(in, line);  // title
    int nodes = 0;
    std::map<std::string, ModelRecord*> models;
    std::vector<std::pair<CDiodeRecord*, std::string>> diodes;
    std::vector<std::pair<CLossyLineRecord*, std::string>> lines;
    std::vector<std::pair<CIgbtRecord*, std::string>> igbts;
    while (std::getline(in, line)) {
      const std::vector<std::string> w = Words(line);
      if (w.empty() || w[0][0] == '*') continue;
      const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0][0])));
      if (kind == '.') {
        if (Lower(w[0]) == ".model")
          models[Lower(w[1])] = Lower(w[2]) == "ltra"    ? LossyLineModelOf(line)
                                : Lower(w[2]) == "nigbt" ? ListedModel(kModelTypeNigbt)
                                                         : DiodeModelOf(line);
        continue;
      }
      if (w.size() < 4) continue;
      const int a = std::stoi(w[1]), b = std::stoi(w[2]);
      nodes = std::max({nodes, a, b});
      switch (kind) {
        case 'R':
          R(a, b, Number(w[3]));
          break;
        case 'C': {
          CCapacitorRecord* c = C(a, b, Number(w[3]));
          if (w.size() > 4 && Lower(w[4]).rfind("ic=", 0) == 0) {
            c->instance.Set(PassiveInstance::kInitial, Number(w[4].substr(3)));
            c->instance.initialGiven = 1;
          }
          break;
        }
        case 'L': {
          auto* l = Add(kFamInductor, new CInductorRecord);
          l->part = PartNamed(w[0]);
          l->node1 = a;
          l->node2 = b;
          l->value = l->nominalValue = Number(w[3]);
          if (w.size() > 4 && Lower(w[4]).rfind("ic=", 0) == 0) {
            l->instance.Set(PassiveInstance::kInitial, Number(w[4].substr(3)));
            l->instance.initialGiven = 1;
          }
          break;
        }
        case 'V': {
          auto* v = Add(kFamSpiceSource, new CIndependentSourceRecord);
          v->node1 = a;
          v->node2 = b;
          v->recordKind = v->sourceKind = kVoltageSourceKind;
          const std::size_t at = line.find(w[3]);
          EXPECT_EQ(ParseSourceValue(t, v, nullptr, line.substr(at), true, nullptr, nullptr, "VALUE:", 0), 0);
          break;
        }
        case 'D': {
          auto* d = Add(kFamDiode, new CDiodeRecord);
          d->anode = a;
          d->cathode = d->innerCathode = b;
          diodes.emplace_back(d, Lower(w[3]));
          break;
        }
        case 'O': {  // O name p1 n1 p2 n2 model
          if (w.size() < 6) break;
          auto* l = Add(kFamLossyLine, new CLossyLineRecord);
          l->part = Part(w[0].c_str());
          const int c = std::stoi(w[3]), d = std::stoi(w[4]);
          l->pins[0] = a, l->pins[1] = b, l->pins[2] = c, l->pins[3] = d;
          nodes = std::max({nodes, c, d});
          lines.emplace_back(l, Lower(w[5]));
          break;
        }
        case 'Z': {
          if (w.size() < 5) break;
          auto* z = Add(kFamIgbt, new CIgbtRecord);
          z->pins[0] = a, z->pins[1] = b, z->pins[2] = std::stoi(w[3]);
          nodes = std::max(nodes, z->pins[2]);
          igbts.emplace_back(z, Lower(w[4]));
          break;
        }
        default:
          break;
      }
    }
    for (auto& [z, name] : igbts) {
      z->model = models[name];
      z->modelKind = kModelTypeNigbt;
      z->innerBase = ++nodes;
      z->innerEmitter = ++nodes;
    }
    for (auto& [d, name] : diodes) d->model = models[name];
    for (auto& [l, name] : lines) l->model = models[name];
    return nodes;
  }

  // A diode model line: the junction values given, in this system's record.
  ModelRecord* DiodeModelOf(const std::string& line) {
    ModelRecord* m = ListedModel(kModelD);
    const std::map<std::string, int> slots = {{"is", kDioIs}, {"n", kDioN},    {"cjo", kDioCjo},
                                              {"tt", kDioTt}, {"vj", kDioVj},  {"m", kDioM},
                                              {"bv", kDioBv}, {"ibv", kDioIbv}};
    std::string text = Lower(line);
    for (char& c : text)
      if (c == '(' || c == ')' || c == '=') c = ' ';
    const std::vector<std::string> w = Words(text);
    for (std::size_t i = 3; i + 1 < w.size(); i += 2)
      if (const auto it = slots.find(w[i]); it != slots.end()) Give(m, it->second, Number(w[i + 1]));
    return m;
  }

  // A lossy line model line: R, L, G, C and LEN as given.
  ModelRecord* LossyLineModelOf(const std::string& line) {
    ModelRecord* m = ListedModel(kModelTrn);
    m->ModelValues.resize(kLtraSlotCount, 0.0);
    m->ModelGiven.resize(kLtraSlotCount, 0);
    m->ModelValues[kLtraLosslessMarker] = 0;
    const std::map<std::string, int> slots = {{"r", kLtraR}, {"l", kLtraL}, {"g", kLtraG}, {"c", kLtraC}, {"len", kLtraLen}};
    std::string text = Lower(line);
    for (char& c : text)
      if (c == '=') c = ' ';
    const std::vector<std::string> w = Words(text);
    for (std::size_t i = 3; i + 1 < w.size(); i += 2)
      if (const auto it = slots.find(w[i]); it != slots.end()) Give(m, it->second, Number(w[i + 1]));
    return m;
  }

  // The reference's deck: its own Boltzmann constant and electron charge
  // differ slightly from ours, so its N is scaled to the same N*kT/q.
  static std::string ReferenceDeck(const std::string& deck, const std::string& tran) {
    std::string out;
    std::istringstream in(deck);
    const double scale = (kBoltzmann / kCharge) / (1.38064852e-23 / 1.6021766208e-19);
    for (std::string line; std::getline(in, line);) {
      std::string lower = Lower(line);
      const std::size_t n = lower.find(" n=");
      if (lower.rfind(".model", 0) == 0 && n != std::string::npos) {
        const std::size_t end = lower.find_first_of(" )", n + 3);
        char value[40];
        std::snprintf(value, sizeof value, "%.17g", Number(lower.substr(n + 3, end - n - 3)) * scale);
        line = line.substr(0, n + 3) + value + line.substr(end);
      }
      if (lower == ".end") break;
      out += line + "\n";
    }
    return out + tran + "\n.end\n";
  }

  // Runs the transient of the deck through the run's entry; the accepted
  // points of V(probe) are in `points`.
  int Run(const std::string& deck, const std::string& range, int printPoints, int probeNode,
          const std::string& maxStep = "") {
    const int nodes = Read(deck);
    probe = probeNode;
    EXPECT_EQ(t.LayoutStates(), 0);
    t.nodeCount = nodes;
    t.ResizeSolveVectors();  // as generation sizes them
    EXPECT_EQ(t.modchk(27), 0);
    double T = 27;
    EXPECT_EQ(t.tmpupd(&T), 0);
    doc.fields[0] = range;
    doc.fields[1] = maxStep;
    doc.fields[2] = std::to_string(printPoints);
    doc.fields[3] = "27";
    points.clear();
    return Transient(doc);
  }

  // The largest difference between our accepted points and the reference's
  // fine waveform interpolated at their times, relative to the range of the
  // waveform; recorded with the point counts.
  double CompareWithReference(const std::string& deck, const std::string& tran, const std::string& vector) {
    const auto reference = RunReferenceSimulatorPoints(ReferenceDeck(deck, tran));
    if (reference.size() < 100 || points.size() < 10) {
      ADD_FAILURE() << "the reference gave " << reference.size() << " points, the run " << points.size();
      return 1e30;
    }
    double low = 1e300, high = -1e300, worst = 0;
    for (const auto& p : reference) {
      low = std::min(low, p.at(vector));
      high = std::max(high, p.at(vector));
    }
    std::size_t j = 0;
    for (const auto& [time, value] : points) {
      while (j + 2 < reference.size() && reference[j + 1].at("time") < time) ++j;
      const double t0 = reference[j].at("time"), t1 = reference[j + 1].at("time");
      const double v0 = reference[j].at(vector), v1 = reference[j + 1].at(vector);
      const double expected = t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v0;
      worst = std::max(worst, std::fabs(value - expected));
    }
    const double relative = worst / std::max(high - low, 1e-30);
    char text[160];
    std::snprintf(text, sizeof text, "%.3g of the range over %zu accepted points (reference %zu points)",
                  relative, points.size(), reference.size());
    RecordProperty("worst_relative_difference", text);
    std::printf("%s: %s\n", vector.c_str(), text);
    return relative;
  }

  // One part per name, so that an initial condition can name a deck's part.
  ComponentItem* PartNamed(const std::string& name) {
    ComponentItem*& part = parts[name];
    if (!part) part = Part(name.c_str());
    return part;
  }

  static TransientRun* current;
  std::map<std::string, ComponentItem*> parts;
  LimitsDoc doc;
  std::vector<std::pair<double, double>> points;
  int probe = 2;
};
TransientRun* TransientRun::current = nullptr;

constexpr const char* kRcDeck = "rc step\nV1 1 0 PULSE(0 1 0 1n 1n 1m 2m)\nR1 1 2 1k\nC1 2 0 1u\n.end\n";

TEST_F(TransientRun, RcStepLandsOnThePulseCornersAndFollowsTheReference) {
  ASSERT_EQ(Run(kRcDeck, "5m,0", 501, 2), 0);
  ASSERT_GT(points.size(), 50u);
  // The run starts at the operating point and ends exactly at TMAX.
  EXPECT_EQ(points.front().first, 0);
  EXPECT_DOUBLE_EQ(points.back().first, 5e-3);
  // Every corner of the pulse is an accepted point.
  for (double corner : {1e-9, 1e-3 + 1e-9, 1e-3 + 2e-9, 2e-3, 2e-3 + 1e-9, 3e-3 + 1e-9, 3e-3 + 2e-9, 4e-3}) {
    const bool hit = std::any_of(points.begin(), points.end(),
                                 [&](const auto& p) { return std::fabs(p.first - corner) <= 1e-12 * 5e-3; });
    EXPECT_TRUE(hit) << "corner " << corner;
  }
  // Time never goes back, and no step is above the maximum step (5m / 50).
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_GT(points[i].first, points[i - 1].first);
    EXPECT_LE(points[i].first - points[i - 1].first, 1e-4 * (1 + 1e-9));
  }
  // By hand: the first charge reaches 1 - exp(-1) at 1 ms (within the
  // step control's error).
  const auto at1ms =
      std::find_if(points.begin(), points.end(), [](const auto& p) { return p.first >= 1e-3; });
  ASSERT_NE(at1ms, points.end());
  EXPECT_NEAR(at1ms->second, 1 - std::exp(-1.0), 2e-3);

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(CompareWithReference(kRcDeck, ".tran 0.5u 5m 0 0.5u", "v(2)"), 1e-3);
}

TEST_F(TransientRun, RlcRingingFollowsTheReference) {
  const std::string deck = "rlc\nV1 1 0 PULSE(0 1 0 1n 1n 5m 10m)\nR1 1 2 10\nL1 2 3 1m\nC1 3 0 1u\n.end\n";
  // Ten periods of a ringing at 5 kHz: the default maximum step (2m / 50)
  // leaves some 7 points a period, where the reference itself is off by 7 %
  // of the range; both get a maximum step of 2 us.
  ASSERT_EQ(Run(deck, "2m,0", 201, 3, "2u"), 0);
  // Underdamped: the capacitor overshoots the step.
  const double peak = std::max_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                      })->second;
  EXPECT_GT(peak, 1.5);
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(CompareWithReference(deck, ".tran 0.2u 2m 0 0.2u", "v(3)"), 5e-3);
}

TEST_F(TransientRun, DiodeRectifierFollowsTheReference) {
  const std::string deck =
      "rectifier\nV1 1 0 SIN(0 5 1k)\nD1 1 2 DM\nR1 2 0 1k\nC1 2 0 1u\n"
      ".model DM D(IS=1e-14 N=1 CJO=5p TT=10n)\n.end\n";
  // Five periods of 1 kHz through a diode: a maximum step of 10 us (the
  // default would be 100 us, ten points a period).
  ASSERT_EQ(Run(deck, "5m,0", 501, 2, "10u"), 0);
  const double peak = std::max_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                      })->second;
  EXPECT_GT(peak, 4.0);
  EXPECT_LT(peak, 4.5);
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(CompareWithReference(deck, ".tran 0.5u 5m 0 0.5u", "v(2)"), 5e-3);
}

// An inductor's initial current (its own IC= or an I entry of the initial
// conditions) discharging through a resistor: V(1) = -1 mA x 1k x
// exp(-t / 1 us), from the first step without an operating point.
class InductorDischarge : public TransientRun {
 public:
  void Check(const std::string& deck, bool operatingPoint = false) {
    doc.transientRun.operatingPoint = operatingPoint;
    ASSERT_EQ(Run(deck, "5u,0", 501, 1, "10n"), 0);
    t.nodeConditions.conditions.clear();
    t.nodeConditions.icsPresent = false;
    ASSERT_GT(points.size(), 50u);
    double worst = 0;
    for (const auto& [time, value] : points)
      if (time > 0 || operatingPoint) worst = std::max(worst, std::fabs(value + std::exp(-time / 1e-6)));
    EXPECT_LT(worst, 2e-3);
    // The reference starts such a run from its initial conditions only
    // (its first point holds no operating point).
    if (operatingPoint) return;
    if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
    EXPECT_LT(CompareWithReference(kRlDeck, ".tran 10n 5u UIC", "v(1)"), 5e-3);
  }
  void CheckEntry(bool operatingPoint) {
    NodeCondition current;
    current.kind = 'I';
    current.value[0] = 1e-3;
    current.part = PartNamed("L1");
    current.firstNode = 1;
    t.nodeConditions.conditions = {current};
    t.nodeConditions.icsPresent = true;
    Check("rl\nL1 1 0 1m\nR1 1 0 1k\n.end\n", operatingPoint);
    // The entry gave the current for the run only.
    const auto* l = static_cast<const CInductorRecord*>(t.families[kFamInductor].First());
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->instance.initialGiven);
  }
  static constexpr const char* kRlDeck = "rl\nL1 1 0 1m IC=1m\nR1 1 0 1k\n.end\n";
};

TEST_F(InductorDischarge, FromItsOwnInitialCurrent) { Check(kRlDeck); }

TEST_F(InductorDischarge, FromAnInitialConditionEntry) { CheckEntry(false); }

// With the operating point the entry holds the inductor's current there
// too: the run starts at -1 V.
TEST_F(InductorDischarge, FromAnInitialConditionEntryThroughTheOperatingPoint) { CheckEntry(true); }

// Without an operating point a capacitor with no initial value of its own
// starts at the voltage the initial conditions put across it:
// V(2) = exp(-t / 1 ms).
TEST_F(TransientRun, CapacitorStartsAtItsNodesInitialVoltage) {
  NodeCondition held;
  held.value[0] = 1;
  held.firstNode = 2;
  t.nodeConditions.conditions = {held};
  t.nodeConditions.icsPresent = true;
  doc.transientRun.operatingPoint = 0;
  const std::string deck = "rc\nR1 2 0 1k\nC1 2 0 1u\n.ic v(2)=1\n.end\n";
  ASSERT_EQ(Run(deck, "5m,0", 501, 2), 0);
  t.nodeConditions.conditions.clear();
  t.nodeConditions.icsPresent = false;
  ASSERT_GT(points.size(), 50u);
  double worst = 0;
  for (const auto& [time, value] : points) worst = std::max(worst, std::fabs(value - std::exp(-time / 1e-3)));
  EXPECT_LT(worst, 2e-3);
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(CompareWithReference(deck, ".tran 1u 5m 0 1u UIC", "v(2)"), 5e-3);
}

// An IGBT switching an inductive load clamped by a diode to the supply:
// the run keeps its step control through the turn-on, the turn-off and the
// tail, whose current (sensed across 1 mohm) decays with the lifetime TAU.
TEST_F(TransientRun, IgbtClampedInductiveSwitchingRunsToTheEnd) {
  const std::string deck =
      "igbt\nV1 1 0 100\nR1 1 6 10\nL1 6 2 100u\nD1 2 1 DM\nV2 4 0 PULSE(0 15 1u 0.2u 0.2u 20u 100u)\n"
      "R2 4 3 10\nR3 5 0 1m\nZ1 2 3 5 ZM\n.model DM D(IS=1e-14)\n.model ZM NIGBT\n.end\n";
  ASSERT_EQ(Run(deck, "60u,0", 601, 5), 0);
  EXPECT_DOUBLE_EQ(points.back().first, 60e-6);
  auto current = [&](double time) {
    const auto p = std::lower_bound(points.begin(), points.end(), time,
                                    [](const auto& point, double x) { return point.first < x; });
    const auto q = p - 1;
    return (q->second + (p->second - q->second) * (time - q->first) / (p->first - q->first)) / 1e-3;
  };
  EXPECT_GT(current(20e-6), 5);
  const double off = 21.4e-6, i1 = current(off + 10e-6), i2 = current(off + 20e-6);
  ASSERT_GT(i2, 0);
  const double tail = 10e-6 / std::log(i1 / i2);
  char text[64];
  std::snprintf(text, sizeof text, "%.3g s over %zu accepted points", tail, points.size());
  RecordProperty("tail_time_constant", text);
  EXPECT_NEAR(tail, 7.1e-6, 0.2 * 7.1e-6);
}

// The same circuit with the gate on from the start: the operating point
// (reached through the run's fall-back methods) conducts the supply's
// current less a saturation drop of a few volts.
TEST_F(TransientRun, IgbtConductingAtTheOperatingPoint) {
  const std::string deck =
      "igbt\nV1 1 0 100\nR1 1 6 10\nL1 6 2 100u\nD1 2 1 DM\nV2 4 0 PULSE(15 0 1u 0.2u 0.2u 20u 100u)\n"
      "R2 4 3 10\nR3 5 0 1m\nZ1 2 3 5 ZM\n.model DM D(IS=1e-14)\n.model ZM NIGBT\n.end\n";
  ASSERT_EQ(Run(deck, "20u,0", 201, 5), 0);
  EXPECT_EQ(points.front().first, 0);
  EXPECT_GT(points.front().second / 1e-3, 9.5);
  EXPECT_LT(points.front().second / 1e-3, 10);
  EXPECT_DOUBLE_EQ(points.back().first, 20e-6);
  EXPECT_LT(points.back().second / 1e-3, 0.2 * 9.5);  // off, in the tail
}

// Frequency-domain sources driven by a step: a first-order Laplace
// low-pass beside the RC circuit it stands for, an integrator 1/S, a unit
// transfer function and a frequency table of constant gain 2, each into a
// load resistor.
TEST_F(TransientRun, LaplaceLowPassFollowsItsRcCircuit) {
  const double tau = 1 / (2 * M_PI * 1e3);
  const std::string deck =
      "laplace\nV1 1 0 PULSE(0 1 0 1n 1n 1 2)\nR1 1 2 1k\nC1 2 0 159.1549431n\n"
      "R2 3 0 1k\nR3 4 0 1k\nR4 5 0 1k\nR5 6 0 1k\n.end\n";
  InstallExprContextLookup();
  test::Rpn lowPass, integrator, one;
  lowPass.c(1).c(1).push(29).c(1 / tau).op(kOpDivide).op(kOpAdd).op(kOpDivide);
  integrator.c(1).push(29).op(kOpDivide);
  one.c(1);
  std::vector<CLaplaceSourceRecord*> sources;
  for (auto [transfer, node] : {std::pair{&lowPass, 3}, std::pair{&integrator, 5}, std::pair{&one, 6}}) {
    auto* s = Add(kFamLaplaceSource, new CLaplaceSourceRecord);
    s->recordKind = 33;
    s->node1 = 1;
    s->outputPlus = node;
    transfer->h->thread = &t;
    transfer->h->complex = 1;  // as the compiler marks an expression of S
    s->expression.compiled = transfer->h.get();
    sources.push_back(s);
  }
  auto* table = Add(kFamTable3Source, new CTable3SourceRecord);
  table->recordKind = 45;
  table->node1 = 1;
  table->outputPlus = 4;
  table->buffer = {1, 2, 0, 1e9, 2, 0};
  table->tableCount = 2;
  table->magnitudeUnit = kMagnitudeMag;
  static std::vector<std::vector<double>>* solutions = nullptr;
  std::vector<std::vector<double>> kept;
  solutions = &kept;
  TranHooks().plotDataPoint = [](CThread& c) {
    solutions->push_back(c.solution);
    solutions->back()[0] = c.time;
  };
  const int code = Run(deck, "1m,0", 201, 3);
  for (CLaplaceSourceRecord* s : sources) s->expression.compiled = nullptr;
  ASSERT_EQ(code, 0);
  ASSERT_GT(kept.size(), 50u);
  EXPECT_LE(kept.back()[0], 1e-3 * (1 + 1e-9));
  for (const std::vector<double>& v : kept) {
    const double time = v[0];
    if (time < 1e-6) continue;  // the step's own nanosecond edge
    EXPECT_NEAR(v[3], 1 - std::exp(-time / tau), 0.01) << time;
    EXPECT_NEAR(v[3], v[2], 0.01) << time;
    EXPECT_NEAR(v[6], v[1], 1e-3) << time;
    EXPECT_NEAR(v[4], 2 * v[1], 2e-3) << time;
    EXPECT_NEAR(v[5], time, 0.02 * time + 1e-6) << time;
  }
}

// A function source V = V(1) * V(2) with algebraic derivatives, driven by a
// sine and a constant, against the reference simulator's B source on the
// same expression.
TEST_F(TransientRun, FunctionSourceProductFollowsTheReference) {
  const std::string deck =
      "product\nV1 1 0 SIN(0 1 1k)\nV2 2 0 DC 2\nR1 1 0 1k\nR2 2 0 1k\nB1 3 0 V=V(1)*V(2)\nR3 3 0 1k\n.end\n";
  InstallExprContextLookup();
  test::Rpn product, byFirst, bySecond;
  product.push(kOpNodeByIndex, 1).push(kOpNodeByIndex, 2).op(kOpMultiply);
  byFirst.push(kOpNodeByIndex, 2);
  bySecond.push(kOpNodeByIndex, 1);
  auto* b = Add(kFamFunctionSource, new CFunctionSourceRecord);
  b->typeNumber = 37;
  b->kindMark = '%';
  b->plus = 3;
  b->derivativeMode = 1;
  for (auto [unknown, derivative] : {std::pair{1, &byFirst}, std::pair{2, &bySecond}}) {
    auto partial = std::make_unique<CFunctionSourceRecord::PartialDerivative>();
    partial->equation = unknown;
    partial->compiled.compiled = derivative->h.get();
    b->partials.push_back(std::move(partial));
  }
  b->expression.compiled = product.h.get();
  for (test::Rpn* r : {&product, &byFirst, &bySecond}) r->h->thread = &t;
  const int code = Run(deck, "2m,0", 201, 3, "5u");
  b->expression.compiled = nullptr;
  for (auto& partial : b->partials) partial->compiled.compiled = nullptr;
  ASSERT_EQ(code, 0);
  ASSERT_GT(points.size(), 50u);
  // By hand: twice the sine.
  for (const auto& [time, value] : points)
    EXPECT_NEAR(value, 2 * std::sin(2 * M_PI * 1e3 * time), 1e-6) << time;
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(CompareWithReference(deck, ".tran 0.5u 2m 0 0.5u", "v(3)"), 1e-3);
}

// Lossy lines in a whole run: the driver keeps their time points, lets them
// bound the step and frees their arrays at the end of the case. The pulse
// travels a 5 ns line into a mismatched load.
class LossyLineRun : public TransientRun {
 protected:
  // maxStep "": the run chooses its steps (truncation error and the
  // lines' bounds) and is compared at its own points; otherwise also
  // straight lines between our points at every reference point.
  void Check(const std::string& model, const std::string& maxStep = "0.01n",
             const std::string& source = "V1 1 0 PULSE(0 1 0 1n 1n 20n 100n)") {
    const std::string deck = "lossy line\n" + source + "\nR1 1 2 50\n"
                             "O1 2 0 3 0 LMOD\nR2 3 0 1k\n.model LMOD LTRA " + model + "\n.end\n";
    // A step fine enough that straight lines between our points also follow
    // the corners the delayed pulse makes between them.
    ASSERT_EQ(Run(deck, "30n,0", 301, 3, maxStep), 0);
    ASSERT_GT(points.size(), 30u);
    EXPECT_DOUBLE_EQ(points.front().first, 0);
    EXPECT_NEAR(points.back().first, 30e-9, 1e-15);
    // The case's end freed the model's coefficient arrays.
    EXPECT_EQ(static_cast<ModelRecord*>(t.modelLists[kModelTrn].head)->ModelValues[kLtraCapacity], 0);
    if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
    const std::string tran = ".tran 0.01n 30n 0 0.01n";
    EXPECT_LT(CompareWithReference(deck, tran, "v(3)"), 5e-3);
    if (maxStep.empty()) return;
    // And the other way: our waveform at every reference point.
    const auto reference = RunReferenceSimulatorPoints(ReferenceDeck(deck, tran));
    double low = 1e300, high = -1e300, worst = 0;
    for (const auto& p : reference) low = std::min(low, p.at("v(3)")), high = std::max(high, p.at("v(3)"));
    std::size_t j = 0;
    for (const auto& p : reference) {
      const double time = p.at("time");
      while (j + 2 < points.size() && points[j + 1].first < time) ++j;
      const auto [t0, v0] = points[j];
      const auto [t1, v1] = points[j + 1];
      const double ours = t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v0;
      worst = std::max(worst, std::fabs(ours - p.at("v(3)")));
    }
    EXPECT_LT(worst / std::max(high - low, 1e-30), 5e-3);
  }
};

TEST_F(LossyLineRun, RlcLineFollowsTheReference) { Check("R=10 L=250n C=100p LEN=1"); }
TEST_F(LossyLineRun, RcLineFollowsTheReference) { Check("R=100 C=100p LEN=1"); }
TEST_F(LossyLineRun, RlcLineWithItsOwnStepsFollowsTheReference) { Check("R=10 L=250n C=100p LEN=1", ""); }
// The RC line's error control acts through its newest interval alone.
TEST_F(LossyLineRun, RcLineWithItsOwnStepsFollowsTheReference) { Check("R=100 C=100p LEN=1", ""); }
// State mode "Read": the run starts from the operating point without a
// first-step iteration, so the lines take their start values from the
// first stored point. A line biased by a DC source shows it: start values
// of 0 would send a wave down the line.
TEST_F(LossyLineRun, RlcLineInStateModeRead) {
  doc.stateVariableMode = kStatesRead;
  Check("R=10 L=250n C=100p LEN=1", "0.01n", "V1 1 0 PULSE(1 2 0 1n 1n 20n 100n)");
}

}  // namespace
}  // namespace orvx::testing
