// The per-type controls of the limits dialog: the combos' lists from the
// circuit, what a choice stores, the DC sweep variables with their model
// parameters, the state-variables availability and the presets.
#include "plots/limits/limits_type_controls.h"

#include <gtest/gtest.h>

#include "catalog/model_types.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// Stands in for the dialog behind the controls. Each callback just counts the call or keeps its
// last arguments, and none calls back into the controls, so the counters show what the controls
// asked for. An id that was not reported reads as false through enabled[].
struct RecordingDialog : ILimitsTypeDialog {
  std::map<int, bool> enabled;
  int focused = 0, refills = 0, changes = 0, tempRules = 0, setupCleared = 0;
  bool selectAll = false;
  void DialogChanged() override { ++changes; }
  void RefillFields() override { ++refills; }
  void FocusControl(int id, bool all) override { focused = id, selectAll = all; }
  void EnableControl(int id, bool on) override { enabled[id] = on; }
  void ApplyTempRule() override { ++tempRules; }
  void ClearDistortionSetupValid() override { ++setupCleared; }
};

// The parts and models below are chosen so that each list has something to keep and something to
// drop. R2 stands before R1 on purpose: a sorted list gives R1, R2, while a list in circuit order
// gives R2, R1.
LimitsCircuitFacts Circuit() {
  LimitsCircuitFacts f;
  f.sections = {{"", true}, {"Off", false}};
  f.parts = {
      {"R2", kKindResistor, 0, false, true, false},
      {"R1", kKindResistor, 0, false, true, false},
      {"R9", kKindResistor, 1, false, true, false},  // disabled section
      {"V1", 30, 0, false, true, true},
      {"V2", 30, 0, true, true, true},  // disabled part
      {"I1", 154, 0, false, false, true},
      {"P1", kKindLoopProbe, 0, false, false, false},
      {"P2", kKindLoopProbe, 0, false, false, false},
  };
  // The repeated QMOD must yield a single "NPN QMOD" entry among the sweep variables, and DX,
  // whose flag is false, must yield none.
  f.models = {{"NPN", "QMOD", true}, {"NPN", "QMOD", true}, {"D", "DX", false}};
  // Only RVAL reaches the sweep list, as "PARAM RVAL". Each of the other three differs from it in
  // one respect that keeps it out: F has an argument, HID carries 35 and PLAIN has its fifth value
  // false.
  f.definitions = {{"RVAL", {}, false, 0, true, 0},
                   {"F", {"a"}, true, 0, true, 0},
                   {"HID", {}, false, 35, true, 0},
                   {"PLAIN", {}, false, 0, false, 0}};
  return f;
}

TEST(LimitsTypeControls, IntermodulationPresetsAndLists) {
  CAnalysisLimitsDoc doc(4);
  // Set before Initialize, which reads the fields. Field 3 is left empty so that the fallback to
  // the first item can be seen below.
  doc.limitStrings[6] = "None";
  RecordingDialog dialog;
  LimitsTypeControls controls(doc, &dialog, Circuit());
  controls.Initialize();
  // Sources keep circuit order, V1 before I1, and V2 is left out as a disabled part. The resistor
  // lists further down are sorted instead and lack R9, whose section is off.
  EXPECT_EQ(controls.Combo(FieldControl(2))->items, (std::vector<std::string>{"None", "V1", "I1"}));
  EXPECT_EQ(controls.Combo(FieldControl(3))->items, (std::vector<std::string>{"V1", "I1"}));
  EXPECT_EQ(doc.limitStrings[3], "V1");  // an empty combo field takes its first item
  EXPECT_EQ(controls.Combo(FieldControl(6))->items, (std::vector<std::string>{"None", "R1", "R2"}));
  EXPECT_EQ(controls.Combo(FieldControl(7))->items, (std::vector<std::string>{"R1", "R2"}));

  // Made nonzero so that the reset by the preset is visible.
  doc.runCounter = 3;
  ASSERT_TRUE(controls.OnClick(kPresetIm250));
  EXPECT_EQ(doc.limitStrings[0], "250");
  EXPECT_EQ(doc.limitStrings[1], "8KHz");
  EXPECT_EQ(doc.limitStrings[4], "4");
  EXPECT_EQ(doc.limitStrings[5], "100m,1m,2");
  EXPECT_EQ(doc.ampMethod, 2);
  EXPECT_EQ(controls.Combo(kCtlImListMode)->selection, 2);
  EXPECT_EQ(doc.runCounter, 0);
  EXPECT_EQ(dialog.refills, 1);
  EXPECT_EQ(dialog.focused, 17136);
  EXPECT_TRUE(dialog.selectAll);
  ASSERT_TRUE(controls.OnClick(kPresetIm13K));
  // The three fields are joined to check them in one go: "13KHz" + "14KHz" + "1". For the next
  // preset, "60" + "7KHz" + "4" reads as "607KHz4".
  EXPECT_EQ(doc.limitStrings[0] + doc.limitStrings[1] + doc.limitStrings[4], "13KHz14KHz1");
  ASSERT_TRUE(controls.OnClick(kPresetIm60));
  EXPECT_EQ(doc.limitStrings[0] + doc.limitStrings[1] + doc.limitStrings[4], "607KHz4");

  // A list mode choice clears the set-up's validity.
  controls.Combo(kCtlImListMode)->selection = 0;
  // The test sets the selection and then sends the event, because the handler takes the choice
  // from the combo itself.
  controls.OnComboEvent(kCtlImListMode, ComboEvent::kSelectionChange);
  EXPECT_EQ(doc.ampMethod, 0);
  // A total of one also shows that neither Initialize nor the three presets before it cleared the
  // validity.
  EXPECT_EQ(dialog.setupCleared, 1);
}

TEST(LimitsTypeControls, HarmonicSourceResistorShowsNone) {
  CAnalysisLimitsDoc doc(3);
  // "None" is not among this combo's items. It stays as the text with selection -1 and is not
  // replaced by the first resistor, unlike an empty field.
  doc.limitStrings[3] = "None";
  LimitsTypeControls controls(doc, nullptr, Circuit());
  controls.Initialize();
  const LimitsCombo& res = *controls.Combo(FieldControl(3));
  EXPECT_EQ(res.items, (std::vector<std::string>{"R1", "R2"}));
  EXPECT_EQ(res.text, "None");
  EXPECT_EQ(res.selection, -1);
  EXPECT_TRUE(res.sorted);
  EXPECT_EQ(controls.Combo(kCtlHmListMode)->items, (std::vector<std::string>{"Linear", "List", "Log"}));
  EXPECT_EQ(controls.Combo(kCtlStepMethod)->selection, doc.freqMethod);
}

TEST(LimitsTypeControls, DistortionFieldRebuildsTheFixedRows) {
  CAnalysisLimitsDoc doc(3);
  RecordingDialog dialog;
  LimitsTypeControls controls(doc, &dialog, Circuit());
  controls.Initialize();
  doc.runCounter = 2;
  // The call returns true when the document's type has distortion fields; the AC document at the
  // end gets false.
  ASSERT_TRUE(controls.OnDistortionText(0, "2K"));
  EXPECT_EQ(doc.limitStrings[0], "2K");
  EXPECT_EQ(doc.runCounter, 0);
  EXPECT_EQ(dialog.setupCleared, 1);
  EXPECT_GE(doc.PlotRowCount(), 6);  // the harmonic set-up's fixed rows
  // While the dialog refills nothing is set up again; an unchanged text
  // changes nothing.
  controls.SetRefilling(true);
  // One row serves as a marker: a new set-up would bring the count back to at least six.
  doc.SetPlotRowCount(1);
  ASSERT_TRUE(controls.OnDistortionText(0, "3K"));
  EXPECT_EQ(doc.PlotRowCount(), 1);
  controls.SetRefilling(false);
  ASSERT_TRUE(controls.OnDistortionText(0, "3K"));
  // The two calls with "3K" add just one clear to the one from "2K", since the second finds the
  // text already stored.
  EXPECT_EQ(dialog.setupCleared, 2);
  CAnalysisLimitsDoc ac(1);
  EXPECT_FALSE(LimitsTypeControls(ac, nullptr, LimitsCircuitFacts{}).OnDistortionText(0, "x"));
}

// The stored method is a value, not a list position: 1 is Linear, 2 Log and 3 List, with 0 for
// Auto or None. In the type 5 list, which has no Auto, List sits at position 2 but is still stored
// as 3, and choosing Log at position 1 must store 2.
TEST(LimitsTypeControls, StepMethodCombos) {
  struct Case {
    int type, id;
    std::vector<std::string> items;
  } cases[] = {{1, kCtlStepMethod, {"Auto", "Linear", "Log", "List"}},
               {5, kCtlStepMethod, {"Linear", "Log", "List"}},
               {2, kCtlStepMethod, {"Auto", "Linear", "Log", "List"}},
               {2, kCtlSecondStepMethod, {"None", "Linear", "Log", "List"}}};
  for (const Case& c : cases) {
    CAnalysisLimitsDoc doc(c.type);
    doc.chosenMethod = 3;
    doc.sweepMethod[0] = 3;
    doc.sweepMethod[1] = 3;
    LimitsTypeControls controls(doc, nullptr, LimitsCircuitFacts{});
    controls.Initialize();
    LimitsCombo& combo = *controls.Combo(c.id);
    EXPECT_EQ(combo.items, c.items) << c.type;
    EXPECT_EQ(combo.items[combo.selection], "List") << c.type;
    combo.selection = combo.Find("Log");
    doc.runCounter = 5;
    controls.OnComboEvent(c.id, ComboEvent::kSelectionChange);
    // Type 2 keeps one method per sweep variable, so the combo's id picks the element; the other
    // types share chosenMethod.
    const int stored = c.type == 2 ? doc.sweepMethod[c.id == kCtlStepMethod ? 0 : 1] : doc.chosenMethod;
    EXPECT_EQ(stored, 2) << c.type;
    EXPECT_EQ(doc.runCounter, 0);
  }
  // A value without an item selects nothing.
  CAnalysisLimitsDoc doc(5);
  // 0 means Auto, which the type 5 list does not offer.
  doc.chosenMethod = 0;
  LimitsTypeControls controls(doc, nullptr, LimitsCircuitFacts{});
  controls.Initialize();
  EXPECT_EQ(controls.Combo(kCtlStepMethod)->selection, -1);
}

// Retrace is offered only for type 0 without a state file. A state file in use also removes Leave
// for types 0 and 4, but not for type 1.
TEST(LimitsTypeControls, StateVariablesAvailability) {
  struct Case {
    int type;
    bool stateFile;
    std::vector<std::string> items;
  } cases[] = {{0, false, {"Zero", "Read", "Leave", "Retrace"}},
               {0, true, {"Zero", "Read"}},
               {3, false, {"Zero", "Read", "Leave"}},
               {4, true, {"Zero", "Read"}},
               {1, true, {"Zero", "Read", "Leave"}},
               {5, false, {"Zero", "Read", "Leave"}}};
  for (const Case& c : cases) {
    CAnalysisLimitsDoc doc(c.type);
    doc.stateVariableMode = 3;
    LimitsCircuitFacts facts;
    facts.stateFileInUse = c.stateFile;
    LimitsTypeControls controls(doc, nullptr, facts);
    controls.Initialize();
    EXPECT_EQ(controls.Combo(kCtlStateVariables)->items, c.items) << c.type << c.stateFile;
    // Retrace without its item falls back to Zero.
    EXPECT_EQ(doc.stateVariableMode, c.items.size() == 4 ? 3 : 0) << c.type << c.stateFile;
  }
  // The DC sweep has no such combo, so Combo gives a null pointer and its result must be checked
  // where the type may lack the control.
  CAnalysisLimitsDoc dc(2);
  LimitsTypeControls controls(dc, nullptr, LimitsCircuitFacts{});
  controls.Initialize();
  EXPECT_EQ(controls.Combo(kCtlStateVariables), nullptr);

  CAnalysisLimitsDoc tran(0);
  // Choosing Retrace, position 3, must start the retrace count again from 0.
  tran.retraceRun = 2;
  LimitsTypeControls t(tran, nullptr, LimitsCircuitFacts{});
  t.Initialize();
  t.Combo(kCtlStateVariables)->selection = 3;
  t.OnComboEvent(kCtlStateVariables, ComboEvent::kSelectionChange);
  EXPECT_EQ(tran.stateVariableMode, 3);
  EXPECT_EQ(tran.retraceRun, 0);
}

TEST(LimitsTypeControls, DCSweepVariablesWithModelParameters) {
  // The type table has to be filled before ModelTypeIndex can find NPN.
  InitModelTypeTable();
  const int npn = ModelTypeIndex("NPN");
  ASSERT_GE(npn, 0);
  std::vector<std::string> sweepable;
  // Builds the expected parameter list from the table itself: named entries with the lowest flag
  // bit set, in table order.
  for (int i = 0; i < ListedParamCount(npn); ++i)
    if (const ModelParameter* p = ModelParamRecord(npn, i); p && p->Name && (p->Flags & 1))
      sweepable.push_back(p->Name);
  // The test later picks the parameter at position 1, so two are needed.
  ASSERT_GE(sweepable.size(), 2u);

  CAnalysisLimitsDoc doc(2);
  doc.limitStrings[3] = "V1";
  doc.sweepMethod[1] = 0;
  RecordingDialog dialog;
  LimitsTypeControls controls(doc, &dialog, Circuit());
  controls.Initialize();
  LimitsCombo& first = *controls.Combo(FieldControl(3));
  // The order is TEMP, the parts in circuit order, the models, then the parameters. I1 is absent
  // here although the intermodulation source lists show it.
  EXPECT_EQ(first.items, (std::vector<std::string>{"TEMP", "R2", "R1", "V1", "NPN QMOD", "PARAM RVAL"}));
  EXPECT_EQ(first.items[first.selection], "V1");
  EXPECT_FALSE(controls.Combo(kCtlSweep1Param)->enabled);
  // The second variable and its parameter stay off while its method is None.
  EXPECT_FALSE(dialog.enabled[FieldControl(1)]);
  EXPECT_FALSE(dialog.enabled[kCtlSweep2Param]);

  // A model item, then one of its parameters.
  first.selection = first.Find("NPN QMOD");
  controls.OnComboEvent(FieldControl(3), ComboEvent::kSelectionChange);
  // Only the model item is stored at first, even though the parameter combo already shows its
  // first entry. The name in parentheses is added once a parameter is chosen.
  EXPECT_EQ(doc.limitStrings[3], "NPN QMOD");
  LimitsCombo& param = *controls.Combo(kCtlSweep1Param);
  EXPECT_TRUE(param.enabled);
  ASSERT_EQ(param.items, sweepable);
  EXPECT_EQ(param.selection, 0);
  param.selection = 1;
  controls.OnComboEvent(kCtlSweep1Param, ComboEvent::kSelectionChange);
  EXPECT_EQ(doc.limitStrings[3], "NPN QMOD(" + sweepable[1] + ")");
  EXPECT_GE(dialog.tempRules, 2);

  // A source chosen after the model takes no parameter of the model's.
  LimitsTypeControls other(doc, nullptr, Circuit());
  other.Initialize();
  LimitsCombo& source = *other.Combo(FieldControl(3));
  source.selection = source.Find("V1");
  other.OnComboEvent(FieldControl(3), ComboEvent::kSelectionChange);
  EXPECT_EQ(doc.limitStrings[3], "V1");
  EXPECT_FALSE(other.Combo(kCtlSweep1Param)->enabled);
  // Puts back the string that the choice of V1 has just overwritten, for the reopening below.
  doc.limitStrings[3] = "NPN QMOD(" + sweepable[1] + ")";

  // Reopened: the item in the combo, the parameter selected.
  LimitsTypeControls reopened(doc, nullptr, Circuit());
  reopened.Initialize();
  EXPECT_EQ(reopened.Combo(FieldControl(3))->text, "NPN QMOD");
  EXPECT_EQ(reopened.Combo(kCtlSweep1Param)->selection, 1);

  // Switching the second sweep on enables its variable.
  LimitsCombo& second = *controls.Combo(kCtlSecondStepMethod);
  second.selection = second.Find("Linear");
  controls.OnComboEvent(kCtlSecondStepMethod, ComboEvent::kSelectionChange);
  EXPECT_EQ(doc.sweepMethod[1], 1);
  EXPECT_TRUE(dialog.enabled[FieldControl(1)]);

  // A typed variable is cut to 100 characters.
  LimitsCombo& var2 = *controls.Combo(FieldControl(1));
  var2.text = std::string(150, 'X');
  // Losing the focus stores the typed text, which need not match an item.
  controls.OnComboEvent(FieldControl(1), ComboEvent::kKillFocus);
  EXPECT_EQ(doc.limitStrings[1].size(), 100u);
}

TEST(LimitsTypeControls, StabilityTakesTheFirstProbe) {
  CAnalysisLimitsDoc doc(5);
  // The default rows must exist first, so that the count checked below follows the probe change.
  ASSERT_EQ(doc.InitDefaultPlotRows(), 0);
  // Neither value is in its list. The unknown probe is replaced by the first one, P1, and the
  // unknown method falls back to position 0, Tian.
  doc.limitStrings[3] = "PX";
  doc.limitStrings[4] = "Other";
  LimitsTypeControls controls(doc, nullptr, Circuit());
  controls.Initialize();
  EXPECT_EQ(controls.Combo(FieldControl(3))->items, (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(doc.limitStrings[3], "P1");
  EXPECT_EQ(doc.PlotRowCount(), 3);  // the stability rows set up again
  const LimitsCombo& method = *controls.Combo(FieldControl(4));
  EXPECT_EQ(method.items, (std::vector<std::string>{"Tian", "Middlebrook"}));
  EXPECT_EQ(method.selection, 0);
}

TEST(LimitsTypeControls, NoiseInputAndFixedStep) {
  CAnalysisLimitsDoc ac(1);
  ac.limitStrings[4] = "NONE";
  LimitsTypeControls controls(ac, nullptr, Circuit());
  controls.Initialize();
  LimitsCombo& input = *controls.Combo(FieldControl(4));
  // I1 is not offered as a noise input, and the stored "NONE" differs in case from the item
  // "None".
  EXPECT_EQ(input.items, (std::vector<std::string>{"None", "V1"}));
  input.selection = 1;
  controls.OnComboEvent(FieldControl(4), ComboEvent::kSelectionChange);
  EXPECT_EQ(ac.limitStrings[4], "V1");
  // The qualified name picks the flag of the ACSweepLimits base.
  EXPECT_EQ(ac.ACSweepLimits::limitsChanged, 1);

  CAnalysisLimitsDoc tran(0);
  // The controls write through this pointer, so the variable must outlive them. It starts at 1 to
  // show that Initialize clears it when the circuit forbids a fixed step.
  std::int32_t fixedStep = 1;
  LimitsCircuitFacts facts;
  facts.forbidsFixedTimeStep = true;
  LimitsTypeControls locked(tran, nullptr, facts, &fixedStep);
  locked.Initialize();
  EXPECT_EQ(fixedStep, 0);
  EXPECT_FALSE(locked.fixedStepEnabled);
  EXPECT_FALSE(locked.fixedStepChecked);
  // A click on the locked control must not turn the step on again.
  locked.OnClick(kCtlFixedTimeStep);
  EXPECT_EQ(fixedStep, 0);
}

}  // namespace
}  // namespace orvx
