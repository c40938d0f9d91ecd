// The quantity chooser over the catalog's parameter tables: what a
// resistor, a source, a model and a worst-case request are offered, the
// sorted setting, the selection afterwards, and which parts are names.
#include "engine/analysis/stepping/parameter_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {
namespace {

class ParameterChooser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitModelTypeTable();
    PrepareModelTables();
  }
  static std::vector<std::string> Names(const ParameterChoice& c) {
    std::vector<std::string> names;
    for (const auto& e : c.entries) names.push_back(e.quantity);
    return names;
  }
};

TEST_F(ParameterChooser, ResistorWithoutModelGetsItsTableAndResistorModelParameters) {
  ParameterRequest r;
  r.name = "R1";
  r.componentType = 2;
  ParameterChoice c = FillParameters(r);
  // The resistor table, then model type 14 without its temperature block.
  EXPECT_EQ(Names(c), (std::vector<std::string>{"value", "value.tc1", "value.tc2", "R", "TC1", "TC2", "TCE",
                                                "NM", "CP", "LS"}));
  EXPECT_EQ(c.entries[3].flags, 8);
  EXPECT_EQ(c.selected, 0);

  r.sortedParameterLists = true;
  r.current = "TC";
  c = FillParameters(r);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"value", "value.tc1", "value.tc2", "CP", "LS", "NM", "R",
                                                "TC1", "TC2", "TCE"}));
  EXPECT_EQ(c.entries[static_cast<std::size_t>(c.selected)].quantity, "TC1");  // by prefix

  // Worst-case use: no device table; the owner refuses and the binding fails.
  ChooserOwner owner;
  owner.accepts = [](const std::string&, const std::string& p) { return p != "NM"; };
  owner.binds = [](const std::string&, const std::string& p) { return p != "CP"; };
  r.owner = &owner;
  r.options = kChooserWorstCase | kChooserKeepSelection;
  r.sortedParameterLists = false;
  r.selected = "TCE";
  c = FillParameters(r);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"R", "TC1", "TC2", "TCE", "LS"}));
  EXPECT_EQ(c.selected, 3);  // the list's selection kept
  // In mode 1 with the owner's restriction on, restricted records go.
  r.mode = 1;
  c = FillParameters(r);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"R"}));
}

TEST_F(ParameterChooser, SourcesOfferTheirFunctionAndAcRowsOnlyInAc) {
  ParameterRequest r;
  r.name = "V1";
  r.componentType = 30;
  r.sourceFunctionKind = 2;  // sine
  ParameterChoice c = FillParameters(r);
  const std::vector<std::string> dc = {"dc.value", "sin.vo", "sin.va", "sin.freq",
                                       "sin.td",   "sin.df", "sin.ph"};
  EXPECT_EQ(Names(c), dc);
  r.acAnalysis = true;
  c = FillParameters(r);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"dc.value", "ac.magval", "ac.phaseval", "sin.vo", "sin.va",
                                                "sin.freq", "sin.td", "sin.df", "sin.ph"}));
  r.componentType = 11;
  r.acAnalysis = false;
  c = FillParameters(r);
  EXPECT_EQ(c.entries[1].quantity, "sin.io");
  // Worst-case use offers a source nothing of its own.
  r.options = kChooserWorstCase;
  EXPECT_TRUE(FillParameters(r).entries.empty());
  // Another part without a model offers its value.
  ParameterRequest other;
  other.name = "X1";
  other.componentType = 77;
  EXPECT_EQ(Names(FillParameters(other)), std::vector<std::string>{"Value"});
}

TEST_F(ParameterChooser, ModelKindAndTheSplitLineModel) {
  ParameterRequest r;
  r.name = "TRN T1";
  r.componentKind = false;
  r.modelType = 7;
  r.full = false;
  // Only records offered by default (0x100) without the full flag; of
  // type 7 the first four, or 4 to 8 when the first is not given.
  EXPECT_TRUE(FillParameters(r).entries.empty());
  r.full = true;
  ParameterChoice c = FillParameters(r);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"ZO", "TD", "F", "NL"}));
  EXPECT_EQ(c.entries[0].flags, 4);
  r.firstParameterUndefined = true;
  EXPECT_EQ(Names(FillParameters(r)), (std::vector<std::string>{"R", "L", "G", "C", "LEN"}));
  EXPECT_EQ(ChooserModelTypeOfPart(3), 13);
  EXPECT_EQ(ChooserModelTypeOfPart(4), 12);
  EXPECT_EQ(ChooserModelTypeOfPart(123), 8);
  EXPECT_EQ(ChooserModelTypeOfPart(5), -1);
}

TEST_F(ParameterChooser, ModelAndSymbolicNames) {
  const std::vector<ChooserModel> models = {
      {14, "RM", false, true}, {7, "T1", false, true},    {14, "RM", false, true},
      {14, "RX", true, true},  {14, "RIN", false, false},
  };
  // Catalog order (type 7 before 14), each entry once, flagged chains left out.
  EXPECT_EQ(ModelNameEntries(models, false), (std::vector<std::string>{"TRN T1", "RES RM", "RES RIN"}));
  EXPECT_EQ(ModelNameEntries(models, true), (std::vector<std::string>{"TRN T1", "RES RM"}));
  const std::vector<ChooserDefinition> definitions = {
      {"GAIN", "10", 0, false, 0, false},   {"HIDDEN", "1", 0, true, 0, false},
      {"TABLE", "x", '#', false, 0, false}, {"EMPTY", "", 0, false, 0, false},
      {"INNER", "2", 0, false, 1, false},   {"OFF", "3", 0, false, 2, true},
  };
  EXPECT_EQ(SymbolicNameEntries(definitions, false), (std::vector<std::string>{"GAIN", "INNER"}));
  EXPECT_EQ(SymbolicNameEntries(definitions, true), std::vector<std::string>{"GAIN"});
  const std::vector<std::string> names = {"R10", "R1", "C1"};
  EXPECT_EQ(ChooseName(names, "r1"), 1);  // equal first, then by prefix
  EXPECT_EQ(ChooseName(names, "c"), 2);
  EXPECT_EQ(ChooseName(names, "L"), -1);
}

TEST_F(ParameterChooser, ComponentNames) {
  ChooserPart plain;
  plain.name = "R1";
  plain.componentType = 2;
  plain.hasValue = true;
  EXPECT_TRUE(OffersComponentName(plain, false));
  struct Case {
    const char* what;
    void (*change)(ChooserPart&);
  } left[] = {
      {"distortion input", [](ChooserPart& p) { p.distortionInput = true; }},
      {"type 155", [](ChooserPart& p) { p.componentType = 155; }},
      {"no model nor value", [](ChooserPart& p) { p.hasValue = false; }},
      {"hidden", [](ChooserPart& p) { p.hiddenOrDeleted = true; }},
      {"flagged macro chain", [](ChooserPart& p) { p.macroChainFlagged = true; }},
      {"excluded", [](ChooserPart& p) { p.exclusionMark = 1; }},
      {"no name", [](ChooserPart& p) { p.name.clear(); }},
  };
  for (const Case& c : left) {
    ChooserPart p = plain;
    c.change(p);
    EXPECT_FALSE(OffersComponentName(p, false)) << c.what;
  }
  ChooserPart inner = plain;
  inner.topLevel = false;
  EXPECT_TRUE(OffersComponentName(inner, false));
  EXPECT_FALSE(OffersComponentName(inner, true));
}

}  // namespace
}  // namespace orvx
