// The per-type controls of the analysis limits dialog without their
// windows: the combos of AC, DC, distortion and stability limits (their item
// lists from the circuit's active section, the field text each choice
// writes), the step-method, list-mode and state-variables combos with what a
// selection sets in the document, the DC sweep variables with their model
// parameter combos, the transient fixed-step lock and the intermodulation
// presets. The dialog mirrors each LimitsCombo into its own combo, sets the
// combo's text and selection from the user's action and reports the
// notification here.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plots/limits/limits_circuit_facts.h"

namespace orvx {

class CAnalysisLimitsDoc;

// Control ids (a field's combo is 17131 + field).
inline constexpr int kCtlFieldBase = 17131;
inline constexpr int kCtlStateVariables = 17113;
inline constexpr int kCtlStepMethod = 17114;        // first step method; harmonic: second list mode
inline constexpr int kCtlSecondStepMethod = 17117;  // DC
inline constexpr int kCtlHmListMode = 17120;
inline constexpr int kCtlImListMode = 17123;
inline constexpr int kCtlSweep1Param = 17150;
inline constexpr int kCtlSweep2Param = 17151;
inline constexpr int kCtlFixedTimeStep = 17158;
inline constexpr int kCtlCellButton1 = 17108, kCtlCellButton2 = 17109;
inline constexpr int kPresetIm13K = 17160, kPresetIm250 = 17161, kPresetIm60 = 17157;
inline constexpr std::size_t kSweepTextLimit = 100;

constexpr int FieldControl(int field) { return kCtlFieldBase + field; }

// Component kinds of the DC sweep variables.
bool IsDCSweepKind(int componentKind);

// One combo: its items (with their item data), the selected item (-1 none),
// the text of its edit, and whether it is enabled.
struct LimitsCombo {
  std::vector<std::string> items;
  std::vector<int> data;
  int selection = -1;
  std::string text;
  bool enabled = true;
  bool sorted = false;

  void Add(std::string item, int itemData = 0);
  // Index of the item (case ignored), -1 when none.
  int Find(const std::string& item) const;
  int SelectedData() const { return selection >= 0 && selection < (int)data.size() ? data[selection] : -1; }
  // Selects the item with the data; none when no item has it.
  void SelectData(int itemData);
};

enum class ComboEvent { kSelectionChange, kKillFocus, kSetFocus };

// What the dialog does for the controls (no-ops by default).
class ILimitsTypeDialog {
 public:
  virtual ~ILimitsTypeDialog() = default;
  virtual void DialogChanged() {}
  // The dialog's fields shown again from the document.
  virtual void RefillFields() {}
  virtual void FocusControl(int /*id*/, bool /*selectAll*/) {}
  virtual void EnableControl(int /*id*/, bool /*enable*/) {}
  // The rules of the dialog: DC Temp field, MaxChng, operating point,
  // RetraceRuns.
  virtual void ApplyTempRule() {}
  virtual void ApplyMaxChngRule() {}
  virtual void ApplyOperatingPointRule() {}
  virtual void ApplyRetraceRunsRule() {}
  // Document flags the run checks.
  virtual void SetStateChanged() {}
  virtual void ClearDistortionSetupValid() {}
};

class LimitsTypeControls {
 public:
  // fixedTimeStep: where the transient dialog keeps FixedTimeStep (null:
  // a member of this object).
  LimitsTypeControls(CAnalysisLimitsDoc& document, ILimitsTypeDialog* dialog, LimitsCircuitFacts facts,
                     std::int32_t* fixedTimeStep = nullptr);

  // The type's controls after the dialog's base initialisation.
  void Initialize();
  // A combo by control id; null when the type has none.
  LimitsCombo* Combo(int id);
  const std::map<int, LimitsCombo>& Combos() const { return combos_; }

  // Notifications: the dialog has set the combo's selection or text first.
  // false when the id is none of these controls'.
  bool OnComboEvent(int id, ComboEvent event);
  bool OnClick(int id);
  // A distortion text field (harmonic F0 and ISourceAmp, intermodulation
  // F2 and F2Level on every change, the others when their edit loses the
  // focus): true when the field is a distortion field (handled here).
  bool OnDistortionText(int field, const std::string& text);

  // The list builders.
  void FillStateVariablesCombo();
  void FillSourceCombo(int field);
  void FillResistorCombo(int field, bool withNone);
  void FillNoiseInputCombo();
  void FillProbeCombo();
  void FillMethodCombo();
  void FillSweepVariableCombos();
  // variable 0: the first sweep variable (I1), 1 the second (I2).
  void FillModelParamCombo(int variable);
  void ApplyIMPreset(const std::string& f1, const std::string& f2, const std::string& f1Level);
  // Rebuilds the distortion limits and fixed rows; not while refilling.
  void ApplyDistortionSetup();
  void SetRefilling(bool on) { refilling_ = on; }

  bool fixedStepEnabled = true;
  bool fixedStepChecked = false;
  // The model type each DC parameter combo lists (-1 none).
  int modelTypeOf[2] = {-1, -1};

 private:
  int Type() const;
  std::string& Field(int field);
  LimitsCombo& Make(int id);
  void FillCombo(int field, LimitsCombo& combo);
  void FillStepCombos();
  void FillListModeCombos();
  void CommitText(int field, const std::string& text);
  void CommitSweepVariable(int variable);
  bool SecondSweepOn() const;

  CAnalysisLimitsDoc& doc_;
  ILimitsTypeDialog* dialog_;
  ILimitsTypeDialog noDialog_;
  LimitsCircuitFacts facts_;
  std::int32_t ownFixedTimeStep_ = 0;
  std::int32_t* fixedTimeStep_;
  std::map<int, LimitsCombo> combos_;
  bool refilling_ = false;
};

}  // namespace orvx
