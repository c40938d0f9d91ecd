// The limit functions picker's lists and the text it inserts.
#include "plots/limits/limit_functions.h"

#include <gtest/gtest.h>

#include "catalog/component_type.h"
#include "expr/variable_lister.h"

namespace orvx {
namespace {

const int kResistors = 1, kCapacitors = 2, kMosfets = 3, kSilent = 4;

struct FixtureLister : IVariableLister {
  bool FamilyHasVariables(CThread*, int, const void* family) override { return family != &kSilent; }
  std::vector<std::string> FillPartVariableList(CThread*, int category, const void* part) override {
    const std::string name = static_cast<const char*>(part);
    if (category == kLimitCategoryInternal) return {"X\tthe internal x", "GM\ttransconductance"};
    return {"V(" + name + ")", "I(" + name + ")\tcurrent"};
  }
};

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
      c.parts[6].name = "M1";
      LimitPart skipped = Part("R0", kRowResistor, &kResistors, "Resistor");
      skipped.skipped = true;
      c.parts.push_back(skipped);
      LimitPart inMacro = Part("R5", kRowResistor, &kResistors, "Resistor");
      inMacro.macroChainFlagged = true;
      c.parts.push_back(inMacro);
      return c;
    });
    LastLimitFamily.clear(), LastLimitPart.clear(), LastLimitVariable.clear();
  }
  void TearDown() override {
    SetLimitCircuitSource(nullptr);
    SetVariableLister(nullptr);
  }
  FixtureLister lister;
};

using Texts = std::vector<std::string>;

TEST_F(LimitFunctionsTest, FamiliesOncePartsSortedConnectionsLeftOut) {
  LimitFunctionsState s(3, "Device Voltages...");
  EXPECT_EQ(s.Title(), "Device Voltages");
  EXPECT_EQ(s.VariableCaption("Variables"), "Functions");
  s.FillFamilyList();
  s.FillPartList();
  s.FillVariableList();
  EXPECT_EQ(s.families, (Texts{"Resistor", "Capacitor", "MOSFET"}));
  EXPECT_EQ(s.familySelection, 0);
  EXPECT_EQ(s.parts, (Texts{"R2", "R10"}));  // no ground, blank, skipped or flagged macro part
  EXPECT_EQ(s.variables, (Texts{"I(R2)\tcurrent", "V(R2)"}));
  EXPECT_EQ(s.BuildInsertText(), "I(R2)");  // the text before the tab
  EXPECT_EQ(s.VariableTabStop([](const std::string& t) { return static_cast<int>(t.size()) * 7; }, 6),
            (5 * 7 + 10) * 4 / 6);

  // The choices are remembered for the next opening.
  s.SelectFamily(1);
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

}  // namespace
}  // namespace orvx
