/*
 * Rewrites part names in the texts a schematic's analyses keep, and hands back a record that can
 * swap the old texts in again. One walk, ForEachRunText, gives each text a Place key and a TextRef
 * to read and write it; the rename and the later exchange both use it, so a key recorded by one
 * finds its text in the other. Both end by marking the limits documents they touched as changed.
 * The installer registers the single RunTextNames object with Services.
 */
#include "app/run_text_names.h"

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "circuit/cir_thread.h"
#include "circuit/rename_references.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/plot_graphic_object.h"
#include "plots/limits/limits_doc.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

namespace {

// Where one text lives, found again by its place: an undo record never keeps
// a pointer into a list that may have grown or been freed since.
enum TextKind : int {
  kLimitField,
  kRowText,
  kStepText,
  kReportWhen,
  kCurveText,
  kObjectText,
  kWorstCaseOutput,
  kToleranceInput,
};
struct Place {
  int document;  // index of the analysis document; -1 the circuit document
  int kind;
  // For example, the yExp of row 2 in analysis document 0 is {0, kRowText, 2, 1}: the row is the
  // index, the column within the row the part.
  int index;
  int part;
  // All four fields take part in the order, because Place is a map key and two texts comparing
  // equal would share one entry.
  bool operator<(const Place& o) const {
    return std::tie(document, kind, index, part) < std::tie(o.document, o.kind, o.index, o.part);
  }
};

// A text held as a string or as a string-library block.
struct TextRef {
  // One of the two is set; s wins if both are. Set on a block goes through the pointer's address,
  // so str_pcpy can replace the block itself.
  std::string* s = nullptr;
  char** block = nullptr;
  std::string Get() const { return s ? *s : (block && *block ? std::string(*block) : std::string()); }
  void Set(const std::string& text) const {
    if (s)
      *s = text;
    else if (block)
      str_pcpy(block, text.c_str());
  }
};

// A plot object's text that names parts: a performance tag's expression, a
// text object's formula (it begins with "=" or its brackets are evaluated).
char** ObjectFormula(PlotGraphicObject& object) {
  // The address of the object's own pointer is returned, not the text, so that a rename can store
  // a new block there.
  if (object.objectKind == kObjPointTag) return &object.expression;
  if (object.objectKind == kObjText && object.text &&
      (object.text[0] == '=' || (object.flags2 & kObjEvaluateFormulas)))
    return &object.text;
  return nullptr;
}

// Every text of the schematic's analyses that may name its parts.
template <class Visit>
void ForEachRunText(CCirDoc& schematic, CSchematicRunDoc* run, Visit&& visit) {
  for (int t = 0; t < kWorstCaseTargets; ++t) {
    auto& outputs = schematic.fileSettings.worstCase[t].outputs;
    for (int i = 0; i < static_cast<int>(outputs.size()); ++i)
      visit(Place{-1, kWorstCaseOutput, t, i}, TextRef{&outputs[static_cast<std::size_t>(i)]});
  }
  auto& inputs = schematic.fileSettings.tolerances.inputNames;
  for (int i = 0; i < static_cast<int>(inputs.size()); ++i)
    visit(Place{-1, kToleranceInput, i, 0}, TextRef{&inputs[static_cast<std::size_t>(i)]});
  // Without a run document only the worst-case outputs and tolerance inputs are visited, under
  // document -1.
  if (!run) return;
  for (int d = 0; d < static_cast<int>(std::size(run->analysisDocs)); ++d) {
    CG2DDoc* plot = run->analysisDocs[d];
    if (!plot) continue;
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot)) {
      for (int f = 0; f < static_cast<int>(limits->limitStrings.size()); ++f)
        visit(Place{d, kLimitField, f, 0}, TextRef{&limits->limitStrings[static_cast<std::size_t>(f)]});
      for (int r = 0; r < static_cast<int>(limits->rows.size()); ++r) {
        PlotRow& row = limits->rows[static_cast<std::size_t>(r)];
        std::string* texts[] = {&row.xExp, &row.yExp, &row.xRng, &row.yRng};
        for (int k = 0; k < 4; ++k) visit(Place{d, kRowText, r, k}, TextRef{texts[k]});
      }
    }
    for (int i = 0; i < kMaxSteppingCases; ++i) {
      ParamRef& step = plot->stepRecords[i];
      std::string* texts[] = {&step.name, &step.fromText, &step.toText, &step.stepText};
      for (int k = 0; k < 4; ++k) visit(Place{d, kStepText, i, k}, TextRef{texts[k]});
    }
    visit(Place{d, kReportWhen, 0, 0}, TextRef{&plot->reportWhenText});
    int c = 0;
    for (PlotWaveform& curve : plot->Records()) {
      for (int a = 0; a < kPlotAxes; ++a) {
        visit(Place{d, kCurveText, c, a}, TextRef{&curve.expressionText[a]});
        // Labels are numbered from kPlotAxes upward so that they don't collide with the
        // expressions, which take parts 0 to kPlotAxes - 1.
        visit(Place{d, kCurveText, c, kPlotAxes + a}, TextRef{&curve.label[a]});
      }
      ++c;
    }
    int o = 0;
    // The counter also advances over objects without a formula, so the key is the object's
    // position in the list.
    for (CNode* n = plot->graphicObjects.head; n; n = n->next, ++o)
      if (char** formula = ObjectFormula(*static_cast<PlotGraphicObject*>(n)))
        visit(Place{d, kObjectText, o, 0}, TextRef{nullptr, formula});
  }
}

// What a run computes changed: the next run starts afresh.
void MarkLimitsChanged(CSchematicRunDoc* run, const std::set<int>& documents) {
  if (!run) return;
  for (int d : documents) {
    // Skips -1, the circuit document's own texts, which have no limits document to mark.
    if (d < 0 || d >= static_cast<int>(std::size(run->analysisDocs))) continue;
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(run->analysisDocs[d])) {
      limits->limitsChanged = 1;
      limits->runCounter = 0;
    }
  }
}

class RunTextExchange final : public RunTextChange {
 public:
  // Holds a reference, so the schematic must outlive this object.
  explicit RunTextExchange(CCirDoc& schematic) : schematic_(schematic) {}
  std::map<Place, std::string> texts;

  // Swaps each recorded text with the one now in its place, so one call undoes the rename and the
  // next redoes it. A recorded place the walk no longer reaches is passed over and keeps its
  // entry.
  void Exchange() override {
    CSchematicRunDoc* run = ExistingSchematicRunDocument(schematic_);
    std::set<int> documents;
    ForEachRunText(schematic_, run, [&](const Place& place, const TextRef& ref) {
      auto it = texts.find(place);
      if (it == texts.end()) return;
      // Read before Set overwrites it; this value becomes the entry for the next exchange.
      std::string now = ref.Get();
      ref.Set(it->second);
      it->second = std::move(now);
      documents.insert(place.document);
    });
    MarkLimitsChanged(run, documents);
  }

 private:
  CCirDoc& schematic_;
};

class RunTextNames final : public IRunTextNames {
 public:
  // Returns null when the document is not a CCirDoc or when no text changed, so a non-null result
  // holds at least one old text.
  std::unique_ptr<RunTextChange> RenameInRunTexts(
      CDoc& circuitDocument, const std::vector<std::pair<std::string, std::string>>& pairs) override {
    auto* schematic = dynamic_cast<CCirDoc*>(&circuitDocument);
    if (!schematic) return nullptr;
    CSchematicRunDoc* run = ExistingSchematicRunDocument(*schematic);
    auto change = std::make_unique<RunTextExchange>(*schematic);
    std::set<int> documents;
    ForEachRunText(*schematic, run, [&](const Place& place, const TextRef& ref) {
      std::string text = ref.Get();
      if (text.empty()) return;
      // ApplyNameMap edits text in place, so the old wording is copied first for the record.
      std::string old = text;
      if (!ApplyNameMap(&text, pairs, false)) return;
      ref.Set(text);
      change->texts.emplace(place, std::move(old));
      documents.insert(place.document);
    });
    if (change->texts.empty()) return nullptr;
    MarkLimitsChanged(run, documents);
    return change;
  }
};

}  // namespace

void InstallRunTextNames() {
  // Static because Services is given only the address, which must stay valid after this function
  // returns.
  static RunTextNames names;
  Services::SetRunTextNames(&names);
}

}  // namespace orvx
