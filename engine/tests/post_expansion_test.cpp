// The passes after the component loop: expression compilation and its
// derivatives, the device fix-ups (expression L and C, magnetic cores,
// bindings, warnings) and the topology checks that name a node or part
// instead of leaving a singular matrix to the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/source_records.h"
#include "engine/gen/couplings.h"
#include "engine/gen/device_fixups.h"
#include "engine/gen/expansion.h"
#include "engine/gen/expression_compile.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/lines.h"
#include "engine/gen/passives.h"
#include "engine/gen/sources.h"
#include "engine/gen/topology_checks.h"
#include "engine/spice/model_binding.h"
#include "engine/tests/part_fixture.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

using testing_support::PartFixture;
using testing_support::Records;

constexpr int kTypeBatteryPart = 1;
constexpr int kTypeVSpicePart = 30;
constexpr AttributeId kAttrIdRefText = 27;
constexpr AttributeId kAttrIdDerivativeText = 86;

// Generation services with the path-to-ground preference and a
// transfer-function analysis that may be armed.
class Preferences : public IGenerationServices {
 public:
  bool addPath = false;
  bool transferArmed = false;
  int loopsNoted = 0;
  bool AddDcPathToGround() override { return addPath; }
  // The return value says who deals with the loop. When true, CheckVoltageLoops still fails but
  // adds nothing to the error window, which LoopsOfVoltageSources relies on. The counter moves
  // only while an analysis is armed.
  bool NoteTransferFunctionLoop(CThread&) override {
    if (transferArmed) ++loopsNoted;
    return transferArmed;
  }
};

// The generated circuit's node names are not part of these tests: nodes
// "1" to "9" stand for node numbers 1 to 9.
class NumberedNodes : public CThreadExprCircuit {
 public:
  using CThreadExprCircuit::CThreadExprCircuit;
  // Maps a single digit to its value, so V(7) reads node 7. The length is tested before the first
  // character is read, so an empty name gives -1, as do "0", "10" and any digital lookup.
  int FindNodeNumber(std::string_view name, bool digital, int) override {
    return (!digital && name.size() == 1 && name[0] >= '1' && name[0] <= '9') ? name[0] - '0' : -1;
  }
  // Ten covers the numbers 0 to 9, so the highest number FindNodeNumber can return stays below the
  // count.
  int NodeCount(bool digital) override { return digital ? 0 : 10; }
};

class PostExpansion : public PartFixture {
 protected:
  // The base fixture goes first, because the lines after it add to the context it prepares. The
  // numbered nodes let a test write V(1) in an expression without generating a circuit.
  void SetUp() override {
    PartFixture::SetUp();
    SetGenerationServices(&preferences);
    context.exprCircuit = std::make_unique<NumberedNodes>(context);
  }
  // Registrations outlive a single test. The preferences object is a member of this fixture and
  // dies with it, so its pointer has to be withdrawn here, and fake derivative functions must not
  // reach the next test.
  void TearDown() override {
    SetGenerationServices(nullptr);
    RegisterDerivativeServices({});
    PartFixture::TearDown();
  }

  // Makes a record in the given family and binds it to a part, with null for the two arguments
  // between type and part. A failed binding is recorded by EXPECT_EQ, but the record is still
  // returned, so the test goes on with it.
  template <class Record>
  Record* Bound(int family, ComponentItem* part, int type) {
    auto* record = NewDeviceRecord<Record>(context.families[family]);
    EXPECT_EQ(BindDevice(context, record, type, nullptr, nullptr, part), 0);
    return record;
  }
  // The nodes are given twice: as pins of the part, and again in the record. The three value
  // fields start equal, so a later difference between them comes from the pass under test.
  CInductorRecord* Inductor(const char* name, int n1, int n2, double value = 1e-6) {
    auto* l = Bound<CInductorRecord>(kFamInductor, Part(name, kTypeInductor, {}, {n1, n2}), kTypeInductor);
    l->node1 = n1;
    l->node2 = n2;
    l->value = l->nominalValue = l->inductance = value;
    return l;
  }
  // Without a value text the capacitor stays a plain one. With a text, expressionValue must be set
  // as well, since the conversion tests depend on the value being treated as an expression.
  CCapacitorRecord* Capacitor(const char* name, int n1, int n2, const char* valueText = nullptr) {
    auto* c = Bound<CCapacitorRecord>(kFamCapacitor, Part(name, kTypeCapacitor, {}, {n1, n2}), kTypeCapacitor);
    c->node1 = n1;
    c->node2 = n2;
    if (valueText) {
      c->instance.valueText = valueText;
      c->instance.expressionValue = 1;
    }
    return c;
  }
  CResistorRecord* Resistor(const char* name, int n1, int n2) {
    auto* r = Bound<CResistorRecord>(kFamResistor, Part(name, kTypeResistor, {}, {n1, n2}), kTypeResistor);
    r->node1 = n1;
    r->node2 = n2;
    return r;
  }
  CSpiceSourceRecord* VoltageSource(const char* name, int plus, int minus) {
    // The literal 30 equals kTypeVSpicePart, so the part and its record agree on the type. The
    // record made is a CIndependentSourceRecord, returned through its base type; a test that needs
    // the AC description casts it back.
    auto* v =
        Bound<CIndependentSourceRecord>(kFamSpiceSource, Part(name, kTypeVSpicePart, {}, {plus, minus}), 30);
    v->node1 = plus;
    v->node2 = minus;
    return v;
  }
  // The inductor names travel as the part's INDUCTORS text and are resolved later by
  // ResolveCouplings, so the inductors may be made before or after the core. A null model means
  // plain coupling, which needs at least two inductors.
  CCoreRecord* Core(const char* name, const char* inductors, ModelRecord* model = nullptr) {
    auto* k = Bound<CCoreRecord>(kFamCore, Part(name, kTypeCore, {{kAttrIdInductors, inductors}}, {}), kTypeCore);
    k->model = model;
    k->couplingText = "0.99";
    return k;
  }
  // Gives an empty string for a null device or one without a part, so a wrong pairing shows up as
  // a failed comparison and not as a crash.
  static std::string PartNameOfForTest(const CDevice* device) {
    return device && device->part ? GetAttributeText(device->part, kAttrIdPart) : "";
  }
  // Parts read from text take part in every section.
  void EnableParts() {
    // Reaches just the parts that exist at this moment. A test that adds a part afterwards has to
    // call EnableParts again before the next check.
    for (ComponentItem* part : parts) part->place.placeKind = kPlaceTextLine;
  }
  // Looks for a fragment of the last error, so the tests fix the telling words of a message and
  // leave the rest of its wording free.
  bool ErrorSays(const std::string& text) const { return LastError().find(text) != std::string::npos; }
  // Replaces the whole name list, so a second call with another count leaves no old names behind.
  // NameNodes(3) gives N1, N2 and N3 with the numbers 1 to 3 and sets nodeCount to 3.
  void NameNodes(int count) {
    context.nodeNames.entries.clear();
    for (int n = 1; n <= count; ++n)
      context.nodeNames.entries.push_back({"N" + std::to_string(n), n, 1, 0, kNodeClassAnalog});
    context.nodeCount = count;
  }

  // Held by the fixture so that it stays alive for as long as it is registered, from SetUp to
  // TearDown.
  Preferences preferences;
};

// ---- compilation -----------------------------------------------------------

TEST_F(PostExpansion, ConstantValueLeavesNoCompiledHolder) {
  // "1k" can be worked out at once: the compile writes 1000 to both value and nominalValue and
  // keeps no compiled form. The second text needs V(1), which is known only during the run, so
  // there the compiled form has to remain.
  CResistorRecord* r = Resistor("R1", 1, 2);
  r->instance.valueText = "1k";
  r->instance.expressionValue = 1;
  int result = 0;
  EXPECT_EQ(CompileDeviceExpressions(context, &result), 0);
  EXPECT_EQ(r->expression.compiled, nullptr);
  EXPECT_DOUBLE_EQ(r->value, 1000);
  EXPECT_DOUBLE_EQ(r->nominalValue, 1000);

  // A value of a node voltage is compiled and kept.
  r->instance.valueText = "1k*(1+V(1))";
  EXPECT_EQ(CompileDeviceExpressions(context, &result), 0);
  EXPECT_NE(r->expression.compiled, nullptr);
}

// The accepted expression uses S, F and the constant PI. TIME has no meaning in the frequency
// domain, so the second source must be refused.
TEST_F(PostExpansion, LaplaceExpressionsUseOnlySAndFrequency) {
  auto* good = NewDeviceRecord<CLaplaceSourceRecord>(context.families[kFamLaplaceSource]);
  good->part = Part("E1", 31, {});
  good->expression.text = "1/(1+S/(2*PI*F+1))";
  int result = 0;
  EXPECT_EQ(CompileDeviceExpressions(context, &result), 0);
  EXPECT_NE(good->expression.compiled, nullptr);

  // The valid source E1 stays in the family, so the second compile also shows that one bad record
  // is enough to fail the whole pass.
  auto* bad = NewDeviceRecord<CLaplaceSourceRecord>(context.families[kFamLaplaceSource]);
  bad->part = Part("E2", 31, {});
  bad->expression.text = "TIME/(1+S)";
  EXPECT_EQ(CompileDeviceExpressions(context, &result), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("Laplace expression may use only S"));
}

// A lossy-line parameter that compiles to a constant becomes one; a
// frequency-dependent one in a transient run is warned about, unless the
// warning is switched off, and the generation goes on.
TEST_F(PostExpansion, LossyLineParametersConstantOrFrequencyDependent) {
  // The calculator knows no run: S counts as a run quantity here.
  struct RunAware : testing_doubles::CalculatorExpressions {
    // A plain search for the letter S marks the text as a run quantity. "1n*SQRT(1+S)" is
    // therefore kept as an expression, while "2*50" has no S and may fold to a constant.
    ExpressionOutcome Evaluate(CThread* c, std::string_view text, unsigned a, unsigned b, int d) override {
      ExpressionOutcome out = CalculatorExpressions::Evaluate(c, text, a, b, d);
      if (text.find('S') != std::string_view::npos) out.runtime = 1;
      return out;
    }
  } runAware;
  Services::SetExpressions(&runAware);
  auto* line = NewDeviceRecord<CLossyLineRecord>(context.families[kFamLossyLine]);
  line->part = Part("T1", kTypeTline, {});
  line->parameters[0].values[kLineStateSlot] = kLineExpression;
  line->parameters[0].expression.text = "2*50";
  line->parameters[1].values[kLineStateSlot] = kLineExpression;
  line->parameters[1].expression.text = "1n*SQRT(1+S)";
  context.analysisKind = kAnalysisTransient;
  // This is a pointer to the switch itself, so writing through it in the loop changes what the
  // next compile sees.
  int* warn = GenerationServices().WarningSwitch("TransmissionLine_FS");
  for (const int on : {1, 0}) {
    *warn = on;
    // Without this, the pass with the switch off could still find the warning that the pass before
    // it left in the window.
    host.errorWindow.clear();
    // The first compile turns parameter 0 into a constant, so its state and its text are both put
    // back before the next round. Parameter 1 remains an expression and needs no reset.
    line->parameters[0].values[kLineStateSlot] = kLineExpression;
    line->parameters[0].expression.text = "2*50";
    int result = 0;
    EXPECT_EQ(CompileDeviceExpressions(context, &result), 0) << LastError();
    EXPECT_EQ(line->parameters[0].values[kLineStateSlot], kLineConstant);
    // 2*50 is folded and the result lands in the line's own values array, at the index of the
    // parameter.
    EXPECT_DOUBLE_EQ(line->values[0], 100);
    EXPECT_EQ(line->parameters[1].values[kLineStateSlot], kLineExpression);
    // The frequency mark is set whether or not the warning is shown: the switch silences the
    // message and leaves the classification alone.
    EXPECT_NE(line->parameters[1].values[kLineFlagsSlot] & kLineFrequencyDependent, 0);
    EXPECT_EQ(ErrorSays("depend on frequency"), on == 1) << on;
  }
  *warn = 1;
  Services::SetExpressions(&expressions);
}

// The AC transfer expression is compiled, and checked, only in AC-type
// analyses.
TEST_F(PostExpansion, LaplaceAcExpressionInAcAnalysesOnly) {
  auto* source = NewDeviceRecord<CLaplaceSourceRecord>(context.families[kFamLaplaceSource]);
  source->part = Part("E1", 31, {});
  source->expression.text = "1/(1+S)";
  // TIME makes this text illegal on purpose. That the transient compile succeeds proves the AC
  // expression was not looked at, and the AC compile then has to reject it.
  source->acExpression.text = "TIME/(1+S)";
  int result = 0;
  context.analysisKind = kAnalysisTransient;
  EXPECT_EQ(CompileDeviceExpressions(context, &result), 0) << LastError();
  EXPECT_EQ(source->acExpression.compiled, nullptr);
  context.analysisKind = kAnalysisAC;
  EXPECT_EQ(CompileDeviceExpressions(context, &result), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("Laplace expression may use only S"));
  // Cleared after the failed compile, so the next one starts from a result of no error.
  result = 0;
  source->acExpression.text = "2/(1+S/1k)";
  EXPECT_EQ(CompileDeviceExpressions(context, &result), 0) << LastError();
  EXPECT_NE(source->acExpression.compiled, nullptr);
  context.analysisKind = kAnalysisTransient;
}

// A sample-and-hold device whose second (sampling) expression must be
// evaluated during the run marks the family for it; the mark is made anew
// by every compile.
TEST_F(PostExpansion, SampleAndHoldSecondExpressionFlag) {
  auto* sh = NewDeviceRecord<CSampleHoldRecord>(context.families[kFamSampleAndHold]);
  sh->part = Part("SH1", 0, {});
  sh->expressions[0].text = "SDT(V(1))";  // a running integral: evaluated as the run goes
  sh->expressions[1].text = "SDT(V(2))>0.5";
  int result = 0;
  ASSERT_EQ(CompileDeviceExpressions(context, &result), 0) << LastError();
  // Both expressions hold a running integral, so the device is counted once for having expressions
  // and once more for the second of them.
  EXPECT_EQ(context.families[kFamSampleAndHold].expressionDevices, 1);
  EXPECT_EQ(context.families[kFamSampleAndHold].secondExpressionDevices, 1);
  // A constant sampling expression needs no evaluation during the run. The count falls from 1 to
  // 0, which it could not do if a compile merely added to the earlier figure.
  sh->expressions[1].text = "1";
  ASSERT_EQ(CompileDeviceExpressions(context, &result), 0) << LastError();
  EXPECT_EQ(context.families[kFamSampleAndHold].secondExpressionDevices, 0);
}

// The .WARNING conditions and the early measurement reading belong to the
// text-output side: their passes run at their places, and a failure of the
// conditions is the compile's result.
std::vector<int> g_measureSections;
// The registered passes capture nothing, so the test steers them and reads their calls through
// these globals.
int g_warningCode = 0;
TEST_F(PostExpansion, WarningConditionsAndEarlyMeasurementsRunAsPasses) {
  RegisterGenPass(GenPass::kCompileWarningConditions, [](CThread&, int) { return g_warningCode; });
  RegisterGenPass(GenPass::kReadMeasureDefinitionsEarly, [](CThread&, int section) {
    g_measureSections.push_back(section);
    return 0;
  });
  // The failure of a registered pass has to come back as the return value of the compile, although
  // no device expression is wrong.
  g_warningCode = kErrAlreadyReported;
  int result = 0;
  EXPECT_EQ(CompileDeviceExpressions(context, &result), kErrAlreadyReported);
  g_warningCode = 0;
  result = 0;
  EXPECT_EQ(CompileDeviceExpressions(context, &result), 0);
  // Two macro instances give three calls, for section 0 and then for sections 1 and 2. The
  // comparison fixes the order as well as the number.
  context.generation.macroInstanceCount = 2;
  g_measureSections.clear();
  EXPECT_EQ(CompileFunctionSourceExpressions(context), 0);
  EXPECT_EQ(g_measureSections, (std::vector<int>{0, 1, 2}));
  // The registrations are not tied to the fixture, so both are removed by hand; otherwise later
  // tests would run these passes too.
  RegisterGenPass(GenPass::kCompileWarningConditions, nullptr);
  RegisterGenPass(GenPass::kReadMeasureDefinitionsEarly, nullptr);
}

// Node 1 is the capacitor's own first node, yet V(1) is not accepted: the charge must be written
// in terms of V(C1). In the same way, the flux "5u" fails because I(L1) does not appear in it.
TEST_F(PostExpansion, ChargeAndFluxMustNameTheirOwnVoltageOrCurrent) {
  CCapacitorRecord* c = Capacitor("C1", 1, 2);
  c->instance.MakeRare().chargeText = "1p*V(1)";
  int result = 0;
  EXPECT_EQ(CompileDeviceExpressions(context, &result), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("does not contain V(C1)"));

  std::string value;
  CInductorRecord* l = Inductor("L1", 1, 2);
  EXPECT_EQ(DeriveValueFromChargeOrFlux(context, *l, value, "5u", 'I', kMsgFluxWithoutCurrent),
            kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("does not contain I(L1)"));
}

int g_derivativeCode = 0;
// Builds its answer from the variable and the text it is given, so the caller's result shows how
// both were prepared. For kErrDerivativeMessage the output string carries a message in place of a
// derivative, marked by the leading #E.
int FakeDifferentiate(CThread&, std::string_view text, std::string_view variable, std::string* out) {
  if (g_derivativeCode == kErrDerivativeMessage) *out = "#EThe compiler's own words.";
  // A name of the user's that holds the placeholder's letters stays as it is.
  if (!g_derivativeCode) *out = "MAXXX*2*" + std::string(variable) + "+" + std::string(text);
  return g_derivativeCode;
}

TEST_F(PostExpansion, DerivedValuesAndTheirFailures) {
  RegisterDerivativeServices({&FakeDifferentiate, nullptr});
  CCapacitorRecord* c = Capacitor("C1", 1, 2);
  std::string value;
  g_derivativeCode = 0;
  ASSERT_EQ(DeriveValueFromChargeOrFlux(context, *c, value, "1p * v(c1) ^2", 'V', kMsgChargeWithoutVoltage), 0);
  // Blanks are gone and v(c1) has become V(C1), while the unit in 1p keeps its lower case. MAXXX
  // comes through unchanged.
  EXPECT_EQ(value, "MAXXX*2*V(C1)+1p*V(C1)^2");

  // Emptied here so that the last check can show that neither failing call wrote anything to the
  // value, not even the message text.
  value.clear();
  g_derivativeCode = kErrNoDerivative;
  EXPECT_EQ(DeriveValueFromChargeOrFlux(context, *c, value, "1p*V(C1)", 'V', kMsgChargeWithoutVoltage),
            kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("cannot be derived"));
  g_derivativeCode = kErrDerivativeMessage;
  EXPECT_EQ(DeriveValueFromChargeOrFlux(context, *c, value, "1p*V(C1)", 'V', kMsgChargeWithoutVoltage),
            kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("The compiler's own words."));
  EXPECT_TRUE(value.empty());
}

int g_partialCalls = 0;
// Counts its calls and reports success without building a derivative. That is enough to check how
// many partials are asked for and for which equations.
int FakePartial(CThread&, const CRPNHeader&, CRPNHeader&, const double*, int) {
  ++g_partialCalls;
  return 0;
}

TEST_F(PostExpansion, DerivativeModesOfFunctionSources) {
  context.equationCount = 4;
  context.solution.assign(6, 0.0);
  // A null derivative text leaves the attribute off the part altogether, which is the case in
  // which the global option decides. All sources share V(1)*V(2), so each has two possible
  // partials.
  auto source = [&](const char* name, const char* derivative) {
    auto* s = NewDeviceRecord<CFunctionSourceRecord>(context.families[kFamFunctionSource]);
    s->part = derivative ? Part(name, kTypeNfi, {{kAttrIdDerivativeText, derivative}})
                         : Part(name, kTypeNfi, {});
    s->expression.text = "V(1)*V(2)";
    return s;
  };
  CFunctionSourceRecord* zero = source("F1", "Zero");
  CFunctionSourceRecord* algebraic = source("F2", "algebraic");
  CFunctionSourceRecord* plain = source("F3", nullptr);
  int result = 0;
  // The compile has to come before PrepareFunctionDerivatives, which works on sources whose
  // expressions are already compiled.
  ASSERT_EQ(CompileDeviceExpressions(context, &result), 0) << LastError();
  ASSERT_NE(plain->expression.compiled, nullptr);

  RegisterDerivativeServices({nullptr, &FakePartial});
  g_partialCalls = 0;
  ASSERT_EQ(PrepareFunctionDerivatives(context), 0);
  // The modes seen here are 2 for zero derivatives, 1 for algebraic and 0 for numeric. The part
  // writes "Zero" and "algebraic" in different case, and both are understood.
  EXPECT_EQ(zero->derivativeMode, 2);
  EXPECT_TRUE(zero->partials.empty());
  EXPECT_EQ(algebraic->derivativeMode, 1);
  ASSERT_EQ(algebraic->partials.size(), 2u);
  // The expression reads nodes 1 and 2, and the partials come in that order with those equation
  // numbers.
  EXPECT_EQ(algebraic->partials[0]->equation, 1);
  EXPECT_EQ(algebraic->partials[1]->equation, 2);
  EXPECT_NE(algebraic->partials[0]->compiled.compiled, nullptr);
  EXPECT_EQ(plain->derivativeMode, 1);
  // Two partials each for the algebraic and the plain source make four calls; the source with zero
  // derivatives asks for none.
  EXPECT_EQ(g_partialCalls, 4);

  // The option asks for numeric derivatives unless the part says otherwise;
  // without a differentiation service algebraic ones become numeric.
  context.options.NUMERIC_DERIVATIVE = 1;
  RegisterDerivativeServices({});
  ASSERT_EQ(PrepareFunctionDerivatives(context), 0);
  EXPECT_EQ(plain->derivativeMode, 0);
  // Numeric mode still keeps the two partials, so the record goes on naming the equations the
  // source depends on.
  EXPECT_EQ(plain->partials.size(), 2u);
  EXPECT_EQ(algebraic->derivativeMode, 0);
  EXPECT_EQ(zero->derivativeMode, 2);
}

// ---- expression capacitors and inductors ------------------------------------

TEST_F(PostExpansion, InductorsThatReadCircuitCurrentsBecomeVoltageSources) {
  // Four inductors cover the choices: a constant value and one of TIME stay inductors, while one
  // that reads its own current and one given by its flux are replaced by sources.
  CInductorRecord* constant = Inductor("L1", 1, 2);
  CInductorRecord* timed = Inductor("L2", 1, 2);
  timed->instance.valueText = "1u*(1+TIME)";
  timed->instance.expressionValue = 1;
  CInductorRecord* current = Inductor("L3", 1, 2);
  current->instance.valueText = "1u+1m*I(L3)";
  current->instance.expressionValue = 1;
  CInductorRecord* flux = Inductor("L4", 2, 3);
  flux->fluxText = "1u*TANH(I(L4))";
  ASSERT_EQ(ConvertExpressionInductors(context), 0) << LastError();
  EXPECT_EQ(constant->companion, nullptr);
  EXPECT_EQ(timed->companion, nullptr);

  auto* nfv = dynamic_cast<CFunctionSourceRecord*>(current->companion);
  ASSERT_NE(nfv, nullptr);
  EXPECT_EQ(nfv->typeNumber, kTypeNfv);
  EXPECT_EQ(nfv->name, "NFV");
  EXPECT_EQ(nfv->owner, current);
  // Inductor and source point at each other, and the source takes over the inductor's nodes in the
  // same order, so the sign of its voltage and current is kept.
  EXPECT_EQ(current->linkedFunctionSource, nfv);
  EXPECT_EQ(nfv->plus, 1);
  EXPECT_EQ(nfv->minus, 2);
  // DDT(I(L3)) is the voltage of a node a 1 H inductor drives from the
  // current: the value stays one bracketed factor.
  EXPECT_EQ(nfv->expression.text.view().rfind("(1u+1m*I(L3))*V(", 0), 0u) << nfv->expression.text.view();
  auto* fluxSource = dynamic_cast<CFunctionSourceRecord*>(flux->companion);
  ASSERT_NE(fluxSource, nullptr);
  EXPECT_EQ(fluxSource->expression.text.view().rfind("V(", 0), 0u) << fluxSource->expression.text.view();
  // The flux itself is carried by a separate current source whose text is exactly the flux
  // expression. The whole family is searched, so the test does not depend on where that record was
  // added.
  bool fluxDriven = false;
  for (auto* s : Records<CFunctionSourceRecord>(context, kFamFunctionSource))
    fluxDriven = fluxDriven || (s->typeNumber == kTypeNfi && s->expression.text == "1u*TANH(I(L4))");
  EXPECT_TRUE(fluxDriven);

  // AC-type analyses keep the inductors.
  CInductorRecord* ac = Inductor("L5", 1, 2);
  ac->instance.valueText = "1u+1m*I(L5)";
  ac->instance.expressionValue = 1;
  context.analysisKind = kAnalysisAC;
  ASSERT_EQ(ConvertExpressionInductors(context), 0);
  EXPECT_EQ(ac->companion, nullptr);
}

TEST_F(PostExpansion, CapacitorsOfTimeOrOtherPartsStayCapacitors) {
  CCapacitorRecord* timed = Capacitor("C1", 1, 2, "1p*(1+TIME)");
  // A lower-case t counts as TIME, so this capacitor must be classed as time-only just like C1.
  CCapacitorRecord* shortTime = Capacitor("C2", 1, 2, "1p*(1+t)");
  // Reads the capacitance of another part and no voltage, so it needs no source in its place and
  // is marked as a plain expression.
  CCapacitorRecord* other = Capacitor("C3", 1, 2, "C(C1)");
  CCapacitorRecord* voltage = Capacitor("C4", 1, 0, "1p*(1+V(C4))");
  ASSERT_EQ(ConvertExpressionCapacitors(context), 0) << LastError();
  EXPECT_TRUE(timed->timeOnly);
  EXPECT_TRUE(shortTime->timeOnly);
  EXPECT_EQ(timed->companion, nullptr);
  EXPECT_TRUE(other->plainExpression);
  EXPECT_EQ(other->companion, nullptr);
  auto* nfi = dynamic_cast<CFunctionSourceRecord*>(voltage->companion);
  ASSERT_NE(nfi, nullptr);
  EXPECT_EQ(nfi->typeNumber, kTypeNfi);
  EXPECT_EQ(nfi->owner, voltage);
  // The value is put in brackets before it is multiplied. Without them, a value such as 1p+V(C4)
  // would have only its last term multiplied by the voltage that stands for the derivative.
  EXPECT_EQ(nfi->expression.text.view().rfind("(1p*(1+V(C4)))*V(", 0), 0u) << nfi->expression.text.view();

  // AC-type analyses keep the capacitor, which evaluates its value at each
  // frequency.
  CCapacitorRecord* ac = Capacitor("C5", 1, 0, "1p*(1+V(C5))");
  context.analysisKind = kAnalysisAC;
  ASSERT_EQ(ConvertExpressionCapacitors(context), 0) << LastError();
  EXPECT_EQ(ac->companion, nullptr);
}

// ---- magnetic cores ------------------------------------------------------

TEST_F(PostExpansion, ThreeInductorsMakeThreePairsWithLeakResistors) {
  // Three inductors give 3 x 2 / 2 = 3 pairs: L1-L2, L1-L3 and L2-L3. The list mixes a comma with
  // blanks, and both must separate names.
  Inductor("L1", 1, 0);
  Inductor("L2", 2, 0);
  Inductor("L3", 3, 4);
  CCoreRecord* k = Core("K1", "L1, L2 L3");
  ASSERT_EQ(ResolveCouplings(context), 0) << LastError();
  const auto mutuals = Records<CMutualInductorRecord>(context, kFamMutualInductor);
  ASSERT_EQ(mutuals.size(), 3u);
  EXPECT_EQ(PartNameOfForTest(mutuals[0]->primary), "L1");
  EXPECT_EQ(PartNameOfForTest(mutuals[0]->secondary), "L2");
  EXPECT_EQ(PartNameOfForTest(mutuals[2]->primary), "L2");
  EXPECT_EQ(PartNameOfForTest(mutuals[2]->secondary), "L3");
  for (auto* m : mutuals) {
    EXPECT_EQ(m->core, k);
    // The pairs share the core's one coupling expression by address and hold no copies, so a value
    // worked out for the core serves all of them. The core must therefore outlive its pairs.
    EXPECT_EQ(m->couplingExpression, &k->couplingExpression);
  }
  std::string names;
  int leaks = 0;
  for (auto* r : Records<CResistorRecord>(context, kFamResistor)) {
    if (r->owner != k) continue;
    ++leaks;
    names += r->name.str() + " ";
    EXPECT_DOUBLE_EQ(r->value, 1e12);  // 1/GMIN
  }
  EXPECT_EQ(leaks, 9);
  EXPECT_EQ(names, "RPM RP RM RPM RP RM RPM RP RM ");
  // The pair L2-L3: RPM between the first nodes, RP and RM across each.
  const auto resistors = Records<CResistorRecord>(context, kFamResistor);
  // Each pair adds RPM, RP and RM in that order, so the third pair starts at index 2 x 3 = 6. The
  // indexes hold because no other resistor exists in this test.
  EXPECT_EQ(resistors[6]->node1, 2);
  EXPECT_EQ(resistors[6]->node2, 3);
  EXPECT_EQ(resistors[8]->node1, 3);
  EXPECT_EQ(resistors[8]->node2, 4);
}

TEST_F(PostExpansion, CoreListErrors) {
  struct Case {
    const char* list;
    bool model;
    const char* says;
  };
  ModelRecord model;
  model.modelType = 0;
  model.scopedName = "FERRITE";
  std::string many;
  // Although 51 entries exceed the limit of 50, the message must be the one about the repeated
  // name. The limit itself is tested with 51 different names in FiftyOneInductorsAreTooMany.
  for (int i = 0; i < 51; ++i) many += "L1 ";
  const Case cases[] = {
      {many.c_str(), false, "listed twice"},
      {"L1 L1", false, "listed twice"},
      {"L1 R1", false, "R1 in INDUCTORS is not an inductor"},
      {"L1", false, "one inductor needs a MODEL"},
      {"", false, "lists no inductor"},
  };
  Inductor("L1", 1, 0);
  Resistor("R1", 1, 0);
  for (const Case& c : cases) {
    // Removes the core of the case before, so that just one list is resolved at a time. L1 and R1
    // stay, as the lists refer to them.
    context.families[kFamCore].DeleteAllDevices();
    Core("K1", c.list, c.model ? &model : nullptr);
    EXPECT_EQ(ResolveCouplings(context), kErrAlreadyReported) << c.list;
    EXPECT_TRUE(ErrorSays(c.says)) << c.list << ": " << LastError();
  }
}

TEST_F(PostExpansion, FiftyOneInductorsAreTooMany) {
  std::string list;
  for (int i = 1; i <= 51; ++i) {
    const std::string name = "L" + std::to_string(i);
    Inductor(name.c_str(), 1, 0);
    list += name + " ";
  }
  Core("K1", list.c_str());
  EXPECT_EQ(ResolveCouplings(context), kErrAlreadyReported);
  // The message names L51, the first inductor past the limit, so the user can see where the list
  // has to be cut.
  EXPECT_TRUE(ErrorSays("at most 50 inductors (L51")) << LastError();
}

TEST_F(PostExpansion, CoresThatShareInductors) {
  ModelRecord ferrite, iron;
  ferrite.scopedName = "FERRITE";
  iron.scopedName = "IRON";
  Inductor("L1", 1, 0);
  Inductor("L2", 2, 0);
  Inductor("L3", 3, 0);
  // The two lists meet at L2. One inductor cannot wind on two cores of different material, so the
  // clash of models is an error that names both cores.
  Core("K1", "L1 L2", &ferrite);
  Core("K2", "L2 L3", &iron);
  EXPECT_EQ(ResolveCouplings(context), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("K1 and K2 share an inductor")) << LastError();
}

TEST_F(PostExpansion, CoresOfOneModelShareTheirWindings) {
  // One model: L3 winds on the first core; the pair L1-L2 twice is refused.
  ModelRecord ferrite;
  ferrite.scopedName = "FERRITE";
  CInductorRecord* l1 = Inductor("L1", 1, 0);
  CInductorRecord* l3 = Inductor("L3", 3, 0);
  Inductor("L2", 2, 0);
  // K2 has the same model and shares L2 with K1, so the two act as one core and L3 is attached to
  // k1 as well.
  CCoreRecord* k1 = Core("K1", "L1 L2", &ferrite);
  Core("K2", "L2 L3", &ferrite);
  ASSERT_EQ(ResolveCouplings(context), 0) << LastError();
  EXPECT_EQ(l1->core, k1);
  EXPECT_EQ(l3->core, k1);
  // The order of names does not make a new pair: L2 L1 is the pair K1 already couples. The message
  // uses the order written in K3.
  Core("K3", "L2 L1", &ferrite);
  EXPECT_EQ(ResolveCouplings(context), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("L2 and L1 are coupled by an earlier")) << LastError();
}

TEST_F(PostExpansion, WindingsAndCoupledExpressions) {
  ModelRecord ferrite;
  // With a core model, an inductor's value is read as its number of turns. Ten turns are accepted
  // and copied to turns, while 0.5 is below the least allowed value of 1.
  CInductorRecord* l1 = Inductor("L1", 1, 0, 10);
  CInductorRecord* l2 = Inductor("L2", 2, 0, 0.5);
  Core("K1", "L1 L2", &ferrite);
  ASSERT_EQ(ResolveCouplings(context), 0);
  EXPECT_EQ(CheckCoreInductors(context), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("at least 1")) << LastError();
  EXPECT_DOUBLE_EQ(l1->turns, 10);

  l2->value = 20;
  EXPECT_EQ(CheckCoreInductors(context), 0);
  EXPECT_EQ(CheckCoupledInductors(context), 0);
  CRPNHeader compiled;
  // Any compiled expression marks the inductor as variable, which a coupled inductor may not be.
  // The header lives on this test's stack, so the pointer is taken out again right after the call.
  l2->expression.compiled = &compiled;
  EXPECT_EQ(CheckCoupledInductors(context), kErrAlreadyReported);
  l2->expression.compiled = nullptr;
  EXPECT_TRUE(ErrorSays("Core:")) << LastError();
  EXPECT_TRUE(ErrorSays("K1")) << LastError();
}

// ---- bindings and warnings ---------------------------------------------------

TEST_F(PostExpansion, SwitchesFindWhatControlsThem) {
  auto* s = NewDeviceRecord<CSwitchRecord>(context.families[kFamSwitch]);
  s->part = Part("S1", 12, {});
  s->controlKind = 3;
  s->controlPlus = 3;
  s->controlMinus = 4;
  EXPECT_EQ(BindCurrentSwitches(context), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("needs an inductor between"));
  // The inductor runs from node 4 to node 3 while the switch names 3 and 4, so the search must
  // accept either direction.
  CInductorRecord* sense = Inductor("L1", 4, 3);
  EXPECT_EQ(BindCurrentSwitches(context), 0);
  EXPECT_EQ(s->controlInductor, sense);

  auto* w = NewDeviceRecord<CSWSwitchRecord>(context.families[kFamWDevice]);
  w->part = Part("W1", 116, {});
  EXPECT_EQ(BindWDevices(context), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("needs REF"));
  // REF passes through three states: absent, naming an existing part of the wrong kind, and naming
  // a usable source. The first two have messages of their own, so a user can tell a missing name
  // from a wrong one.
  Resistor("R1", 1, 0);
  SetAttribute(w->part, kAttrIdRefText, "R1");
  EXPECT_EQ(BindWDevices(context), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("names R1, which is no pulse"));
  CSpiceSourceRecord* v1 = VoltageSource("V1", 1, 0);
  SetAttribute(w->part, kAttrIdRefText, "V1");
  EXPECT_EQ(BindWDevices(context), 0);
  EXPECT_EQ(w->controlSource, v1);
}

TEST_F(PostExpansion, PartNamedLikeANodeAndMissingAcSource) {
  Resistor("R1", 1, 0);
  EnableParts();
  EXPECT_EQ(WarnPartNodeNames(context), 0);
  // The count taken here, compared after the second call, shows that the clash adds exactly one
  // entry. R1 matches no node name and does not warn.
  const std::size_t before = host.errorWindow.size();
  context.nodeNames.entries.push_back({"OUT", 3, 1, 0, kNodeClassAnalog});
  Resistor("OUT", 3, 0);
  EnableParts();
  EXPECT_EQ(WarnPartNodeNames(context), 0);
  EXPECT_EQ(host.errorWindow.size(), before + 1);
  EXPECT_TRUE(ErrorSays("also the name of a node"));

  context.analysisKind = kAnalysisAC;
  GenerationNotes().clear();
  WarnNoACSource(context);
  EXPECT_TRUE(ErrorSays("no AC source"));
  EXPECT_NE(GenerationNotes().find("no AC source: every result will be zero.\r\n"), std::string::npos);
  // The cast is valid because VoltageSource makes this very record type. An AC magnitude of 1 is
  // enough for the circuit to count as driven.
  auto* v = static_cast<CIndependentSourceRecord*>(VoltageSource("V1", 1, 0));
  v->description.acMagnitude = 1;
  // The note written by the first call would otherwise still be there and hide whether the second
  // call stayed silent.
  GenerationNotes().clear();
  WarnNoACSource(context);
  EXPECT_TRUE(GenerationNotes().empty());
}

// ---- topology --------------------------------------------------------------

TEST_F(PostExpansion, LoopsOfVoltageSources) {
  VoltageSource("V1", 1, 0);
  Inductor("L1", 1, 2);
  VoltageSource("V2", 2, 0);  // in series with L1: no loop
  EXPECT_EQ(CheckVoltageLoops(context, 4), 0);
  VoltageSource("V3", 3, 1);
  // V1 joins 1 and 0, V4 joins 0 and 3, and V3 joins 3 and 1, which closes the ring 1-0-3-1.
  // Before these two were added, the only way from node 1 to node 2 was the inductor, which does
  // not hold a fixed voltage.
  VoltageSource("V4", 0, 3);  // V1, V3, V4: a loop
  EXPECT_EQ(CheckVoltageLoops(context, 4), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("closes a loop"));

  // The ring built above must go first, or it would be found again and the parallel pair would
  // prove nothing.
  context.families[kFamSpiceSource].DeleteAllDevices();
  VoltageSource("V5", 1, 0);
  VoltageSource("V6", 0, 1);  // in parallel
  EXPECT_EQ(CheckVoltageLoops(context, 4), kErrAlreadyReported);
  // An armed transfer-function analysis takes note of the loop instead.
  preferences.transferArmed = true;
  const std::size_t before = host.errorWindow.size();
  // The result is still an error, so the caller stops as before; what the armed analysis changes
  // is that no message is added to the window.
  EXPECT_EQ(CheckVoltageLoops(context, 4), kErrAlreadyReported);
  EXPECT_EQ(preferences.loopsNoted, 1);
  EXPECT_EQ(host.errorWindow.size(), before);
}

// Which records hold a voltage across a pair: a source in parallel with V1
// closes a loop exactly when its kind drives a voltage (or, for F and H,
// senses through a zero-volt branch) there.
TEST_F(PostExpansion, LoopsThroughEachKindOfVoltageSource) {
  enum Pair { kOutput, kControl };
  struct Case {
    const char* what;
    int family;
    int kind;
    Pair across;
    bool loop;
  };
  const Case cases[] = {
      {"G output", kFamDependentSource, 26, kOutput, false}, {"F output", kFamDependentSource, 27, kOutput, false},
      {"F control", kFamDependentSource, 27, kControl, true}, {"E output", kFamDependentSource, 28, kOutput, true},
      {"E control", kFamDependentSource, 28, kControl, false}, {"H output", kFamDependentSource, 29, kOutput, true},
      {"H control", kFamDependentSource, 29, kControl, true},  {"poly voltage", kFamSpicePoly, 52, kOutput, true},
      {"poly current", kFamSpicePoly, 50, kOutput, false},     {"Laplace voltage", kFamLaplaceSource, 33, kOutput, true},
      {"Laplace current", kFamLaplaceSource, 31, kOutput, false},
      {"frequency table voltage", kFamTable3Source, 45, kOutput, true},
      {"frequency table current", kFamTable3Source, 43, kOutput, false},
      {"table voltage", kFamTableSource, 41, kOutput, true},    {"table current", kFamTableSource, 39, kOutput, false},
      {"NFV", kFamFunctionSource, 37, kOutput, true},           {"NFI", kFamFunctionSource, 35, kOutput, false},
      {"sine", kFamSineSource, 0, kOutput, true},               {"pulse", kFamPulseSource, 0, kOutput, true},
      {"user file", kFamUserSource, 0, kOutput, true},          {"WAV file", kFamWavSource, 0, kOutput, true},
      {"SPICE current source", kFamSpiceSource, 11, kOutput, false},
  };
  for (const Case& c : cases) {
    // Sources left from an earlier case could close a loop of their own, so all families used in
    // the table are emptied. V1 and the source under test are then the only sources.
    for (int family : {kFamDependentSource, kFamSpicePoly, kFamLaplaceSource, kFamTable3Source, kFamTableSource,
                       kFamFunctionSource, kFamSineSource, kFamPulseSource, kFamUserSource, kFamWavSource,
                       kFamSpiceSource})
      context.families[family].DeleteAllDevices();
    VoltageSource("V1", 1, 0);
    // The pair named goes across V1 (nodes 1 and 0), the other to nodes 2 and 3.
    const int plus = c.across == kOutput ? 1 : 2, minus = c.across == kOutput ? 0 : 3;
    // Exactly one pair lies across V1. For "F control" the control pair goes to nodes 1 and 0 and
    // the output to 2 and 3, so a loop can come only from the control side.
    const int controlPlus = c.across == kControl ? 1 : 2, controlMinus = c.across == kControl ? 0 : 3;
    CDeviceHeader& h = context.families[c.family];
    // The families name their node fields and their kind field differently (recordKind, typeNumber
    // or sourceKind), so each needs its own branch. A new row with another family needs a branch
    // here and an entry in the deletion list above.
    switch (c.family) {
      case kFamDependentSource: {
        auto* r = NewDeviceRecord<CDependentSourceRecord>(h);
        r->recordKind = c.kind;
        r->outputPlus = plus, r->outputMinus = minus, r->controlPlus = controlPlus, r->controlMinus = controlMinus;
        break;
      }
      case kFamSpicePoly: {
        auto* r = NewDeviceRecord<CSpicePolyRecord>(h);
        r->recordKind = c.kind;
        r->outPlus = plus, r->outMinus = minus;
        break;
      }
      case kFamLaplaceSource: {
        auto* r = NewDeviceRecord<CLaplaceSourceRecord>(h);
        r->recordKind = c.kind;
        // The input pair always sits on nodes 2 and 3, away from V1, so the outcome depends on the
        // output alone.
        r->outputPlus = plus, r->outputMinus = minus, r->node1 = 2, r->node2 = 3;
        break;
      }
      case kFamTable3Source: {
        auto* r = NewDeviceRecord<CTable3SourceRecord>(h);
        r->recordKind = c.kind;
        r->outputPlus = plus, r->outputMinus = minus, r->node1 = 2, r->node2 = 3;
        break;
      }
      case kFamTableSource: {
        auto* r = NewDeviceRecord<CTableSourceRecord>(h);
        r->recordKind = c.kind;
        r->outputPlus = plus, r->outputMinus = minus, r->node1 = 2, r->node2 = 3;
        break;
      }
      case kFamFunctionSource: {
        auto* r = NewDeviceRecord<CFunctionSourceRecord>(h);
        r->typeNumber = c.kind;
        r->plus = plus, r->minus = minus;
        break;
      }
      case kFamSineSource: {
        auto* r = NewDeviceRecord<CSineSourceRecord>(h);
        r->node1 = plus, r->node2 = minus;
        break;
      }
      case kFamPulseSource: {
        auto* r = NewDeviceRecord<CPulseSourceRecord>(h);
        r->node1 = plus, r->node2 = minus;
        break;
      }
      case kFamSpiceSource: {
        auto* r = NewDeviceRecord<CIndependentSourceRecord>(h);
        r->sourceKind = c.kind;
        r->node1 = plus, r->node2 = minus;
        break;
      }
      // Takes the user file and WAV file rows, which share one record type. The kind in those rows
      // is not used, as for the sine and pulse sources.
      default: {
        auto* r = NewDeviceRecord<CUserSourceRecord>(h);
        r->node1 = plus, r->node2 = minus;
        break;
      }
    }
    EXPECT_EQ(CheckVoltageLoops(context, 4), c.loop ? kErrAlreadyReported : 0) << c.what;
  }
}

TEST_F(PostExpansion, NodesWithOneConnection) {
  // Node 1 joins B1 and R1, and node 2 joins R1 and R2, so both have two connections. Node 4 has
  // one, but a battery fixes its voltage.
  Part("B1", kTypeBatteryPart, {}, {1, 0});
  Part("R1", kTypeResistor, {}, {1, 2});
  Part("R2", kTypeResistor, {}, {2, 0});
  Part("B2", kTypeBatteryPart, {}, {4, 0});  // a battery alone still sets its node
  EnableParts();
  EXPECT_EQ(CheckNodeConnections(context, 1), 0);
  Part("R3", kTypeResistor, {}, {3, 0});
  EnableParts();
  EXPECT_EQ(CheckNodeConnections(context, 1), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("node 3 has only one connection")) << LastError();
  // A second argument of 0 switches off the check for single connections, so node 3 passes
  // although nothing about it has changed.
  EXPECT_EQ(CheckNodeConnections(context, 0), 0);

  // With the check off, a node reached only by "O" pins is still an error.
  context.nodeCount = 5;
  Part("O1", kTypeDigitalOutputInterface, {}, {5});
  EnableParts();
  EXPECT_EQ(CheckNodeConnections(context, 0), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("node 5 is connected only to digital output")) << LastError();
}

// The DC-conducting pairs of resistors, as the resistor family declares them.
void ResistorLinks(CDeviceHeader& header, int pass) {
  // Walks the family and offers one pair per resistor. The pass number is handed on untouched, so
  // whichever pass is running sees the same pairs in the same order.
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<CResistorRecord*>(d);
    AddNodeLink(*header.owner, pass, r->node1, r->node2);
  }
}

class PathToGround : public PostExpansion {
 protected:
  void SetUp() override {
    PostExpansion::SetUp();
    // The operations table is shared beyond this fixture, so the resistor family's entry is kept
    // here and put back in TearDown before the base fixture is taken down.
    saved = GetFamilyOperations(kFamResistor);
    RegisterFamilyOperations(kFamResistor, {nullptr, &ResistorLinks, nullptr, nullptr});
    context.options.R_NODE_GND = 1e9;
  }
  void TearDown() override {
    RegisterFamilyOperations(kFamResistor, saved);
    PostExpansion::TearDown();
  }
  FamilyOperations saved;
};

TEST_F(PathToGround, CapacitorOnlyNodeIsReportedOrRepaired) {
  // N1 reaches ground through R1. N2 and N3 are joined by R2, but their one way to N1 is the
  // capacitor, which passes no direct current, so both are reported.
  NameNodes(3);
  Resistor("R1", 1, 0);
  Capacitor("C1", 1, 2);
  Resistor("R2", 2, 3);
  EXPECT_EQ(CheckPathToGround(context, 3), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("These nodes have no DC path to ground: N2, N3")) << LastError();

  preferences.addPath = true;
  const std::size_t before = host.errorWindow.size();
  ASSERT_EQ(CheckPathToGround(context, 3), 0);
  EXPECT_EQ(host.errorWindow.size(), before + 1);
  EXPECT_TRUE(ErrorSays("a resistor to ground was added to each: N2, N3")) << LastError();
  int added = 0;
  for (auto* r : Records<CResistorRecord>(context, kFamResistor))
    if (r->name == "int") {
      ++added;
      // The added resistor takes its value from R_NODE_GND, set to 1e9 in SetUp, and runs to node
      // 0. It gets the name "int", by which the loop tells it from R1 and R2.
      EXPECT_DOUBLE_EQ(r->value, 1e9);
      EXPECT_EQ(r->node2, 0);
    }
  // One resistor is added for each listed node, even though R2 already joins N2 and N3.
  EXPECT_EQ(added, 2);
  // Repaired now; and a second finding in the document shows no second warning.
  EXPECT_EQ(CheckPathToGround(context, 3), 0);
  // C2 brings in node 4, which again has no path for direct current. It is repaired like the
  // others, but the window count must stay at the one warning already given.
  Capacitor("C2", 3, 4);
  NameNodes(4);
  ASSERT_EQ(CheckPathToGround(context, 4), 0);
  EXPECT_EQ(host.errorWindow.size(), before + 1);
  // Only the walk reads the links: their room goes back before the matrix
  // is set up (a million nodes' links were 24 MB at the run's peak).
  EXPECT_EQ(context.generation.nodeLinks.capacity(), 0u);
  EXPECT_EQ(context.generation.nodeLinkStarts.capacity(), 0u);
}

TEST_F(PathToGround, OnlyNineNodesAreListed) {
  // N1 is grounded and the twelve nodes N2 to N13 are not. The message lists the first nine of
  // them, so it ends with N10.
  NameNodes(13);
  Resistor("R1", 1, 0);
  EXPECT_EQ(CheckPathToGround(context, 13), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("N2, N3, N4, N5, N6, N7, N8, N9, N10")) << LastError();
  EXPECT_FALSE(ErrorSays("N11")) << LastError();
  // Leaves a single node without a path, which has to give the singular form of the message. The
  // earlier resistor is deleted so that R2 alone grounds N1.
  NameNodes(2);
  context.families[kFamResistor].DeleteAllDevices();
  Resistor("R2", 1, 0);
  EXPECT_EQ(CheckPathToGround(context, 2), kErrAlreadyReported);
  EXPECT_TRUE(ErrorSays("The node N2 has no DC path to ground.")) << LastError();
}

}  // namespace
}  // namespace orvx
