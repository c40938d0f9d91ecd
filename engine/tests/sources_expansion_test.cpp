// Expansion of function, table, frequency-table, Laplace and controlled
// sources, the couplings, and the capacitor's charge: the auxiliary
// circuits and records each part becomes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/errors/result_codes.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/standard_value_snap.h"
#include "engine/gen/couplings.h"
#include "engine/gen/expansion.h"
#include "engine/gen/passives.h"
#include "engine/gen/sources.h"
#include "engine/tests/part_fixture.h"
#include "engine/tests/text_contains.h"
#include "expr/compiler/cexpr.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx {
namespace {

using testing_support::Contains;
using testing_support::MessageStem;

using SourceExpansion = testing_support::PartFixture;
using testing_support::Records;

// A time operator is cut out of the expression and replaced by the voltage of a new node, which a
// small auxiliary circuit drives. Here ddt gets node 5, named E1_Out, and SDT gets node 6, named
// E1_Out_1. The operator is found in either case and with a blank before its bracket.
TEST_F(SourceExpansion, TimeOperatorsBecomeAuxiliaryCircuits) {
  ASSERT_EQ(
      GenerateFunctionSource(context, *Part("E1", kTypeNfv, {{kAttrIdValue, "2*ddt(V(1)) + SDT (V(2))"}})), 0)
      << LastError();
  auto sources = Records<CFunctionSourceRecord>(context, kFamFunctionSource);
  ASSERT_EQ(sources.size(), 3u);
  // The part's own source comes first in the list, and the sources of the operators follow in the
  // order they appear in the text. The indexes below depend on this order.
  CFunctionSourceRecord* e1 = sources[0];
  EXPECT_EQ(e1->expression.text, "2*V(E1_Out) + V(E1_Out_1)");
  // The mark tells the output's kind: '%' for a voltage source here, '#' for the current source G2
  // below.
  EXPECT_EQ((std::vector<int>{e1->plus, e1->minus, e1->typeNumber, e1->kindMark}),
            (std::vector<int>{1, 2, kTypeNfv, '%'}));
  // Each operator: an NFI of its argument from ground into the new node.
  EXPECT_EQ(sources[1]->expression.text, "V(1)");
  EXPECT_EQ(
      (std::vector<int>{sources[1]->plus, sources[1]->minus, sources[1]->derivative, sources[1]->typeNumber}),
      (std::vector<int>{0, 5, 1, kTypeNfi}));
  EXPECT_EQ(sources[2]->expression.text, "V(2)");
  EXPECT_EQ(sources[2]->minus, 6);
  // DDT: 1 H on its node; SDT: 1 F and 1/GMIN on its node.
  auto inductors = Records<CInductorRecord>(context, kFamInductor);
  ASSERT_EQ(inductors.size(), 1u);
  // The argument flows as a current through 1 H, and the voltage of an inductor is its inductance
  // times the rate of change of the current. With a value of 1 the node voltage is the derivative
  // itself.
  EXPECT_EQ((std::vector<double>{inductors[0]->inductance, double(inductors[0]->node1),
                                 double(inductors[0]->node2), double(inductors[0]->derivative)}),
            (std::vector<double>{1, 0, 5, 1}));
  auto capacitors = Records<CCapacitorRecord>(context, kFamCapacitor);
  auto resistors = Records<CResistorRecord>(context, kFamResistor);
  ASSERT_EQ(capacitors.size(), 1u);
  ASSERT_EQ(resistors.size(), 1u);
  // A current into 1 F gives a voltage that is the integral of the current, with no scale factor
  // to correct.
  EXPECT_EQ(capacitors[0]->capacitance, 1);
  EXPECT_EQ(capacitors[0]->node2, 6);
  // A node with just a current source and a capacitor would have no DC path to ground. The
  // resistor gives it one and is large enough, at 1e12 ohms, to hardly disturb the integral.
  EXPECT_EQ(resistors[0]->resistance, 1e12);
  EXPECT_EQ(resistors[0]->name, "R");
  EXPECT_EQ(e1->part, parts[0]);

  // Nested operators are expanded inside the argument's own source; a
  // name ending in DDT is no operator; a missing ")" is reported.
  ASSERT_EQ(
      GenerateFunctionSource(context, *Part("G2", kTypeNfi, {{kAttrIdValue, "XDDT(1)+DDT(SDT(V(1)))"}})), 0)
      << LastError();
  // The three sources of E1 keep indexes 0 to 2, so those of G2 start at 3.
  sources = Records<CFunctionSourceRecord>(context, kFamFunctionSource);
  EXPECT_EQ(sources[3]->expression.text, "XDDT(1)+V(G2_Out)");
  EXPECT_EQ(sources[3]->kindMark, '#');
  // This is the source for the argument of the outer DDT. The SDT inside it has already been
  // replaced by its own node, G2_Out_1, while the outer operator took G2_Out.
  EXPECT_EQ(sources[4]->expression.text, "V(G2_Out_1)");
  // One inductor from E1 and one from the outer DDT; XDDT adds none.
  EXPECT_EQ(Records<CInductorRecord>(context, kFamInductor).size(), 2u);
  // The one closing bracket belongs to V(1), which leaves the operator open.
  EXPECT_EQ(GenerateFunctionSource(context, *Part("G3", kTypeNfi, {{kAttrIdValue, "DDT(V(1)"}})),
            kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Missing )")) << LastError();
  // Operators nested without end are refused, not followed.
  std::string nested;
  // The brackets are balanced, so it is the depth of 100 that must be refused and not a missing
  // bracket.
  for (int i = 0; i < 100; ++i) nested += "DDT(";
  nested += "1" + std::string(100, ')');
  EXPECT_EQ(GenerateFunctionSource(context, *Part("G5", kTypeNfi, {{kAttrIdValue, nested.c_str()}})),
            kErrAlreadyReported);
  // An empty expression is "0".
  ASSERT_EQ(GenerateFunctionSource(context, *Part("G4", kTypeNfi, {{kAttrIdValue, ""}})), 0);
  EXPECT_EQ(Records<CFunctionSourceRecord>(context, kFamFunctionSource).back()->expression.text, "0");
}

// A table with constant entries is taken out of the expression and becomes a record of its own.
// What surrounds it depends on two things: whether its input is a plain node voltage, and whether
// it is the whole expression or a part of it.
TEST_F(SourceExpansion, TablesInExpressions) {
  // A lone table of a node voltage: one Table Source on the part's pins.
  ASSERT_EQ(
      GenerateFunctionSource(context, *Part("E1", kTypeNfv, {{kAttrIdValue, "{TABLE(V(1,2), 0,0, 1,2)}"}})),
      0)
      << LastError();
  // The input V(1,2) names two existing nodes that the table can read directly, so no function
  // source is needed.
  EXPECT_EQ(context.families[kFamFunctionSource].count, 0);
  auto tables = Records<CTableSourceRecord>(context, kFamTableSource);
  ASSERT_EQ(tables.size(), 1u);
  // The table count is the number of single values, 0, 0, 1 and 2, and not the number of pairs.
  // Nodes 1 and 2 appear twice because they are both the input in the text and the part's output
  // pins.
  EXPECT_EQ((std::vector<int>{tables[0]->node1, tables[0]->node2, tables[0]->outputPlus,
                              tables[0]->outputMinus, tables[0]->recordKind, tables[0]->tableCount}),
            (std::vector<int>{1, 2, 1, 2, kTypeTableVoltage, 4}));
  EXPECT_EQ(tables[0]->part, parts[0]);

  // An input that is an expression gets its own voltage source on "_FPI".
  ASSERT_EQ(
      GenerateFunctionSource(context, *Part("G2", kTypeNfi, {{kAttrIdValue, "TABLE(V(1)*2, (0,0) (1,1))"}})),
      0)
      << LastError();
  auto sources = Records<CFunctionSourceRecord>(context, kFamFunctionSource);
  tables = Records<CTableSourceRecord>(context, kFamTableSource);
  ASSERT_EQ(sources.size(), 1u);
  ASSERT_EQ(tables.size(), 2u);
  // The name of an added record is the part's name with a letter put after the first one: G2 gives
  // GF2 for this function source, and G3 gives GT3 for its table below.
  EXPECT_EQ(sources[0]->name, "GF2");
  EXPECT_EQ(sources[0]->expression.text, "V(1)*2");
  EXPECT_EQ(NodeName(sources[0]->plus), "G2_FPI");
  // The table reads the node that the added voltage source drives, while its output stays on the
  // part's own pin 1.
  EXPECT_EQ((std::vector<int>{tables[1]->node1, tables[1]->recordKind, tables[1]->outputPlus}),
            (std::vector<int>{sources[0]->plus, kTypeTableCurrent, 1}));

  // Inside a larger expression the table drives "_TPI"; a current table
  // through 1 ohm. A table with a non-constant entry stays in the text.
  ASSERT_EQ(GenerateFunctionSource(
                context, *Part("G3", kTypeNfi, {{kAttrIdValue, "1+TABLE(V(2),0,0,1,3)*TABLE(V(1),0,V(2))"}})),
            0)
      << LastError();
  sources = Records<CFunctionSourceRecord>(context, kFamFunctionSource);
  tables = Records<CTableSourceRecord>(context, kFamTableSource);
  // G3 adds one function source, its own. The input V(2) is a plain node voltage, so its table
  // needs no source in front of it.
  ASSERT_EQ(sources.size(), 2u);
  ASSERT_EQ(tables.size(), 3u);
  // The second table has V(2) among its entries, so it has no fixed points to store and is left
  // for evaluation.
  EXPECT_EQ(sources[1]->expression.text, "1+V(G3_TPI)*TABLE(V(1),0,V(2))");
  EXPECT_EQ(tables[2]->name, "GT3");
  // The owner is the function source whose expression reads the table's output.
  EXPECT_EQ(tables[2]->owner, sources[1]);
  // The table delivers a current, but the expression reads a voltage. Across 1 ohm to ground the
  // two have the same number, so V(G3_TPI) is the table's value.
  auto* rp = Records<CResistorRecord>(context, kFamResistor).back();
  EXPECT_EQ(rp->name, "RP");
  EXPECT_EQ(rp->resistance, 1);
  EXPECT_EQ((std::vector<int>{rp->node1, rp->node2}), (std::vector<int>{tables[2]->outputPlus, 0}));

  // A lone table whose input node does not exist is left to the evaluator.
  ASSERT_EQ(
      GenerateFunctionSource(context, *Part("E4", kTypeNfv, {{kAttrIdValue, "TABLE(V(NOSUCH),0,0,1,1)"}})),
      0);
  EXPECT_EQ(Records<CFunctionSourceRecord>(context, kFamFunctionSource).back()->expression.text,
            "TABLE(V(NOSUCH),0,0,1,1)");
  // Still the three tables of the cases above: E4 added none.
  EXPECT_EQ(context.families[kFamTableSource].count, 3);
}

TEST_F(SourceExpansion, TableSourcesAndSteps) {
  ComponentItem* e1 = Part("E1", kTypeTableVoltage, {{kAttrIdTable, "(0,0) (1,1) (1,2) (2,2)"}});
  const std::size_t before = host.errorWindow.size();
  ASSERT_EQ(GenerateTableSource(context, *e1), 0) << LastError();
  // Two points share the input 1 with the outputs 1 and 2, which is a step. It is reported, but
  // the result is 0 and the table is still made, so exactly one message is added.
  EXPECT_EQ(host.errorWindow.size(), before + 1);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgTableStep))) << LastError();
  auto* table = Records<CTableSourceRecord>(context, kFamTableSource).back();
  // The part's pins 3 and 4 are the table's input, and its pins 1 and 2 are the output.
  EXPECT_EQ((std::vector<int>{table->node1, table->node2, table->outputPlus, table->outputMinus}),
            (std::vector<int>{3, 4, 1, 2}));

  // A table that cannot be read becomes a function source evaluating it.
  ASSERT_EQ(GenerateTableSource(
                context, *Part("G2", kTypeTableCurrent, {{kAttrIdTable, "(0,0) (1,V(2))"}}, {1, 0, 2, 0})),
            0)
      << LastError();
  // The count is still the one table of E1, as the entry V(2) cannot be stored as a number.
  EXPECT_EQ(context.families[kFamTableSource].count, 1);
  auto* source = Records<CFunctionSourceRecord>(context, kFamFunctionSource).back();
  // The pins {1, 0, 2, 0} put the input between node 2 and ground. The rebuilt expression
  // therefore gets V(2) as its first argument, followed by the attribute's text unchanged.
  EXPECT_EQ(source->expression.text, "{TABLE(V(2),(0,0) (1,V(2)))}");
  // The output kind is kept: a table with a current output becomes a current source.
  EXPECT_EQ(source->typeNumber, kTypeNfi);
  EXPECT_EQ(source->part, parts[1]);
}

// Mode 2 inherits, 1 switches smoothing on and 0 switches it off. A fraction is used in mode 1
// alone and is brought into range with a warning: 60% is 0.6 and becomes 0.5, and 0.001 becomes
// 0.01. With "No" the given 0.3 is ignored, and the default 0.1 stays.
TEST_F(SourceExpansion, SmoothingSettings) {
  struct Case {
    const char* smoothing;
    const char* fraction;
    int mode;
    double value;
    bool warned;
  };
  const Case cases[] = {
      {"inherit from preferences", "", 2, 0.1, false},
      {"Yes", "60%", 1, 0.5, true},
      {"True", "0.2", 1, 0.2, false},
      {"1", "0.001", 1, 0.01, true},
      {"No", "0.3", 0, 0.1, false},
  };
  for (const Case& c : cases) {
    ComponentItem* part =
        Part("E1", kTypeNfv, {{kAttrIdSmoothing, c.smoothing}, {kAttrIdFraction, c.fraction}});
    // New settings for each case, so that a fraction from the case before cannot pass for the
    // default.
    SmoothingSettings settings;
    int code = 0;
    const std::size_t before = host.errorWindow.size();
    ReadSmoothing(context, settings, part, &code);
    EXPECT_EQ(code, 0) << c.smoothing;
    EXPECT_EQ(settings.mode, c.mode) << c.smoothing;
    EXPECT_DOUBLE_EQ(settings.fraction, c.value) << c.smoothing;
    // Correcting a fraction adds one message but leaves the code at 0, so the part can still be
    // generated.
    EXPECT_EQ(host.errorWindow.size(), before + (c.warned ? 1 : 0)) << c.smoothing;
  }
  // This is the warning about 0.001. The "No" case after it shows nothing, so the warning is still
  // the last message.
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgSmoothingFraction))) << LastError();
  ComponentItem* spice = Part("E2", kTypeNfv, {{kAttrIdSmoothing, "No"}});
  // The part is marked as read from netlist text. Its smoothing attribute then has no effect, and
  // the mode is 2 in spite of "No".
  spice->place.placeKind = kPlaceTextLine;
  SmoothingSettings settings;
  int code = 0;
  ReadSmoothing(context, settings, spice, &code);
  EXPECT_EQ(settings.mode, 2);
  // A fraction that cannot be evaluated is an error, unlike one that is merely out of range.
  ComponentItem* bad = Part("E3", kTypeNfv, {{kAttrIdSmoothing, "Yes"}, {kAttrIdFraction, "1+"}});
  ReadSmoothing(context, settings, bad, &code);
  EXPECT_EQ(code, kErrAlreadyReported);
}

// The keyword text may name one unit for the magnitude and one for the phase, in either case; what
// is left out falls back to dB and degrees. Two units of the same sort are refused, and so is R_I
// with a phase unit, because real and imaginary parts have no phase to measure.
TEST_F(SourceExpansion, FrequencyTableKeywords) {
  struct Case {
    const char* keyword;
    int message;
    int magnitude;
    int phase;
  };
  const Case cases[] = {
      {"", 0, kMagnitudeDb, kPhaseDeg},
      {"mag rad", 0, kMagnitudeMag, kPhaseRad},
      {"R_I", 0, kMagnitudeRealImaginary, kPhaseDeg},
      {"DB FOO", kMsgFreqTableKeyword, 0, 0},
      {"DB MAG", kMsgSecondMagnitudeUnit, 0, 0},
      {"DEG RAD", kMsgSecondPhaseUnit, 0, 0},
      {"R_I DEG", kMsgRealImaginaryWithPhase, 0, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    // The counter gives the parts different names, E1, E2 and so on, within the one circuit of
    // this test.
    const std::string name = "E" + std::to_string(++index);
    ComponentItem* part = Part(
        name.c_str(), 45,
        {{kAttrIdKeyword, c.keyword}, {kAttrIdFreq, "{(0,0,0) (1k,-3,-45)}"}, {kAttrIdDataPoints, "256"}});
    const int code = GenerateFreqTableSource(context, *part);
    if (c.message) {
      EXPECT_EQ(code, kErrAlreadyReported) << c.keyword;
      EXPECT_TRUE(Contains(LastError(), MessageStem(c.message))) << c.keyword << ": " << LastError();
      // The checks below read the last table in the list, which would not belong to a refused
      // part.
      continue;
    }
    ASSERT_EQ(code, 0) << c.keyword << ": " << LastError();
    auto* table = Records<CTable3SourceRecord>(context, kFamTable3Source).back();
    EXPECT_EQ(table->magnitudeUnit, c.magnitude) << c.keyword;
    EXPECT_EQ(table->phaseUnit, c.phase) << c.keyword;
    // Two rows of three numbers give a count of 4, so this is not the number of values in the
    // text.
    EXPECT_EQ(table->tableCount, 4);
    EXPECT_EQ(table->dataPoints, 256);
    // The input comes from pins 3 and 4 and the output goes to pins 1 and 2. The record keeps the
    // part's type, 45.
    EXPECT_EQ((std::vector<int>{table->node1, table->node2, table->outputPlus, table->outputMinus,
                                table->recordKind}),
              (std::vector<int>{3, 4, 1, 2, 45}));
  }
}

// A Z expression is rewritten as a Laplace expression by putting EXP(S/(clock)) in place of Z,
// after which both forms fill the same kind of record.
TEST_F(SourceExpansion, LaplaceAndZForms) {
  ComponentItem* z =
      Part("E1", kTypeZLaplaceFirst + 2,
           {{kAttrIdZexp, "1/(1-z^-1)+ZETA*Z"}, {kAttrIdClockFrequency, "1k"}, {kAttrIdDataPoints, "128"}});
  ASSERT_EQ(GenerateLaplaceSource(context, *z), 0) << LastError();
  auto* laplace = Records<CLaplaceSourceRecord>(context, kFamLaplaceSource).back();
  // The clock frequency goes in as its text, 1k, inside brackets. The replacement has outer
  // brackets too, so that ^-1 applies to the whole of it. ZETA is left alone because a replaced Z
  // must be a complete name.
  EXPECT_EQ(laplace->expression.text, "1/(1-(EXP(S/(1k)))^-1)+ZETA*(EXP(S/(1k)))");
  // The one value for the data points fills both entries of the record.
  EXPECT_EQ((std::vector<int>{laplace->recordKind, laplace->dataPoints[0], laplace->dataPoints[1],
                              laplace->node1, laplace->outputPlus}),
            (std::vector<int>{33, 128, 128, 3, 1}));
  // Without a clock frequency there is nothing to divide S by, so Z cannot be replaced and the
  // part is refused.
  EXPECT_EQ(GenerateLaplaceSource(context, *Part("E2", kTypeZLaplaceFirst, {{kAttrIdZexp, "Z"}})),
            kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgNoClockFrequency))) << LastError();
  ASSERT_EQ(GenerateLaplaceSource(context, *Part("G3", kTypeLaplaceFirst, {{kAttrIdLaplace, "1/(1+s)"}})), 0);
  laplace = Records<CLaplaceSourceRecord>(context, kFamLaplaceSource).back();
  // A Laplace expression is taken over as written, with its small s.
  EXPECT_EQ(laplace->expression.text, "1/(1+s)");
  EXPECT_EQ(laplace->recordKind, kTypeLaplaceFirst);
}

// These parts take numbers from a value text that is evaluated during generation: "2*5" is stored
// as a gain of 10, and "1+" ends the generation with an error.
TEST_F(SourceExpansion, ControlledSourcesAndCouplings) {
  ASSERT_EQ(GenerateLinearControlledSource(context, *Part("H1", kTypeVofI, {{kAttrIdValue, "2*5"}})), 0)
      << LastError();
  auto* h = Records<CDependentSourceRecord>(context, kFamDependentSource).back();
  EXPECT_EQ((std::vector<double>{double(h->controlPlus), double(h->controlMinus), double(h->outputPlus),
                                 double(h->outputMinus), double(h->recordKind), h->gain}),
            (std::vector<double>{3, 4, 1, 2, kTypeVofI, 10}));
  EXPECT_EQ(GenerateLinearControlledSource(context, *Part("G2", kTypeIofV, {{kAttrIdValue, "1+"}})),
            kErrAlreadyReported);

  // The three items are the primary inductance, the secondary inductance and the coupling. The
  // part becomes two inductors, a mutual inductor that refers to both, and a resistor.
  ASSERT_EQ(GenerateTransformer(context, *Part("K1", kTypeTransformer, {{kAttrIdValue, "1m, 4m, 0.99"}})), 0)
      << LastError();
  auto* mutual = Records<CMutualInductorRecord>(context, kFamMutualInductor).back();
  auto inductors = Records<CInductorRecord>(context, kFamInductor);
  ASSERT_EQ(inductors.size(), 2u);
  EXPECT_EQ(mutual->primary, inductors[0]);
  EXPECT_EQ(mutual->secondary, inductors[1]);
  // The link goes both ways: the mutual record knows its windings, and the primary winding refers
  // back to it.
  EXPECT_EQ(inductors[0]->related, mutual);
  EXPECT_EQ((std::vector<double>{inductors[0]->inductance, double(inductors[0]->node1),
                                 double(inductors[0]->node2)}),
            (std::vector<double>{1e-3, 3, 4}));
  EXPECT_EQ((std::vector<double>{inductors[1]->inductance, double(inductors[1]->node1),
                                 double(inductors[1]->node2)}),
            (std::vector<double>{4e-3, 1, 2}));
  // Unlike the two inductances, the coupling is kept as text.
  EXPECT_EQ(mutual->couplingText, "0.99");
  // The windings have no electrical connection with each other, so one side could float without a
  // DC reference. This resistor joins node 3 of the primary to node 1 of the secondary, and at
  // 1e12 ohms it carries almost no current.
  auto* tie = Records<CResistorRecord>(context, kFamResistor).back();
  EXPECT_EQ((std::vector<double>{tie->resistance, double(tie->node1), double(tie->node2)}),
            (std::vector<double>{1e12, 3, 1}));
  // With two items the coupling is the one that is missing, and the message names the attribute.
  EXPECT_EQ(GenerateTransformer(context, *Part("K2", kTypeTransformer, {{kAttrIdValue, "1m, 4m"}})),
            kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kErrMissingValueItem))) << LastError();
  EXPECT_TRUE(Contains(LastError(), "VALUE")) << LastError();

  // A coupling that is just a blank counts as not given.
  EXPECT_EQ(GenerateCore(context, *Part("K3", kTypeCore, {{kAttrIdCoupling, " "}})), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgNoCoupling))) << LastError();
  ASSERT_EQ(GenerateCore(context, *Part("K4", kTypeCore, {{kAttrIdCoupling, "0.9"}})), 0) << LastError();
  // The cast checks the type of the record as well: a record of another type in this list would
  // give null.
  auto* core = dynamic_cast<CCoreRecord*>(context.families[kFamCore].Last());
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->couplingText, "0.9");
}

// A capacitor given by its charge gets its current from the rate of change of that charge. It also
// keeps its own record, which holds the charge text.
TEST_F(SourceExpansion, CapacitorChargeAndFrequencyValues) {
  ComponentItem* c1 = Part("C1", kTypeCapacitor, {{kAttrIdCapacitance, "1u"}, {kAttrIdCharge, "1u*V(1)^2"}});
  ASSERT_EQ(GenerateCapacitor(context, *c1), 0) << LastError();
  auto* capacitor = Records<CCapacitorRecord>(context, kFamCapacitor).front();
  EXPECT_EQ(capacitor->instance.ChargeText(), "1u*V(1)^2");
  auto sources = Records<CFunctionSourceRecord>(context, kFamFunctionSource);
  // The pair is the same as for a DDT operator. The second source evaluates the charge, and the
  // first one, across the capacitor's pins 1 and 2, delivers V(C1_Out), which is the derivative.
  // So the current is dQ/dt.
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0]->name, "NFI");
  EXPECT_EQ(sources[0]->derivative, 1);
  EXPECT_EQ(sources[0]->owner, capacitor);
  EXPECT_EQ((std::vector<int>{sources[0]->plus, sources[0]->minus}), (std::vector<int>{1, 2}));
  EXPECT_EQ(sources[0]->expression.text, "V(C1_Out)");
  EXPECT_EQ(sources[1]->expression.text, "1u*V(1)^2");

  // Transient and AC runs evaluate an expression capacitance (an AC run
  // without the mark stamped the record's placeholder of 1 F); with a FREQ
  // value an AC run takes that one, with FSV.
  ASSERT_EQ(GenerateCapacitor(context, *Part("C2", kTypeCapacitor, {{kAttrIdCapacitance, "{V(1)}"}})), 0);
  EXPECT_EQ(Records<CCapacitorRecord>(context, kFamCapacitor).back()->instance.expressionValue, 1);
  context.analysisKind = kAnalysisAC;
  ASSERT_EQ(
      GenerateCapacitor(
          context, *Part("C3", kTypeCapacitor,
                         {{kAttrIdCapacitance, "{V(1)}"}, {kAttrIdFreq, "1p*F"}, {kAttrIdFsv, "(1,2)"}})),
      0);
  auto* c3 = Records<CCapacitorRecord>(context, kFamCapacitor).back();
  // The mark stays 0 because the FREQ text takes the place of the capacitance expression in this
  // AC run.
  EXPECT_EQ(c3->instance.expressionValue, 0);
  for (int kind : {kAnalysisAC, kAnalysisStability}) {
    context.analysisKind = kind;
    ASSERT_EQ(
        GenerateCapacitor(context, *Part("C4", kTypeCapacitor, {{kAttrIdCapacitance, "{1p*(1+V(1))}"}})), 0)
        << LastError();
    EXPECT_EQ(Records<CCapacitorRecord>(context, kFamCapacitor).back()->instance.expressionValue, 1) << kind;
  }
  context.analysisKind = kAnalysisAC;
  // The pointer to C3 was taken before the C4 parts were generated, so this also relies on records
  // keeping their address while the list grows.
  EXPECT_EQ(c3->instance.FrequencyValue(), "1p*F");
  EXPECT_EQ(c3->instance.StandardValuesFile(), "(1,2)");
}

// A part's own standard values: the registered loader gets the FSV text
// and the part's kind; the constant value becomes the nearest standard
// value; the loader's failure ends the part's generation.
TEST_F(SourceExpansion, OwnStandardValuesSnapTheValue) {
  // Rounds a positive value to the nearest thousand by adding a half and cutting off the fraction:
  // 1400 gives 1.4 + 0.5 = 1.9, then 1, then 1000. Zero and negative values come back unchanged.
  struct Thousands : StandardValueSnap {
    double Nearest(double value) const override {
      return value > 0 ? 1000.0 * static_cast<int>(value / 1000 + 0.5) : value;
    }
  };
  std::vector<std::pair<int, std::string>> asked;
  SetStandardValueSnapLoader(
      [&](CThread&, int kind, const std::string& file, std::shared_ptr<const StandardValueSnap>* out) {
        asked.emplace_back(kind, file);
        // The failing path returns without setting *out; the error code alone has to stop the
        // part's generation.
        if (file == "missing.res") return kErrAlreadyReported;
        *out = std::make_shared<Thousands>();
        return 0;
      });
  ASSERT_EQ(GenerateResistor(
                context, *Part("R1", kTypeResistor, {{kAttrIdResistance, "1.4k"}, {kAttrIdFsv, "own.res"}})),
            0)
      << LastError();
  EXPECT_EQ(Records<CResistorRecord>(context, kFamResistor).back()->resistance, 1000);
  ASSERT_EQ(GenerateResistor(context, *Part("R2", kTypeResistor, {{kAttrIdResistance, "1.4k"}})), 0);
  EXPECT_EQ(Records<CResistorRecord>(context, kFamResistor).back()->resistance, 1400);  // no FSV: kept
  EXPECT_EQ(Records<CResistorRecord>(context, kFamResistor).back()->StandardValues(), nullptr);
  // An expression value keeps the part's standard values for its evaluations.
  ASSERT_EQ(GenerateResistor(
                context, *Part("R3", kTypeResistor, {{kAttrIdResistance, "{V(1)}"}, {kAttrIdFsv, "own.res"}})),
            0)
      << LastError();
  const CResistorRecord* r3 = Records<CResistorRecord>(context, kFamResistor).back();
  ASSERT_NE(r3->StandardValues(), nullptr);
  // The record and its instance hold the same object and not two copies.
  EXPECT_EQ(r3->StandardValues(), r3->instance.StandardValues());
  EXPECT_EQ(r3->StandardValues()->Nearest(1400), 1000);
  EXPECT_EQ(GenerateCapacitor(context, *Part("C1", kTypeCapacitor,
                                             {{kAttrIdCapacitance, "1u"}, {kAttrIdFsv, "missing.res"}})),
            kErrAlreadyReported);
  // The loader captures the local list by reference, so it must be removed before this test
  // returns.
  SetStandardValueSnapLoader(nullptr);
  // R2 is absent because a part without FSV does not ask the loader. R1 and R3 name the same file
  // and each of them asks.
  EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{
                       {kTypeResistor, "own.res"}, {kTypeResistor, "own.res"}, {kTypeCapacitor, "missing.res"}}));
}

// A probe is a voltage source put in series with one pin, so that the current through the pin
// becomes the current of that source. The pin moves to a new node, the probe joins the old node to
// it, and the call returns the probe's branch number.
TEST_F(SourceExpansion, CurrentProbesOfPins) {
  ComponentItem* r1 = Part("R1", kTypeResistor, {{kAttrIdResistance, "1k"}});
  ASSERT_EQ(GenerateResistor(context, *r1), 0) << LastError();
  auto* resistor = Records<CResistorRecord>(context, kFamResistor).back();
  CExpr expression(&context);
  // The item supplies the first part of the new node's name, as in R1_I; the suffix comes from the
  // call.
  expression.item = r1;
  // Outside the insertion pass a missing probe is not made.
  EXPECT_EQ(expression.InsertCurrentProbe(1, true, "_I", resistor), 0);
  EXPECT_EQ(context.families[kFamSpiceSource].count, 0);

  expression.insertProbes = true;
  // The probe exists after this call, but its branch has no number yet, so the result is 0 here
  // too.
  EXPECT_EQ(expression.InsertCurrentProbe(1, true, "_I", resistor), 0);
  auto* probe = Records<CSpiceSourceRecord>(context, kFamSpiceSource).back();
  // Pin 1 of the resistor was on node 2. The new node is 5, the resistor now ends there, and the
  // probe runs from 2 to 5.
  EXPECT_EQ(
      (std::vector<int>{probe->node1, probe->node2, resistor->node2, probe->probePin, probe->sourceKind}),
      (std::vector<int>{2, 5, 5, 1, kSourceKindVoltage}));
  EXPECT_EQ(NodeName(5), "R1_I");
  EXPECT_EQ(probe->owner, resistor);
  probe->branch = 7;  // numbered later; the same probe answers again
  EXPECT_EQ(expression.InsertCurrentProbe(1, true, "_I", resistor), 7);
  // Still one source: the second request for the pin found the probe already there and did not
  // split the node again.
  EXPECT_EQ(context.families[kFamSpiceSource].count, 1);

  // The other orientation runs from the new node to the old one; an
  // inductor's new probe becomes its sense source.
  ComponentItem* l1 = Part("L1", kTypeInductor, {{kAttrIdInductance, "1m"}});
  ASSERT_EQ(GenerateInductor(context, *l1), 0) << LastError();
  auto* inductor = Records<CInductorRecord>(context, kFamInductor).back();
  expression.item = l1;
  // The pin here is 0, on node 1. The inductor moves to the new node 6, and with the flag false
  // the probe runs from 6 to 1.
  expression.InsertCurrentProbe(0, false, "_I", inductor);
  probe = Records<CSpiceSourceRecord>(context, kFamSpiceSource).back();
  EXPECT_EQ((std::vector<int>{probe->node1, probe->node2, inductor->node1}), (std::vector<int>{6, 1, 6}));
  EXPECT_EQ(inductor->senseSource, probe);
  probe->branch = 9;
  // The call asks for the other pin and the other orientation, yet gets 9, the branch of the sense
  // source. One source is enough for an inductor, since the same current flows through both of its
  // ends.
  EXPECT_EQ(expression.InsertCurrentProbe(1, true, "_I", inductor), 9);

  // Records with more than two terminals cannot have one here.
  ASSERT_EQ(GenerateLinearControlledSource(context, *Part("E1", 28, {{kAttrIdValue, "1"}})), 0);
  // A result of -1 says that no probe is possible, which differs from 0 for a probe that is not
  // made or not numbered yet. A null record gives the same answer.
  EXPECT_EQ(expression.InsertCurrentProbe(0, true, "_I", context.families[kFamDependentSource].Last()), -1);
  EXPECT_EQ(expression.InsertCurrentProbe(0, true, "_I", nullptr), -1);
}

}  // namespace
}  // namespace orvx
