#include "schematic/gate_function.h"

#include <gtest/gtest.h>

#include "catalog/component_type.h"
#include "core/services/services.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx {
namespace {

TEST(GateFunction, MemoNamesTheGate) {
  InitComponentTypeTable();
  struct Case {
    const char* memo;
    const char* word;
  } cases[] = {
      {"Quad 2-input NAND gate", "NAND"},
      {"hex exclusive-or gate", "XOR"},
      {"Hex inverter", "INV"},
      {"octal buffer, 3-state", "BUF"},
      {"dual exclusive-OR", "XOR"},
      {"GATE", ""},
      {"operational amplifier", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GateWordFromMemo(c.memo), c.word) << c.memo;
  EXPECT_EQ(GateTypeFromMemo("quad 2-input NAND gate"), FindDefinitionByName("NAND"));
  EXPECT_EQ(GateTypeFromMemo("quad 2-input transmission gate"), -1);
}

TEST(GateFunction, TextsOfEachGate) {
  InitComponentTypeTable();
  const std::vector<std::string> ab{"a", "b"};
  struct Case {
    const char* type;
    const char* want;
  } cases[] = {
      {"BUF", "a"},          {"INV3", "~a"},        {"AND", "a & b"},     {"NAND", "~(a & b)"},
      {"OR", "a | b"},       {"NOR", "~(a | b)"},   {"XOR", "a ^ b"},     {"NXOR3", "~(a ^ b)"},
      {"ADC", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetGateFunctionText(FindDefinitionByName(c.type), ab), c.want) << c.type;
  EXPECT_EQ(GetGateFunctionText(FindDefinitionByName("NAND"), {"a", "b", "c"}), "~(a & b & c)");
  EXPECT_EQ(GetGateFunctionText(FindDefinitionByName("XOR"), {"a"}), "");
  EXPECT_EQ(GetGateFunctionText(FindDefinitionByName("AND"), {}), "");
}

TEST(GateFunction, PassiveValueLine) {
  testing_doubles::CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  EXPECT_EQ(PassiveValueLine("VALUE", "{2*1.5k}"), "\nVALUE=3K");
  EXPECT_EQ(PassiveValueLine("VALUE", " 4.7u "), "\nVALUE=4.7u");
  EXPECT_EQ(PassiveValueLine("VALUE", "(1/3)"), "\nVALUE=333.333m");
  EXPECT_EQ(PassiveValueLine("VALUE", "undefined_name"), "\nVALUE=undefined_name");
  const std::string longText(70, 'x');
  EXPECT_EQ(PassiveValueLine("VALUE", longText), "\nVALUE=" + std::string(50, 'x') + "...");
  Services::SetExpressions(nullptr);
}

}  // namespace
}  // namespace orvx
