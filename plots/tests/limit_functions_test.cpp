// The limit functions picker's lists and the text it inserts.
#include "plots/limits/limit_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "catalog/component_type.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/expr_devices.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/parts_circuit.h"
#include "expr/variable_lister.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// The addresses identify the families; the numbers are never read.
const int kResistors = 1, kCapacitors = 2, kMosfets = 3, kSilent = 4;

// FamilyHasVariables refuses the family at &kSilent, so that a family with a part but no variables
// can be tested. The variable lists come back unsorted, leaving the ordering to the picker.
struct FixtureLister : IVariableLister {
  bool FamilyHasVariables(CThread*, int, const void* family) override { return family != &kSilent; }
  std::vector<std::string> FillPartVariableList(CThread*, int category, const void* part) override {
    // The pointer is the record that Part stored, the name literal itself.
    const std::string name = static_cast<const char*>(part);
    if (category == kLimitCategoryInternal) return {"X\tthe internal x", "GM\ttransconductance"};
    return {"V(" + name + ")", "I(" + name + ")\tcurrent"};
  }
};

// record keeps the caller's pointer, not a copy, so name must outlive the part; the string
// literals used here do.
LimitPart Part(const char* name, int type, const int* family, const char* familyName) {
  LimitPart p;
  p.name = name;
  p.componentType = type;
  p.family = family;
  p.familyName = familyName;
  p.record = name;
  return p;
}

class LimitFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComponentTypeTable();
    SetVariableLister(&lister);
    // Builds the whole circuit anew on each call, with entries for the different reasons to leave
    // a part or a family out.
    SetLimitCircuitSource([] {
      LimitCircuit c;
      c.parts = {Part("R2", kRowResistor, &kResistors, "Resistor"),
                 Part("C1", kRowCapacitor, &kCapacitors, "Capacitor"),
                 Part("R10", kRowResistor, &kResistors, "Resistor"),
                 Part("GND1", kRowGround, &kResistors, "Resistor"),
                 Part("B1", kRowBlank, &kResistors, "Resistor"),
                 Part("M1", 0, &kMosfets, "MOSFET"),  // no component: lists no family
                 Part("M2", 8, &kMosfets, "MOSFET"),
                 Part("S1", 8, &kSilent, "Silent"),
                 Part("", kRowCapacitor, &kMosfets, "MOSFET")};  // no name: lists no family
      // Entry 6 was added as M2. Renamed, it makes a second MOSFET part called M1, whose record
      // still says M2; the part list must show the name once.
      c.parts[6].name = "M1";
      // R0 and R5 are plain resistors but for their flags, so only skipped and macroChainFlagged
      // can keep them out of the part list.
      LimitPart skipped = Part("R0", kRowResistor, &kResistors, "Resistor");
      skipped.skipped = true;
      c.parts.push_back(skipped);
      LimitPart inMacro = Part("R5", kRowResistor, &kResistors, "Resistor");
      inMacro.macroChainFlagged = true;
      c.parts.push_back(inMacro);
      return c;
    });
    // These three are shared by the picker states and outlast them; a choice left by an earlier
    // test would otherwise be preselected.
    LastLimitFamily.clear(), LastLimitPart.clear(), LastLimitVariable.clear();
  }
  void TearDown() override {
    SetLimitCircuitSource(nullptr);
    // lister is a member of the fixture, so it has to be unregistered before it is destroyed.
    SetVariableLister(nullptr);
  }
  FixtureLister lister;
};

using Texts = std::vector<std::string>;

TEST_F(LimitFunctionsTest, FamiliesOncePartsSortedConnectionsLeftOut) {
  LimitFunctionsState s(3, "Device Voltages...");
  EXPECT_EQ(s.Title(), "Device Voltages");
  EXPECT_EQ(s.VariableCaption("Variables"), "Functions");
  // The fills build on one another: parts follow the selected family, and variables the selected
  // part.
  s.FillFamilyList();
  s.FillPartList();
  s.FillVariableList();
  EXPECT_EQ(s.families, (Texts{"Resistor", "Capacitor", "MOSFET"}));
  EXPECT_EQ(s.familySelection, 0);
  // Digits are compared as a number: R2 precedes R10, which plain text order would reverse.
  EXPECT_EQ(s.parts, (Texts{"R2", "R10"}));  // no ground, blank, skipped or flagged macro part
  EXPECT_EQ(s.variables, (Texts{"I(R2)\tcurrent", "V(R2)"}));
  EXPECT_EQ(s.BuildInsertText(), "I(R2)");  // the text before the tab
  // Only the text before the tab is measured: I(R2) is 5 characters or 35 pixels, plus 10 makes
  // 45, and 45 times 4 over the base width 6 gives 30 dialog units.
  EXPECT_EQ(s.VariableTabStop([](const std::string& t) { return static_cast<int>(t.size()) * 7; }, 6),
            (5 * 7 + 10) * 4 / 6);

  // The choices are remembered for the next opening.
  s.SelectFamily(1);
  // Selecting a family refills the lists below it, without a further call to the Fill methods.
  EXPECT_EQ(s.parts, (Texts{"C1"}));
  s.SelectVariable(1);
  EXPECT_EQ(s.BuildInsertText(), "V(C1)");
  LimitFunctionsState again(3, "");
  again.FillFamilyList();
  again.FillPartList();
  again.FillVariableList();
  EXPECT_EQ(again.familySelection, 1);
  EXPECT_EQ(again.variables[static_cast<std::size_t>(again.variableSelection)], "V(C1)");
  EXPECT_EQ(again.Title(), "");
}

TEST_F(LimitFunctionsTest, InternalVariablesNameTheirPart) {
  LimitFunctionsState s(kLimitCategoryInternal, "Internal Variables");
  EXPECT_EQ(s.VariableCaption("Variables"), "Variables");
  s.FillFamilyList();
  s.SelectFamily(2);
  ASSERT_EQ(s.parts.size(), 2u);  // the unnamed part is listed, but named no family
  s.SelectPart(s.parts[0] == "M1" ? 0 : 1);
  ASSERT_EQ(s.variables, (Texts{"GM\ttransconductance", "X\tthe internal x"}));
  s.SelectVariable(1);
  EXPECT_EQ(s.BuildInsertText(), "M1.X");
  // No variable or no part selected: nothing to insert.
  s.SelectVariable(-1);
  EXPECT_EQ(s.BuildInsertText(), "");
}

TEST_F(LimitFunctionsTest, NoCircuitGivesEmptyLists) {
  SetLimitCircuitSource(nullptr);
  LimitFunctionsState s(3, "");
  s.FillFamilyList();
  s.FillPartList();
  s.FillVariableList();
  EXPECT_TRUE(s.families.empty() && s.parts.empty() && s.variables.empty());
  EXPECT_EQ(s.BuildInsertText(), "");
}

// The generated circuit's parts as the walk reads them: two bipolar
// transistors, a MOSFET and an inactive transistor.
std::unique_ptr<IExprCircuit> TransistorCircuit() {
  auto circuit = std::make_unique<test::PartsCircuit>();
  for (const char* name : {"Q2", "M1", "Q1", "Q9"}) {
    const bool mos = name[0] == 'M';
    ExprPartEntry& e = circuit->Add(name, mos ? kPartNmos : kPartNpn, mos ? 0x20 : 0x10,
                                    mos ? ExprFamily::kMosfet : ExprFamily::kBipolar);
    e.device.familyName = mos ? "MOSFET" : "Bipolar";
    // The string_view compares characters; comparing two const char pointers would compare
    // addresses.
    e.active = std::string_view(name) != "Q9";
  }
  return circuit;
}

// Without a registered lister or source: the walk of the current
// analysis's circuit and the variable menus' own answers.
TEST(LimitFunctionsOfACircuit, PartsAndVariablesOfTheCurrentAnalysisAreListed) {
  InitComponentTypeTable();
  CCTDoc* circuit = NewCTDocument(2);
  ASSERT_NE(circuit, nullptr);
  GetDocThread(circuit)->exprCircuit = TransistorCircuit();
  CAnalysisLimitsDoc plot{0};
  plot.ownerDoc = circuit;
  // With no source registered the picker reaches the circuit through the current analysis: its
  // plot document, that document's ownerDoc, and the thread that holds exprCircuit.
  CurrentAnalysis().plotDocument = &plot;
  SetCurrentAnalysisType(0);
  LastLimitFamily.clear(), LastLimitPart.clear(), LastLimitVariable.clear();
  LimitFunctionsState s(kOpVoltage, "Device Voltages...");
  s.FillFamilyList();
  s.FillPartList();
  s.FillVariableList();
  EXPECT_EQ(s.families, (Texts{"Bipolar", "MOSFET"}));
  EXPECT_EQ(s.parts, (Texts{"Q1", "Q2"}));  // sorted; the inactive one left out
  const auto has = [&](const std::string& text) {
    return std::find(s.variables.begin(), s.variables.end(), text) != s.variables.end();
  };
  EXPECT_TRUE(has("VBE(Q1)\t(Voltage Base Emitter)"));
  // Each entry must name Q1, the first part after sorting; a leftover entry of another part would
  // fail here.
  for (const std::string& v : s.variables) EXPECT_NE(v.find("(Q1)"), std::string::npos) << v;
  s.SelectVariable(
      static_cast<int>(std::find(s.variables.begin(), s.variables.end(), "VBE(Q1)\t(Voltage Base Emitter)") -
                       s.variables.begin()));
  EXPECT_EQ(s.BuildInsertText(), "VBE(Q1)");
  s.SelectFamily(1);
  EXPECT_EQ(s.parts, (Texts{"M1"}));
  EXPECT_TRUE(has("VGS(M1)\t(Voltage Gate Source)"));
  // Undone before the circuit goes: the global analysis must not keep the address of the local
  // plot, and plot, destroyed only at the end of the scope, must not keep a freed owner.
  CurrentAnalysis().plotDocument = nullptr;
  SetCurrentAnalysisType(-1);
  plot.ownerDoc = nullptr;
  delete circuit;
}

}  // namespace
}  // namespace orvx
