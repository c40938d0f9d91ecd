// The transfer function of solved circuits against the reference
// simulator's .tf: each pass solves the operating point of the circuit
// built afresh (the input source raised by 1e-6, or a test source forced
// onto the output), as the dialog's client regenerates it. A 1k/1k divider
// and a bipolar differential pair; the pair's reference values are kept in
// tests/data and checked against the simulator again when it is present.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/bjt/bjt.h"
#include "devices/tests/generated_operating_point.h"
#include "devices/tests/schematic_context.h"
#include "devices/tests/transistor_fixture.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transfer_function.h"
#include "engine/analysis/transfer_function_client.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/run_hooks_reset.h"

namespace orvx::testing {
namespace {

// What a pass builds: the input source and the output node.
struct BuiltCircuit {
  TestVoltageSource* input = nullptr;
  int output = 0;
  int nodes = 0;
};

class TransferFunctionReference : public TransistorTest, public TransferFunctionPasses {
 protected:
  std::function<BuiltCircuit(double inputStep)> build;

  int Solve(const BuiltCircuit& c) {
    if (const int code = Prepare()) return code;
    return OperatingPoint(c.nodes);
  }
  int TransferPass(int perturb, double* y, double* s, int* inputKind) override {
    ClearCircuit();
    const BuiltCircuit c = build(perturb ? kTfPerturbation : 0);
    if (const int code = Solve(c)) return code;
    *y = Node(c.output);
    *s = t.solution[static_cast<std::size_t>(c.input->branch)];  // I(input), into its + terminal
    *inputKind = 30;
    return 0;
  }
  int OutputPass(int perturb, double nominal, double* s, bool*, bool*) override {
    ClearCircuit();
    const BuiltCircuit c = build(0);
    TestVoltageSource* test = V(c.output, 0, nominal + (perturb ? kTfPerturbation : 0));
    if (const int code = Solve(c)) return code;
    *s = t.solution[static_cast<std::size_t>(test->branch)];
    return 0;
  }
  BuiltCircuit DifferentialPair(double inputStep) {
    ModelRecord* qn =
        ModelWith(kModelNpn, {{kBjtIs, "is", 1e-15}, {kBjtBf, "bf", 100}, {kBjtVaf, "vaf", 60}});
    V(1, 0, 12);
    V(2, 0, -12);
    TestVoltageSource* vin = V(3, 0, inputStep);
    R(3, 4, 1e3);
    R(5, 0, 1e3);
    const int pins[2][3] = {{6, 4, 8}, {7, 5, 8}};
    for (const auto& p : pins) {
      auto* q = Add(kFamBipolar, new CBipolarRecord);
      q->model = qn;
      q->modelKind = kModelNpn;
      q->collector = q->innerCollector = p[0];
      q->base = q->innerBase = p[1];
      q->emitter = q->innerEmitter = p[2];
    }
    R(1, 6, 10e3);
    R(1, 7, 10e3);
    R(8, 2, 11.3e3);
    return {vin, 7, 8};
  }
};

std::map<std::string, double> ReadReference(const std::string& path) {
  std::map<std::string, double> values;
  std::ifstream in(path);
  std::string name;
  double value;
  while (in >> name >> value) values[name] = value;
  return values;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(TransferFunctionReference, DividerMatchesHandValuesAndReference) {
  build = [this](double step) {
    TestVoltageSource* v1 = V(1, 0, 1 + step);
    R(1, 2, 1e3);
    R(2, 0, 1e3);
    return BuiltCircuit{v1, 2, 2};
  };
  const TransferFunctionResult r = CalculateTransferFunction(*this);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.transferText, "0.5");
  EXPECT_EQ(r.inputImpedanceText, "2000");
  EXPECT_EQ(r.outputImpedanceText, "500");
  if (!ReferenceSimulatorPresent()) return;
  const auto ref = RunReferenceSimulator("divider\nV1 1 0 1\nR1 1 2 1k\nR2 2 0 1k\n.tf v(2) V1\n.end\n");
  ASSERT_FALSE(ref.empty());
  EXPECT_NEAR(std::stod(r.transferText), ref.at("v(transfer_function)"), 1e-9);
  EXPECT_NEAR(std::stod(r.inputImpedanceText), ref.at("v(v1#input_impedance)"), 1e-6);
  EXPECT_NEAR(std::stod(r.outputImpedanceText), ref.at("v(output_impedance_at_v(2))"), 1e-6);
}

TEST_F(TransferFunctionReference, DifferentialPairMatchesReference) {
  // Our emission coefficient 1 is the reference's kEmissionScale: the deck
  // states it.
  char model[160];
  std::snprintf(model, sizeof model, ".model qn npn(is=1e-15 bf=100 vaf=60 nf=%.17g nr=%.17g)\n",
                kEmissionScale, kEmissionScale);
  const std::string deck =
      std::string("bjt differential pair\nVCC 1 0 12\nVEE 2 0 -12\nVIN 3 0 0\nRS1 3 4 1k\n") +
      "RS2 5 0 1k\nQ1 6 4 8 qn\nQ2 7 5 8 qn\nRC1 1 6 10k\nRC2 1 7 10k\nRE 8 2 11.3k\n" + model +
      ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.tf v(7) vin\n.end\n";
  const std::string data = ORVX_TEST_DATA;
  ASSERT_EQ(ReadText(data + "/diff_pair_tf.cir"), deck) << "the stored deck is the one compared";
  const auto stored = ReadReference(data + "/diff_pair_tf.ref");
  ASSERT_EQ(stored.size(), 3u);

  build = [this](double step) { return DifferentialPair(step); };
  const TransferFunctionResult r = CalculateTransferFunction(*this);
  ASSERT_EQ(r.code, 0);
  // "%g" keeps six digits; the finite difference of 1e-6 adds far less.
  auto near = [](const std::string& ours, double theirs) {
    EXPECT_NEAR(std::stod(ours), theirs, 2e-5 * std::fabs(theirs)) << ours;
  };
  near(r.transferText, stored.at("transfer_function"));
  near(r.inputImpedanceText, stored.at("input_impedance"));
  near(r.outputImpedanceText, stored.at("output_impedance"));

  if (!ReferenceSimulatorPresent()) return;
  const auto ref = RunReferenceSimulator(deck);
  ASSERT_FALSE(ref.empty());
  EXPECT_NEAR(ref.at("v(transfer_function)"), stored.at("transfer_function"), 1e-9 * 76);
  EXPECT_NEAR(ref.at("v(vin#input_impedance)"), stored.at("input_impedance"), 1e-9 * 13617);
  EXPECT_NEAR(ref.at("v(output_impedance_at_v(7))"), stored.at("output_impedance"), 1e-9 * 9651);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// The expressions of the dialog evaluated at a generated circuit's
// operating point: node voltages, and a quantity the part lacks.
TEST(TransferFunctionExpressions, EvaluatedAtAGeneratedOperatingPoint) {
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  host.timeout = 5;
  Services::SetReportHost(&host);
  InstallExpansionHandlers();
  InstallDeviceFamilies();
  // A context without a document does not own its lists.
  const auto c = testing_support::NewOnePageSchematic();
  ASSERT_NE(c, nullptr);
  testing_support::SchematicBuilder b(*c);
  b.Divider(1, "1", "1k", "1k");
  ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
  ASSERT_EQ(generate(*c, 0, kGenFromWorker), 0);
  ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
  double v = 0;
  EXPECT_EQ(EvaluateAtOperatingPoint(*c, "V(2)", &v), 0);
  EXPECT_NEAR(v, 0.5, 1e-12);
  EXPECT_EQ(EvaluateAtOperatingPoint(*c, "V(2)-V(1)", &v), 0);
  EXPECT_NEAR(v, -0.5, 1e-12);
  EXPECT_TRUE(host.dialogs.empty());
  // A quantity the part does not have: reported once, the code says so.
  EXPECT_EQ(EvaluateAtOperatingPoint(*c, "I(V1)", &v), kErrAlreadyReported);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(EvaluateAtOperatingPoint(*c, "V(2", &v), 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// The passes through generation: the input source raised by the case
// preparation, the test source made by generation's pass, and the loop it
// closes on a node an ideal source holds.
class GeneratedPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    host.timeout = 5;
    Services::SetReportHost(&host);
    InstallExpansionHandlers();
    InstallDeviceFamilies();
    InstallTransferFunctionPasses();
    c = testing_support::NewOnePageSchematic();
    ASSERT_NE(c, nullptr);
    // The builder owns the definitions the parts point at: it lives as long
    // as the circuit.
    builder = std::make_unique<testing_support::SchematicBuilder>(*c);
    builder->Divider(30, "1", "1k", "1k");
    ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
  }
  void TearDown() override {
    testing::ResetTransferFunctionPasses();
    c.reset();
    builder.reset();
  }
  // Generation, the case preparation's step, the operating point.
  static int Solve(CThread& context) {
    if (const int code = generate(context, 0, kGenFromWorker)) return code;
    if (const int code = RecheckTransferSource(context)) return code;
    return SolveGeneratedOperatingPoint(context);
  }
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  testing_support::SchematicContext c;
  std::unique_ptr<testing_support::SchematicBuilder> builder;
};

TEST_F(GeneratedPasses, DividerThroughGeneration) {
  GeneratedTransferFunction passes(*c, Solve, "V(2)", "V1");
  const TransferFunctionResult r = CalculateTransferFunction(passes);
  for (const auto& d : host.dialogs) ADD_FAILURE() << d.text;
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.inputKind, 30);
  EXPECT_EQ(r.transferText, "0.5");
  EXPECT_EQ(r.inputImpedanceText, "2000");
  EXPECT_EQ(r.outputImpedanceText, "500");
}

TEST_F(GeneratedPasses, OutputsHeldByASourceOrNotAVoltage) {
  {
    GeneratedTransferFunction passes(*c, Solve, "V(1)", "V1");
    const TransferFunctionResult r = CalculateTransferFunction(passes);
    EXPECT_EQ(r.transferText, "1");
    EXPECT_EQ(r.outputImpedanceText, "0");
  }
  EXPECT_TRUE(host.dialogs.empty());  // the loop is noted, not reported
  {
    GeneratedTransferFunction passes(*c, Solve, "V(2)*2", "V1");
    EXPECT_EQ(CalculateTransferFunction(passes).outputImpedanceText, "NA");
  }
  {
    GeneratedTransferFunction passes(*c, Solve, "V(2)", "R1");  // not an input kind
    const TransferFunctionResult r = CalculateTransferFunction(passes);
    EXPECT_EQ(r.inputKind, 0);
    EXPECT_TRUE(r.inputImpedanceText.empty());
  }
}

}  // namespace
}  // namespace orvx::testing
