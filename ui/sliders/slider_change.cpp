#include "ui/sliders/slider_change.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/analysis/value_change_list.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/analysis_statement_state.h"
#include "engine/analysis/stepping/back_annotation.h"
#include "ui/documents/schematic_run.h"

namespace orvx {

SliderCircuit::SliderCircuit(CCirDoc& schematic) : schematic_(schematic) {}

SliderCircuit::~SliderCircuit() { Release(); }

CThread* SliderCircuit::Context() {
  if (context_) return context_;
  CSchematicRunDoc* run = SchematicRunDocumentOf(schematic_);
  if (!run || run->Busy()) return nullptr;
  CThread* context = GetDocThread(run);
  if (!context) return nullptr;
  // The circuit of the analysis shown is generated already and stays as
  // its run left it; any other is taken as drawn for this operation.
  generated_ = CurrentAnalysis().circuitDocument != run;
  if (generated_ && run->TakeRunCircuit() != 0) return nullptr;
  dialect_ = context->spiceDialect;
  context->spiceDialect = schematic_.fileSettings.spiceType;
  lent_ = LendEditors(*context, schematic_.circuit);
  context_ = context;
  if (generated_) {
    // Parts are found among the generated devices.
    GenerationServices().SetAnalysisTarget(*context, 0);
    if (generate(*context, 0, kGenTool) != 0) {
      Release();
      return nullptr;
    }
  }
  return context_;
}

void SliderCircuit::Release() {
  if (!context_) return;
  ReturnEditors(*context_, schematic_.circuit, lent_);
  if (generated_) {
    // The generation's lists end where the schematic's do again before
    // the schematic changes.
    GenerationServices().SetAnalysisTarget(*context_, -1);
    if (CSchematicRunDoc* run = ExistingSchematicRunDocument(schematic_)) run->ForgetBorrowedLists();
  }
  lent_.clear();
  context_->spiceDialect = dialect_;
  context_ = nullptr;
}

CThread* SliderDisplayContext(CCirDoc& document) {
  CSchematicRunDoc* run = ExistingSchematicRunDocument(document);
  return run && CurrentAnalysis().circuitDocument == run && !run->Busy() ? GetDocThread(run) : nullptr;
}

int CurrentSliderList(CCirDoc& document) {
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  CSchematicRunDoc* run = ExistingSchematicRunDocument(document);
  if (!run || analysis.circuitDocument != run) return -1;
  if (analysis.dynamicMode == kSliderListDynamicAC || analysis.dynamicMode == kSliderListDynamicDC)
    return analysis.dynamicMode;
  return analysis.currentKind >= 0 && analysis.currentKind < kSliderListCount ? analysis.currentKind : -1;
}

void MarkSliderEdit(CCirDoc& document) {
  document.DocumentChanged();
  // The next run generates the circuit anew with the changed value.
  if (CSchematicRunDoc* run = ExistingSchematicRunDocument(document)) {
    run->MarkCircuitModified();
    if (CThread* context = GetDocThread(run)) context->regenerateFlag = 1;
  }
}

double EvaluateSliderText(CThread* context, const std::string& text) {
  const std::string_view t = str_trim_blanks(text);
  if (t.empty()) return 0;
  std::string error;
  const double v = EvaluateTextInContext(std::string(t).c_str(), &error, context, -1, 0, 0);
  return error.empty() && std::isfinite(v) ? v : 0;
}

SliderEvaluator SliderEvaluatorOf(CThread* context) {
  return [context](const std::string& text) { return EvaluateSliderText(context, text); };
}

namespace {

ComponentItem* PartNamed(CCirDoc& document, std::string_view name) {
  for (CNode* n = document.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemComponent && str_equal_nocase(GetAttributeText(item, kAttrIdPart), name))
      return static_cast<ComponentItem*>(item);
  }
  return nullptr;
}

}  // namespace

int BindSlider(SliderRecord& slider, CThread& context) {
  slider.hasValue = 0;
  slider.boundItem = nullptr;
  ParamRef ref;
  ref.SetText(slider.Link);
  ref.fromText = "1";
  ref.toText = "2";
  ref.stepText = "1";
  ref.flags |= 0x10;
  const int code = ParamRef::Bind(ref, context, 0, 0);
  if (code != 0 || !ref.bound) return code != 0 ? code : -1;
  slider.hasValue = 1;
  slider.current = ref.value;
  if (slider.document) {
    const std::string& link = slider.Link;
    const std::size_t cut = link.find_first_of(" (");
    if (cut == std::string::npos || link[cut] == '(')
      slider.boundItem = PartNamed(*slider.document, str_trim_blanks(link.substr(0, cut)));
  }
  return 0;
}

std::string SliderValueText(const SliderRecord& slider, double value) {
  std::string text = FormatNumber(value, slider.format.digits, slider.format.letter, kSliderNumberOptions);
  return std::string(str_trim_blanks(text));
}

SliderState BarSliderState(const SliderRecord& slider, CThread* context) {
  const SliderEvaluator evaluate = SliderEvaluatorOf(context);
  SliderState state;
  state.range = BarSliderRange(slider, evaluate);
  state.step = ParseSliderStepSize(slider.StepSize, evaluate);
  if (slider.method & kSliderList) state.list = SliderListValues(slider.List, evaluate);
  return state;
}

int SetBarSliderValue(SliderRecord& slider, double value, bool barVisible, bool analysisOpen) {
  if (!slider.document) return 0;
  CCirDoc& document = *slider.document;
  std::optional<SliderCircuit> circuit(std::in_place, document);
  CThread* context = circuit->Context();
  const SliderRange range = BarSliderRange(slider, SliderEvaluatorOf(context));
  value = std::clamp(value, range.min, range.max);
  if ((slider.hasValue && value == slider.current) || !barVisible || !analysisOpen || !context) return 0;
  if (BindSlider(slider, *context) != 0 || !slider.hasValue) return 0;
  if (value == slider.current) return 0;
  const std::string text = SliderValueText(slider, value);
  const std::string label = std::string(kSliderUndoLabel) + slider.Link + " to " + text;
  // The step records the schematic as drawn, without the generation's
  // borrowed lists.
  circuit.reset();
  document.SaveUndo(label.c_str());
  circuit.emplace(document);
  context = circuit->Context();
  if (!context) return 0;
  ValueChange change;
  change.Target = slider.Link;
  change.NewValue = text;
  ValueChangeList list;
  list.Entries = &change;
  list.Count = 1;
  list.Format = &slider.format;
  BackAnnotate(*context, list);
  list.Free();
  slider.current = value;
  circuit.reset();
  MarkSliderEdit(document);
  return 1;
}

void MakeSliderDefault(SliderRecord& slider) {
  slider.Default = SliderValueText(slider, slider.hasValue ? slider.current : 0);
  if (slider.document) slider.document->modified = true;
}

double SliderDefaultValue(SliderRecord& slider) {
  if (!slider.document) return 0;
  SliderCircuit circuit(*slider.document);
  return EvaluateSliderText(circuit.Context(), slider.Default);
}

}  // namespace orvx
