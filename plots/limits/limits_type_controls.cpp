/*
 * Holds the state of the type-specific limits controls and carries it between them and the limits
 * document. Initialize builds the combos for the document's analysis kind from the circuit facts,
 * and in places writes a default back into an empty or out-of-range document value. After that the
 * dialog puts the user's text or selection into a combo and calls OnComboEvent, OnClick or
 * OnDistortionText, which compare it with the document, store it, and tell the dialog which
 * dependent rules to apply. Resetting the run counter goes with changes to what is swept or
 * measured. A flag shared by all instances keeps a distortion or stability set-up from starting
 * another one while it runs.
 */
#include "plots/limits/limits_type_controls.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "catalog/model_types.h"
#include "core/str/str.h"
#include "plots/distortion/distortion_run.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/stability_plots.h"

namespace orvx {
namespace {

constexpr int kTransient = 0, kAC = 1, kDC = 2, kHarmonic = 3, kIntermod = 4, kStability = 5;
// Fields of the types.
constexpr int kAcNInput = 4;
// The first sweep variable sits in field 3 and the second in field 1, so the field order is the
// reverse of the sweep order.
constexpr int kDcI2 = 1, kDcI1 = 3;
constexpr int kStProbe = 3, kStMethod = 4;
constexpr int kHmSource = 1, kHmSourceRes = 3, kHmResLoad = 4;
constexpr int kImF1 = 0, kImF2 = 1, kImLOSource = 2, kImSource = 3, kImF1Level = 4, kImF2Level = 5,
              kImSourceRes = 6, kImResLoad = 7;
constexpr int kDefinitionKindHidden = 35;
constexpr int kSweepableParameter = 1;

// Set while a distortion or stability set-up runs (shared by every dialog).
bool g_setupBusy = false;

// The sizes are compared first because std::equal walks the whole of a and would read past the end
// of a shorter b.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Trimmed(std::string_view text) { return std::string(str_trim_blanks(text)); }

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper has undefined behaviour for negative char
  // values other than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The variable's text and its parameter: "NPN Q2N(BF)" -> "NPN Q2N", "BF".
std::pair<std::string, std::string> SplitSweepText(const std::string& text) {
  const std::size_t open = text.find('(');
  if (open == std::string::npos) return {text, ""};
  // A missing closing bracket is accepted: "NPN Q2N(BF" still gives "BF", since the rest of the
  // text is taken.
  const std::size_t close = text.find(')', open);
  return {text.substr(0, open),
          text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1)};
}

// The sweep variable combos and their parameter combos, by variable.
constexpr int kSweepCombo[2] = {FieldControl(kDcI1), FieldControl(kDcI2)};
// These tables are indexed by sweep variable, 0 for the first and 1 for the second, and must stay
// in step with each other.
constexpr int kParamCombo[2] = {kCtlSweep1Param, kCtlSweep2Param};
constexpr int kSweepField[2] = {kDcI1, kDcI2};

// Clears the flag on every way out of a set-up, exceptions included. The destructor sets false
// rather than the earlier value, so callers test g_setupBusy before making one; a nested object
// would end the outer guard early.
class Busy {
 public:
  Busy() { g_setupBusy = true; }
  ~Busy() { g_setupBusy = false; }
};

}  // namespace

bool IsDCSweepKind(int kind) { return kind == 2 || kind == 30 || kind == 35 || kind == 37 || kind == 154; }

// Items and data grow together, so one selection index is valid for both.
void LimitsCombo::Add(std::string item, int itemData) {
  items.push_back(std::move(item));
  data.push_back(itemData);
}

int LimitsCombo::Find(const std::string& item) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i], item)) return static_cast<int>(i);
  return -1;
}

// Looks up by item data, not position: with Linear, Log, List carrying 1, 2, 3, the value 3
// selects index 2, and 0 selects nothing.
void LimitsCombo::SelectData(int itemData) {
  const auto it = std::find(data.begin(), data.end(), itemData);
  selection = it == data.end() ? -1 : static_cast<int>(it - data.begin());
}

// Null arguments are replaced by members of this object, so the other methods can use both
// pointers without a check. The document, and a dialog or time step that is passed in, must
// outlive the controls.
LimitsTypeControls::LimitsTypeControls(CAnalysisLimitsDoc& document, ILimitsTypeDialog* dialog,
                                       LimitsCircuitFacts facts, std::int32_t* fixedTimeStep)
    : doc_(document),
      dialog_(dialog ? dialog : &noDialog_),
      facts_(std::move(facts)),
      fixedTimeStep_(fixedTimeStep ? fixedTimeStep : &ownFixedTimeStep_) {}

int LimitsTypeControls::Type() const { return doc_.analysisKind; }

// The index is not checked here, so callers must pass a field of the current type.
std::string& LimitsTypeControls::Field(int field) {
  return doc_.limitStrings[static_cast<std::size_t>(field)];
}

// Resets a combo in place if the id already exists. Map elements stay put on insertion, so
// references to other combos remain valid.
LimitsCombo& LimitsTypeControls::Make(int id) {
  LimitsCombo& combo = combos_[id];
  combo = LimitsCombo{};
  return combo;
}

LimitsCombo* LimitsTypeControls::Combo(int id) {
  const auto it = combos_.find(id);
  return it == combos_.end() ? nullptr : &it->second;
}

bool LimitsTypeControls::SecondSweepOn() const { return doc_.sweepMethod[1] != 0; }

void LimitsTypeControls::Initialize() {
  switch (Type()) {
    case kTransient:
      if (facts_.forbidsFixedTimeStep) *fixedTimeStep_ = 0;
      fixedStepEnabled = !facts_.forbidsFixedTimeStep;
      dialog_->EnableControl(kCtlFixedTimeStep, fixedStepEnabled);
      fixedStepChecked = *fixedTimeStep_ != 0;
      break;
    case kAC:
      FillNoiseInputCombo();
      break;
    case kDC:
      modelTypeOf[0] = modelTypeOf[1] = -1;
      // Must come first: it creates the combos the next lines dereference and stores a default
      // variable in an empty field, which FillModelParamCombo then reads. It also copies a fresh
      // enabled state over both combos, so the second one's state is set afterwards.
      FillSweepVariableCombos();
      Combo(kSweepCombo[1])->enabled = SecondSweepOn();
      dialog_->EnableControl(kSweepCombo[1], SecondSweepOn());
      FillModelParamCombo(0);
      FillModelParamCombo(1);
      break;
    case kHarmonic:
      FillSourceCombo(kHmSource);
      FillResistorCombo(kHmSourceRes, false);
      FillResistorCombo(kHmResLoad, false);
      break;
    case kIntermod:
      FillSourceCombo(kImLOSource);
      FillSourceCombo(kImSource);
      FillResistorCombo(kImSourceRes, true);
      FillResistorCombo(kImResLoad, false);
      break;
    case kStability:
      FillProbeCombo();
      FillMethodCombo();
      break;
    // Other kinds leave before the shared combos below are built.
    default:
      return;
  }
  FillStepCombos();
  FillListModeCombos();
  if (Type() != kDC) FillStateVariablesCombo();
}

void LimitsTypeControls::FillStepCombos() {
  // The stored value is matched against item data, because the list may lack its first item: for
  // stability, Linear is at index 0 but stands for 1.
  const auto fill = [&](int id, bool firstItem, const char* first, int value) {
    LimitsCombo& combo = Make(id);
    if (firstItem) combo.Add(first, 0);
    combo.Add("Linear", 1);
    combo.Add("Log", 2);
    combo.Add("List", 3);
    combo.SelectData(value);
  };
  switch (Type()) {
    case kAC:
      fill(kCtlStepMethod, true, "Auto", doc_.chosenMethod);
      break;
    case kStability:
      fill(kCtlStepMethod, false, "", doc_.chosenMethod);
      break;
    case kDC:
      fill(kCtlStepMethod, true, "Auto", doc_.sweepMethod[0]);
      fill(kCtlSecondStepMethod, true, "None", doc_.sweepMethod[1]);
      break;
    default:
      break;
  }
}

void LimitsTypeControls::FillListModeCombos() {
  const auto fill = [&](int id, int value) {
    LimitsCombo& combo = Make(id);
    // Here the data equals the position and the order differs from the step methods: 1 is List and
    // 2 is Log, where a step method uses 2 for Log and 3 for List.
    for (const char* item : {"Linear", "List", "Log"}) combo.Add(item, static_cast<int>(combo.items.size()));
    combo.selection = value >= 0 && value < 3 ? value : -1;
  };
  if (Type() == kHarmonic) {
    fill(kCtlHmListMode, doc_.ampMethod);
    fill(kCtlStepMethod, doc_.freqMethod);
  } else if (Type() == kIntermod) {
    fill(kCtlImListMode, doc_.ampMethod);
  }
}

// The mode is used directly as the item index, so items must be added in this order. Retrace can
// be 3 because its condition also implies that Leave was added.
void LimitsTypeControls::FillStateVariablesCombo() {
  LimitsCombo& combo = Make(kCtlStateVariables);
  combo.Add("Zero", 0);
  combo.Add("Read", 1);
  const int type = Type();
  if (type == kAC || type == kStability ||
      ((type == kTransient || type == kHarmonic || type == kIntermod) && !facts_.stateFileInUse))
    combo.Add("Leave", 2);
  if (type == kTransient && !facts_.stateFileInUse) combo.Add("Retrace", 3);
  // A stored mode can be missing from the current list. A transient document with mode 3 and a
  // state file in use has just two items, so the mode falls back to 0, Zero.
  if (doc_.stateVariableMode < 0 || doc_.stateVariableMode >= static_cast<int>(combo.items.size()))
    doc_.stateVariableMode = 0;
  combo.selection = doc_.stateVariableMode;
}

// An empty field takes the first item, and that choice is written to the document. A text that is
// not in the list is kept and shown with no selection, so a name the circuit no longer has is not
// lost.
void LimitsTypeControls::FillCombo(int field, LimitsCombo& combo) {
  std::string& stored = Field(field);
  if (stored.empty() && !combo.items.empty()) {
    combo.selection = 0;
    stored = combo.items[0];
  } else {
    combo.selection = combo.Find(stored);
  }
  combo.text = stored;
}

void LimitsTypeControls::FillSourceCombo(int field) {
  LimitsCombo& combo = Make(FieldControl(field));
  // Being first, "None" becomes the default when the field is empty.
  if (Type() == kIntermod && field == kImLOSource) combo.Add("None");
  for (const LimitsPartFact& part : facts_.parts)
    if (facts_.PartTakesPart(part) && part.distortionSource) combo.Add(part.name);
  FillCombo(field, combo);
}

void LimitsTypeControls::FillResistorCombo(int field, bool withNone) {
  LimitsCombo& combo = Make(FieldControl(field));
  combo.sorted = true;
  std::vector<std::string> names;
  for (const LimitsPartFact& part : facts_.parts)
    if (facts_.PartTakesPart(part) && part.componentKind == kKindResistor) names.push_back(part.name);
  std::sort(names.begin(), names.end());
  // Added after the sort so that it stays ahead of the names and serves as the default.
  if (withNone) combo.Add("None");
  for (std::string& name : names) combo.Add(std::move(name));
  FillCombo(field, combo);
}

void LimitsTypeControls::FillNoiseInputCombo() {
  LimitsCombo& combo = Make(FieldControl(kAcNInput));
  combo.Add("None");
  for (const LimitsPartFact& part : facts_.parts) {
    const int k = part.componentKind;
    const bool kind = k == 11 || k == 13 || k == 16 || k == 17 || k == 30 || k == 154;
    if (kind && part.hasValueOrModel && facts_.PartTakesPart(part)) combo.Add(part.name);
  }
  FillCombo(kAcNInput, combo);
}

void LimitsTypeControls::FillProbeCombo() {
  LimitsCombo& combo = Make(FieldControl(kStProbe));
  for (const LimitsPartFact& part : facts_.parts)
    if (facts_.PartTakesPart(part) && part.componentKind == kKindLoopProbe) combo.Add(part.name);
  combo.selection = combo.Find(Field(kStProbe));
  combo.text = Field(kStProbe);
  // An empty or outdated probe name is replaced by the first probe. The text is set before the
  // event is raised, because OnComboEvent commits that text and then sets up the stability plots.
  // Without any probe the stored name stays as it is.
  if (combo.selection < 0 && !combo.items.empty()) {
    combo.selection = 0;
    combo.text = combo.items[0];
    OnComboEvent(FieldControl(kStProbe), ComboEvent::kKillFocus);
  }
}

void LimitsTypeControls::FillMethodCombo() {
  LimitsCombo& combo = Make(FieldControl(kStMethod));
  combo.Add("Tian");
  combo.Add("Middlebrook");
  // An unknown or empty method shows as the first item; the document field is left alone until an
  // event commits it.
  combo.selection = std::max(0, combo.Find(Field(kStMethod)));
  combo.text = combo.items[static_cast<std::size_t>(combo.selection)];
}

void LimitsTypeControls::FillSweepVariableCombos() {
  LimitsCombo list;
  list.Add("TEMP");
  for (const LimitsPartFact& part : facts_.parts)
    if (facts_.PartTakesPart(part) && IsDCSweepKind(part.componentKind) && part.hasValueOrModel)
      list.Add(part.name);
  // Models are merged by type and name with case ignored, so "NPN Q1" and "npn q1" give one item,
  // spelled as the first one found.
  std::set<std::string> seen;
  for (const LimitsModelFact& model : facts_.models) {
    if (!model.usedInActiveSection) continue;
    std::string item = model.typeKeyword + " " + model.name;
    if (seen.insert(Upper(item)).second) list.Add(std::move(item));
  }
  // Lists just plain parameters: definitions with arguments and functions are left out.
  for (const LimitsDefinitionFact& d : facts_.definitions)
    if (d.arguments.empty() && !d.isFunction && d.kind != kDefinitionKindHidden && d.parameter &&
        facts_.SectionEnabled(d.section))
      list.Add("PARAM " + d.name);
  for (int v = 0; v < 2; ++v) {
    LimitsCombo& combo = Make(kSweepCombo[v]);
    combo = list;
    std::string& stored = Field(kSweepField[v]);
    // TEMP is the first item, so an empty sweep field becomes TEMP.
    if (stored.empty() && !combo.items.empty()) stored = combo.items[0];
    // The combo shows the variable without its parameter: "NPN Q2N(BF)" shows "NPN Q2N", and BF
    // goes to the parameter combo.
    combo.text = SplitSweepText(stored).first;
    combo.selection = combo.Find(Trimmed(combo.text));
  }
}

// Derives the model type from the first word of the stored sweep text and lists that type's
// sweepable parameters. It reads the document field, so the field must be stored before the call.
void LimitsTypeControls::FillModelParamCombo(int v) {
  LimitsCombo* existing = Combo(kParamCombo[v]);
  LimitsCombo& combo = existing ? *existing : Make(kParamCombo[v]);
  const std::string& text = Field(kSweepField[v]);
  const std::string keyword = Upper(text.substr(0, text.find(' ')));
  // Text without a blank, such as "TEMP", cannot name a model and gives -1.
  const int type = text.find(' ') == std::string::npos ? -1 : ModelTypeIndex(keyword);
  // Set before the early return below, since switching the second sweep on or off changes this
  // even when the model type stays the same.
  combo.enabled = type >= 0 && (v == 0 || SecondSweepOn());
  dialog_->EnableControl(kParamCombo[v], combo.enabled);
  // With the same type the list and the user's chosen parameter are kept.
  if (existing && type == modelTypeOf[v]) return;
  combo.items.clear();
  combo.data.clear();
  combo.selection = -1;
  combo.text.clear();
  modelTypeOf[v] = type;
  if (type < 0) return;
  for (int i = 0; i < ListedParamCount(type); ++i) {
    const ModelParameter* p = ModelParamRecord(type, i);
    if (p && p->Name && (p->Flags & kSweepableParameter)) combo.Add(p->Name, i);
  }
  if (combo.items.empty()) return;
  // A missing or unknown parameter selects the first one listed.
  combo.selection = std::max(0, combo.Find(Trimmed(SplitSweepText(text).second)));
  combo.text = combo.items[static_cast<std::size_t>(combo.selection)];
}

void LimitsTypeControls::CommitText(int field, const std::string& text) {
  if (text == Field(field)) return;
  doc_.limitsChanged = 1;
  // The AC base class has its own flag of the same name, reached by qualifying it, so both are
  // set.
  if (Type() == kAC) doc_.ACSweepLimits::limitsChanged = 1;
  Field(field) = Trimmed(text);
  doc_.MarkCircuitModified();
  dialog_->DialogChanged();
}

void LimitsTypeControls::CommitSweepVariable(int v) {
  LimitsCombo& variable = *Combo(kSweepCombo[v]);
  LimitsCombo* parameter = Combo(kParamCombo[v]);
  // The limit applies to the variable alone; the parameter is added afterwards and can make the
  // stored text longer.
  std::string text = variable.text.substr(0, kSweepTextLimit);
  // The parameter belongs to the model type its combo lists: a variable
  // that is no longer a model of that type takes none.
  const std::size_t blank = text.find(' ');
  const int type = blank == std::string::npos ? -1 : ModelTypeIndex(Upper(text.substr(0, blank)));
  // "NPN Q2N" with BF chosen is stored as "NPN Q2N(BF)". After a change to a PNP model,
  // modelTypeOf still holds the NPN type, so the old parameter is dropped and the list is refilled
  // below.
  if (parameter && !parameter->text.empty() && type >= 0 && type == modelTypeOf[v])
    text = Trimmed(text) + "(" + parameter->text + ")";
  if (text != Field(kSweepField[v])) {
    doc_.limitsChanged = 1;
    Field(kSweepField[v]) = Trimmed(text);
    doc_.MarkCircuitModified();
    // Has to follow the assignment, as it takes the model type from the field.
    FillModelParamCombo(v);
    doc_.runCounter = 0;
  }
  dialog_->ApplyTempRule();
}

bool LimitsTypeControls::OnComboEvent(int id, ComboEvent event) {
  LimitsCombo* combo = Combo(id);
  if (!combo) return false;
  const int type = Type();
  const bool selection = event == ComboEvent::kSelectionChange;
  // A selection puts the chosen item into the edit first.
  if (selection && combo->selection >= 0 && combo->selection < static_cast<int>(combo->items.size()) &&
      id != kCtlStateVariables && id != kCtlStepMethod && id != kCtlSecondStepMethod &&
      id != kCtlHmListMode && id != kCtlImListMode)
    combo->text = combo->items[static_cast<std::size_t>(combo->selection)];

  if (id == kCtlStateVariables) {
    // Focus events on this combo are reported as handled but change nothing.
    if (!selection) return true;
    const int before = doc_.stateVariableMode;
    doc_.stateVariableMode = std::max(0, combo->selection);
    doc_.retraceRun = 0;
    if (before != doc_.stateVariableMode) dialog_->SetStateChanged();
    doc_.MarkCircuitModified();
    dialog_->DialogChanged();
    dialog_->ApplyOperatingPointRule();
    dialog_->ApplyRetraceRunsRule();
    return true;
  }
  if (id == kCtlStepMethod) {
    if (!selection) return true;
    bool changed = false;
    // Harmonic limits use this id for the frequency list mode, which stores the position; the
    // other types store the item data.
    if (type == kHarmonic) {
      changed = doc_.freqMethod != combo->selection;
      doc_.freqMethod = combo->selection;
      if (changed) dialog_->ClearDistortionSetupValid();
    } else {
      std::int32_t& method = type == kDC ? doc_.sweepMethod[0] : doc_.chosenMethod;
      changed = method != combo->SelectedData();
      method = combo->SelectedData();
    }
    if (changed) doc_.runCounter = 0;
    doc_.MarkCircuitModified();
    dialog_->DialogChanged();
    if (type == kAC || type == kDC) dialog_->ApplyMaxChngRule();
    return true;
  }
  if (id == kCtlSecondStepMethod) {
    if (event == ComboEvent::kSetFocus) {
      dialog_->EnableControl(kCtlCellButton1, false);
      dialog_->EnableControl(kCtlCellButton2, false);
      return true;
    }
    if (!selection) return true;
    // Compared before the assignment below, so that choosing the same method again keeps the run
    // counter.
    if (doc_.sweepMethod[1] != combo->SelectedData()) doc_.runCounter = 0;
    doc_.sweepMethod[1] = combo->SelectedData();
    dialog_->ApplyTempRule();
    // SecondSweepOn reads the method just stored, so both combos of the second sweep are updated
    // after it.
    Combo(kSweepCombo[1])->enabled = SecondSweepOn();
    dialog_->EnableControl(kSweepCombo[1], SecondSweepOn());
    FillModelParamCombo(1);
    return true;
  }
  if (id == kCtlHmListMode || id == kCtlImListMode) {
    if (!selection) return true;
    if (doc_.ampMethod != combo->selection) {
      doc_.ampMethod = combo->selection;
      doc_.runCounter = 0;
      dialog_->ClearDistortionSetupValid();
      doc_.MarkCircuitModified();
      dialog_->DialogChanged();
    }
    return true;
  }
  if (type == kDC) {
    // The other DC combos have returned above, so what remains is a variable or parameter combo,
    // and anything not of the first sweep belongs to the second.
    const int v = (id == kSweepCombo[0] || id == kParamCombo[0]) ? 0 : 1;
    if (event == ComboEvent::kSetFocus) {
      dialog_->EnableControl(kCtlCellButton1, false);
      dialog_->EnableControl(kCtlCellButton2, false);
      dialog_->ApplyTempRule();
      return true;
    }
    CommitSweepVariable(v);
    return true;
  }
  if (event == ComboEvent::kSetFocus) return true;
  // What is left are field combos, whose id gives the field: 17134 - 17131 = 3, the stability
  // probe.
  const int field = id - kCtlFieldBase;
  if (type == kAC) {
    CommitText(field, combo->text);
    return true;
  }
  if (type == kStability) {
    // Must be read before CommitText, which makes the field and the combo text agree.
    const bool changed = combo->text != Field(field);
    CommitText(field, combo->text);
    if (changed && !g_setupBusy) {
      Busy busy;
      SetupStabilityPlots(doc_);
    }
    doc_.runCounter = 0;
    return true;
  }
  if (type == kHarmonic || type == kIntermod) {
    OnDistortionText(field, combo->text);
    return true;
  }
  return false;
}

// The new text is stored before the set-up runs, because the set-up is handed the document rather
// than the text. Unchanged text returns true without touching the run counter or the set-up state.
bool LimitsTypeControls::OnDistortionText(int field, const std::string& text) {
  const int type = Type();
  if (type != kHarmonic && type != kIntermod) return false;
  if (field < 0 || field >= GetLimitFieldCount(type)) return false;
  if (text == Field(field)) return true;
  dialog_->ClearDistortionSetupValid();
  doc_.runCounter = 0;
  Field(field) = text;
  ApplyDistortionSetup();
  doc_.limitsChanged = 1;
  doc_.MarkCircuitModified();
  return true;
}

bool LimitsTypeControls::OnClick(int id) {
  if (Type() == kTransient && id == kCtlFixedTimeStep) {
    // When the circuit forbids a fixed step the click is consumed without toggling.
    if (!fixedStepEnabled) return true;
    fixedStepChecked = !fixedStepChecked;
    *fixedTimeStep_ = fixedStepChecked ? 1 : 0;
    doc_.MarkCircuitModified();
    dialog_->DialogChanged();
    return true;
  }
  if (Type() != kIntermod) return false;
  switch (id) {
    case kPresetIm13K:
      ApplyIMPreset("13KHz", "14KHz", "1");
      return true;
    case kPresetIm250:
      ApplyIMPreset("250", "8KHz", "4");
      return true;
    case kPresetIm60:
      ApplyIMPreset("60", "7KHz", "4");
      return true;
    default:
      return false;
  }
}

void LimitsTypeControls::ApplyIMPreset(const std::string& f1, const std::string& f2,
                                       const std::string& f1Level) {
  Field(kImF1) = f1;
  Field(kImF2) = f2;
  Field(kImF1Level) = f1Level;
  Field(kImF2Level) = "100m,1m,2";
  // 2 is Log in the list-mode combo, whose selection is set to match below.
  doc_.ampMethod = 2;
  // Refilling the edits can report each one as changed while others still show old text; the flag
  // makes ApplyDistortionSetup return during that time.
  refilling_ = true;
  dialog_->RefillFields();
  refilling_ = false;
  if (LimitsCombo* combo = Combo(kCtlImListMode)) combo->selection = 2;
  doc_.runCounter = 0;
  doc_.MarkCircuitModified();
  dialog_->DialogChanged();
  dialog_->FocusControl(FieldControl(kImF2Level), true);
}

void LimitsTypeControls::ApplyDistortionSetup() {
  const int type = Type();
  // The test comes before the Busy object is made, so a call arriving during a running set-up
  // leaves that set-up's flag in place.
  if ((type != kHarmonic && type != kIntermod) || refilling_ || g_setupBusy) return;
  Busy busy;
  SetDistLimits(doc_, doc_.Context(), 0, 0, 0);
}

}  // namespace orvx
