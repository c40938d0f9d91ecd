// A parameter slider's hold on its circuit: the run context of its
// schematic or SPICE text prepared so that references resolve, the binding
// of a slider to the parameter its link names, and the change of a value
// (one undo step, written back into the circuit's own text or attribute,
// the document marked for regeneration). Window-free; the bar window and
// the schematic call these and refresh their displays.
#pragma once

#include <set>
#include <string>

#include "shell/sliders/slider_values.h"

namespace orvx {

class CCirDoc;
class CCTDoc;
class CDoc;
class CThread;
class CTxtEdit;

inline constexpr const char* kSliderUndoLabel = "Slider change for ";
// FormatNumber options of slider value texts.
inline constexpr unsigned kSliderNumberOptions = 66;

// The generated circuit of a slider's document while one slider operation
// runs. A schematic's run context takes the schematic as drawn (its text
// pages' editors lent, so definitions written back land in the schematic's
// pages). A SPICE text is its own run context: it is there while the text's
// analysis is shown, as its last run generated it, and null otherwise. Null
// context while the run document is busy (a run is under way).
class SliderCircuit {
 public:
  explicit SliderCircuit(CDoc& document);
  ~SliderCircuit();
  SliderCircuit(const SliderCircuit&) = delete;
  SliderCircuit& operator=(const SliderCircuit&) = delete;
  CThread* Context();
  void Release();

 private:
  CDoc& document_;
  CThread* context_ = nullptr;
  int dialect_ = 0;
  bool generated_ = false;  // taken and generated here (released here)
  std::set<const CTxtEdit*> lent_;
};

// The context texts of the document's sliders are evaluated in for display:
// the run context while the document's analysis is shown, else none (plain
// numbers and constant expressions only).
CThread* SliderDisplayContext(CDoc& document);
// The list of the document's sliders that is current: the dynamic mode's
// (6, 7) while it is on, else the shown analysis's kind when the analysis
// is the document's; -1 when none.
int CurrentSliderList(CDoc& document);
// The run document of the slider's document whose analyses run: a
// schematic's run document, a text itself; null when there is none yet.
CCTDoc* SliderRunDocument(CDoc& document);

// After a slider changed the document: modified, and its circuit to be
// generated anew by the next run.
void MarkSliderEdit(CDoc& document);

// A text evaluated in the context (0 when it is empty or fails).
double EvaluateSliderText(CThread* context, const std::string& text);
SliderEvaluator SliderEvaluatorOf(CThread* context);

// Binds the slider to its link: 0 with the parameter's value in the
// slider (has-value set, the bound part found) or the binding's code (the
// slider then has no value). No message either way.
int BindSlider(SliderRecord& slider, CThread& context);

// The value's text in the slider's display format, trimmed.
std::string SliderValueText(const SliderRecord& slider, double value);

// Applies a value to a bar's slider: limited to its range; nothing (0)
// when it equals the current value, the bar is not visible, no analysis
// is open, the binding fails or finds no value. Otherwise one undo step
// "Slider change for <link> to <value>" (a schematic's snapshot, a text's
// whole text), the value written back into the circuit (a part's
// attribute, or the statement's value in the text's line), the slider's
// current value set and the document marked edited; 1.
int SetBarSliderValue(SliderRecord& slider, double value, bool barVisible, bool analysisOpen);

// The bar's range, step size and list in its document's circuit.
struct SliderState {
  SliderRange range;
  SliderStepSize step;
  std::vector<double> list;
};
SliderState BarSliderState(const SliderRecord& slider, CThread* context);

// Command 16812: the current value (0 without one) becomes Default; the
// document is modified.
void MakeSliderDefault(SliderRecord& slider);
// Command 16811: Default evaluated, for SetBarSliderValue.
double SliderDefaultValue(SliderRecord& slider);

}  // namespace orvx
