/*
 * Gives a slider a usable circuit, reads the parameter its link names, and writes changed values
 * back. SliderCircuit does the borrowing: Context() prepares the run context on first use and
 * Release() undoes that, so a pointer from Context() is good only until Release(). BindSlider
 * refreshes the slider's current value from that context, and SetBarSliderValue combines both with
 * an undo step and ends in MarkSliderEdit, which flags the contexts for regeneration. Schematics
 * and SPICE texts take separate paths nearly throughout: a schematic lends its editors and may be
 * generated here, while a text uses the circuit its shown analysis left.
 */
#include "shell/sliders/slider_change.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/back_annotation.h"
#include "engine/analysis/value_change_list.h"
#include "engine/context/analysis_statement_state.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

SliderCircuit::SliderCircuit(CDoc& document) : document_(document) {}

SliderCircuit::~SliderCircuit() { Release(); }

namespace {

// A text's run is under way or its circuit is being generated.
bool TextBusy(CCTDoc& text) {
  // Generation shows in the text's own context, whereas the run flag is global and counts only
  // when the shown analysis belongs to this text.
  CThread* zero = GetDocThread(&text);
  if (zero && zero->generation.generating) return true;
  return RunFlags().runActive.load() != 0 && CurrentAnalysis().circuitDocument == &text;
}

}  // namespace

// Success is cached in context_ until Release(). A null result is not, so a later call tries
// again.
CThread* SliderCircuit::Context() {
  if (context_) return context_;
  if (CCTDoc* text = SliderText(&document_)) {
    // A text's circuit is the one its shown analysis generated from the
    // text: nothing to take or lend.
    if (CurrentAnalysis().circuitDocument != text || TextBusy(*text)) return nullptr;
    // generated_ stays false and lent_ empty on this path, so Release() has only the dialect to
    // put back.
    context_ = GetDocThread(text);
    if (context_) dialect_ = context_->spiceDialect;
    return context_;
  }
  CCirDoc* schematic = SliderSchematic(&document_);
  CSchematicRunDoc* run = schematic ? SchematicRunDocumentOf(*schematic) : nullptr;
  if (!run || run->Busy()) return nullptr;
  CThread* context = GetDocThread(run);
  if (!context) return nullptr;
  // The circuit of the analysis shown is generated already and stays as
  // its run left it; any other is taken as drawn for this operation.
  generated_ = CurrentAnalysis().circuitDocument != run;
  // Leaving here with context_ still null is fine: nothing has been lent or overwritten yet, and
  // Release() then does nothing.
  if (generated_ && run->TakeRunCircuit() != 0) return nullptr;
  dialect_ = context->spiceDialect;
  context->spiceDialect = schematic->fileSettings.spiceType;
  lent_ = LendEditors(*context, schematic->circuit);
  // Set before generating, because Release() returns at once on a null context_. A failed
  // generate() below depends on it to get the editors and the dialect back.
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

// May be called repeatedly: the first call clears context_ and later ones, the destructor's
// included, return at once. generated_ keeps its value, but Context() sets it again for a
// schematic.
void SliderCircuit::Release() {
  if (!context_) return;
  if (CCirDoc* schematic = SliderSchematic(&document_)) {
    ReturnEditors(*context_, schematic->circuit, lent_);
    if (generated_) {
      // The generation's lists end where the schematic's do again before
      // the schematic changes.
      GenerationServices().SetAnalysisTarget(*context_, -1);
      if (CSchematicRunDoc* run = ExistingSchematicRunDocument(*schematic)) run->ForgetBorrowedLists();
    }
  }
  lent_.clear();
  context_->spiceDialect = dialect_;
  context_ = nullptr;
}

// Looks up a schematic's run document without creating one, so asking has no side effect on a
// schematic that was never run.
CCTDoc* SliderRunDocument(CDoc& document) {
  if (CCTDoc* text = SliderText(&document)) return text;
  CCirDoc* schematic = SliderSchematic(&document);
  return schematic ? ExistingSchematicRunDocument(*schematic) : nullptr;
}

CThread* SliderDisplayContext(CDoc& document) {
  CCTDoc* run = SliderRunDocument(document);
  if (!run || CurrentAnalysis().circuitDocument != run) return nullptr;
  if (CCTDoc* text = SliderText(&document)) return TextBusy(*text) ? nullptr : GetDocThread(text);
  // The cast holds because a document that is not a text can only have got its run from
  // ExistingSchematicRunDocument.
  return static_cast<CSchematicRunDoc*>(run)->Busy() ? nullptr : GetDocThread(run);
}

int CurrentSliderList(CDoc& document) {
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  CCTDoc* run = SliderRunDocument(document);
  if (!run || analysis.circuitDocument != run) return -1;
  // The dynamic modes are tested first, so they win over currentKind while one is on. A kind
  // outside 0 .. kSliderListCount - 1 has no list and gives -1.
  if (analysis.dynamicMode == kSliderListDynamicAC || analysis.dynamicMode == kSliderListDynamicDC)
    return analysis.dynamicMode;
  return analysis.currentKind >= 0 && analysis.currentKind < kSliderListCount ? analysis.currentKind : -1;
}

void MarkSliderEdit(CDoc& document) {
  if (CCTDoc* text = SliderText(&document)) {
    // An edit of the text: modified, every kind's state file stale, and
    // the next run reads the text again.
    text->SetChanged();
    text->MarkStateFilesStale(1);
    // Slots of the thread table can be empty, and so can the table itself. Each context present is
    // flagged, not just the first.
    for (int i = 0; i < text->threadCapacity; ++i)
      if (text->threads && text->threads[i]) text->threads[i]->regenerateFlag = 1;
    return;
  }
  CCirDoc* schematic = SliderSchematic(&document);
  if (!schematic) return;
  schematic->DocumentChanged();
  // The next run generates the circuit anew with the changed value.
  if (CSchematicRunDoc* run = ExistingSchematicRunDocument(*schematic)) {
    run->MarkCircuitModified();
    if (CThread* context = GetDocThread(run)) context->regenerateFlag = 1;
  }
}

// Blank text, an evaluation error, infinity and NaN all give 0, so a caller cannot tell a failure
// from a real zero.
double EvaluateSliderText(CThread* context, const std::string& text) {
  const std::string_view t = str_trim_blanks(text);
  if (t.empty()) return 0;
  std::string error;
  const double v = EvaluateTextInContext(std::string(t).c_str(), &error, context, -1, 0, 0);
  return error.empty() && std::isfinite(v) ? v : 0;
}

// The evaluator holds the bare context pointer. Use it only while the SliderCircuit that supplied
// the context is unreleased.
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
  // Cleared first, so a failed binding leaves neither an old value flagged as valid nor a stale
  // part pointer.
  slider.hasValue = 0;
  slider.boundItem = nullptr;
  ParamRef ref;
  ref.SetText(slider.Link);
  // Fixed sweep texts, not the slider's Min, Max and StepSize. Only ref.bound and ref.value are
  // read after the binding.
  ref.fromText = "1";
  ref.toText = "2";
  ref.stepText = "1";
  ref.flags |= 0x10;
  const int code = ParamRef::Bind(ref, context, 0, 0);
  // A binding that reports success but found nothing becomes -1, so 0 always means slider.current
  // is fresh.
  if (code != 0 || !ref.bound) return code != 0 ? code : -1;
  slider.hasValue = 1;
  slider.current = ref.value;
  if (CCirDoc* schematic = SliderSchematic(slider.document)) {
    const std::string& link = slider.Link;
    // The first blank or parenthesis decides. "R1(tc)" and "R1" both look for part R1, while a
    // link whose first separator is a blank, such as "MODEL X(y)", names no part and leaves
    // boundItem null.
    const std::size_t cut = link.find_first_of(" (");
    if (cut == std::string::npos || link[cut] == '(')
      slider.boundItem = PartNamed(*schematic, str_trim_blanks(link.substr(0, cut)));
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

namespace {

// The one-entry change list of a bar's value, written back into the
// context's circuit.
void WriteBackSliderValue(CThread& context, SliderRecord& slider, const std::string& text) {
  ValueChange change;
  change.Target = slider.Link;
  change.NewValue = text;
  ValueChangeList list;
  list.Entries = &change;
  list.Count = 1;
  list.Format = &slider.format;
  BackAnnotate(context, list);
  list.Free();
}

// A text's value goes into its statement: the whole text is the undo
// step, and the page keeps its selection and the line shown at the top.
void WriteTextSliderValue(CCTDoc& text, CThread& context, SliderRecord& slider, const std::string& value,
                          const std::string& label) {
  // The undo step must be saved before the write-back, as it has to hold the text with the old
  // value.
  text.SaveEditorUndo(label.c_str(), 0, 0);
  CircuitPage* page = text.TextPage(0, 0);
  CTxtEdit* editor = page ? page->textWindow : nullptr;
  std::int64_t selStart = 0, selEnd = 0;
  int top = 0;
  if (editor) {
    editor->GetSelection(&selStart, &selEnd);
    top = editor->FirstVisibleLine();
  }
  WriteBackSliderValue(context, slider, value);
  if (editor) {
    const auto length = static_cast<std::int64_t>(editor->GetText().size());
    // The new value can be shorter than the old one: with the caret at 100 and the text now 98
    // characters long, it goes to 98.
    editor->SetSelection(std::min(selStart, length), std::min(selEnd, length));
    editor->ScrollToLine(top);
    editor->Refresh();
  }
}

}  // namespace

// Order matters here. The range is evaluated and the value clamped first, so with a range of 0 to
// 10 a request for 12 becomes 10, and does nothing if the slider already stands at 10. Only then
// is the link bound again and the new value compared with what the circuit really holds, since
// slider.current may be out of date. The undo step comes after all these checks, so a call they
// turn down leaves no empty step.
int SetBarSliderValue(SliderRecord& slider, double value, bool barVisible, bool analysisOpen) {
  if (!slider.document) return 0;
  CDoc& document = *slider.document;
  std::optional<SliderCircuit> circuit(std::in_place, document);
  CThread* context = circuit->Context();
  const SliderRange range = BarSliderRange(slider, SliderEvaluatorOf(context));
  value = std::clamp(value, range.min, range.max);
  if ((slider.hasValue && value == slider.current) || !barVisible || !analysisOpen || !context) return 0;
  if (BindSlider(slider, *context) != 0 || !slider.hasValue) return 0;
  if (value == slider.current) return 0;
  const std::string text = SliderValueText(slider, value);
  const std::string label = std::string(kSliderUndoLabel) + slider.Link + " to " + text;
  if (CCTDoc* deck = SliderText(&document)) {
    WriteTextSliderValue(*deck, *context, slider, text, label);
  } else if (CCirDoc* schematic = SliderSchematic(&document)) {
    // The step records the schematic as drawn, without the generation's
    // borrowed lists.
    circuit.reset();
    schematic->SaveUndo(label.c_str());
    // The earlier context went with the reset, so the circuit is prepared again and the pointer
    // fetched anew before writing.
    circuit.emplace(document);
    context = circuit->Context();
    if (!context) return 0;
    WriteBackSliderValue(*context, slider, text);
  } else {
    return 0;
  }
  slider.current = value;
  // Hands back the editors and borrowed lists before MarkSliderEdit reports the change to the
  // document.
  circuit.reset();
  MarkSliderEdit(document);
  return 1;
}

void MakeSliderDefault(SliderRecord& slider) {
  // A slider that was never bound, or whose last binding failed, stores the text of 0.
  slider.Default = SliderValueText(slider, slider.hasValue ? slider.current : 0);
  MarkSlidersChanged(slider.document);
}

double SliderDefaultValue(SliderRecord& slider) {
  if (!slider.document) return 0;
  // Lives only for this evaluation. The circuit is released on return, before SetBarSliderValue
  // takes it for itself.
  SliderCircuit circuit(*slider.document);
  return EvaluateSliderText(circuit.Context(), slider.Default);
}

}  // namespace orvx
