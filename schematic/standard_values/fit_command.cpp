/*
 * Fits the values of a circuit's resistors, capacitors and inductors to standard parts and writes
 * the results back. RunFitCommand drives a run: it saves an undo step, calls FitKindParts for each
 * kind, then assembles the report page. FitKindParts groups parts with equal value text, fits each
 * group once and updates its members, including the tolerance in their models. The FitRun object
 * carries options, counters, part list and report text between these steps. FitSingleValue does
 * one fit without a circuit, and FitDialogState carries the dialog's choices into a run.
 */
#include "schematic/standard_values/fit_command.h"

#include <strings.h>

#include <cstdio>
#include <new>
#include <set>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/text/spice_field.h"
#include "engine/analysis/stepping/back_annotation.h"
#include "engine/analysis/value_change_list.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/regenerate_sections.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

namespace {

constexpr int kDefaultLineWidth = 80;

// The circuit's own back-annotation writes the tolerance into the .MODEL
// text unless a caller put another writer in its place.
int WriteBackThroughCircuit(CThread& context, ValueChangeList& changes) {
  BackAnnotate(context, changes);
  return 0;
}

// A function-local static holds the one writer that later tolerance updates share.
BackAnnotator& Annotator() {
  static BackAnnotator annotator = WriteBackThroughCircuit;
  return annotator;
}

std::string Trim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r' || text[a] == '\n')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r' || text[b - 1] == '\n')) --b;
  return text.substr(a, b - a);
}

CDoc* OwnerDocument(CThread& context) {
  if (context.ownerDocument) return context.ownerDocument;
  return context.document;
}

// Any kind other than inductor or capacitor is treated as a resistor.
AttributeId ValueAttributeOfKind(int kind) {
  if (kind == kFitKindInductor) return kAttrIdInductance;
  if (kind == kFitKindCapacitor) return kAttrIdCapacitance;
  return kAttrIdResistance;
}

// Both loops of FitKindParts use this test, so a part in handled can neither start a group nor
// join another one.
bool IsCandidate(CThread& context, DrawingItem* item, const StandardValueFitter& fitter, const FitRun& run,
                 int section, const std::set<DrawingItem*>& handled) {
  if (item->kind != kItemComponent) return false;
  auto* part = static_cast<ComponentItem*>(item);
  if (!part->definition || part->definition->type != fitter.kind) return false;
  if (part->place.macroInstance != 1 || part->place.section != section) return false;
  if (!context.IsComponentEnabled(item, section)) return false;
  if (handled.count(item)) return false;
  return !(run.skipMarkedParts && item->style.flags == 1);
}

// Adds a part name to the comma-separated list, going on after ",\r\n" and
// six blanks when a line would grow past the circuit's line width.
void AddPartName(std::string& list, const std::string& name, int width) {
  if (name.empty()) return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::size_t end = comma == std::string::npos ? list.size() : comma;
    // Trimming is needed because a name after a line break is preceded by CR, LF and blanks. A
    // name already listed, in any case, is not added again.
    if (strcasecmp(Trim(list.substr(start, end - start)).c_str(), name.c_str()) == 0) return;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (list.empty()) {
    list = name;
    return;
  }
  const std::size_t lineStart = list.rfind('\n') == std::string::npos ? 0 : list.rfind('\n') + 1;
  // The length counts the current line, the comma and the name. At width 80 a line of 76
  // characters still takes "R12" (76 + 1 + 3 = 80), but "R123" makes 81 and starts a new line.
  if (static_cast<int>(list.size() - lineStart + 1 + name.size()) > width) list += ",\r\n      ";
  else list += ",";
  list += name;
}

void WriteModelTolerance(CThread& context, DrawingItem* part, const StandardValueFitter& fitter) {
  const char* model = GetAttributeText(part, kAttrIdModel);
  if (!model[0] || !Annotator()) return;
  // The entry found here is what FindModel looks up next; without a model name, an entry or a
  // found model nothing is written.
  const int entry = AttachPartModel(context, part, static_cast<int>(kAttrIdModel));
  if (entry < 0) return;
  int result = 0;
  if (!FindModel(context, part, -1, entry, false, false, &result)) return;
  const std::string target = ModelToleranceTarget(fitter.kind, model);
  if (target.empty()) return;
  ValueChange change;
  change.Target = target;
  change.LotText = "LOT=" + fitter.tolerance;
  ValueChangeList changes;
  // The list points at the local change, so it must be used up before this function returns.
  changes.Entries = &change;
  changes.Count = 1;
  Annotator()(context, changes);
  changes.Free();
}

}  // namespace

void SetBackAnnotator(BackAnnotator annotator) {
  // An empty annotator restores the built-in one, so the stored function is not left empty.
  Annotator() = annotator ? std::move(annotator) : BackAnnotator(WriteBackThroughCircuit);
}

std::string ModelToleranceTarget(int kind, const std::string& modelName) {
  const char* keyword = kind == kFitKindInductor ? "IND" : kind == kFitKindCapacitor ? "CAP" : "RES";
  const int row = ModelTypeIndex(keyword);
  // An empty result tells WriteModelTolerance to leave the model alone.
  if (row < 0 || ListedParamCount(row) <= 0) return {};
  char parameter[64] = {};
  GetModelParamName(parameter, sizeof parameter, row, 0);
  char text[512];
  // For a resistor model RMOD whose first listed parameter is R the text reads "RES RMOD(R)". A
  // name too long for the buffer is cut off.
  std::snprintf(text, sizeof text, "%s %s(%s)", ModelTypeRow(row).Keyword, modelName.c_str(), parameter);
  return text;
}

// Expands definitions first, then cuts off the first field as the value and keeps the remainder as
// rest. If the first field of "10k TC=0.01" is "10k", rest becomes "TC=0.01". Null text counts as
// empty, and running out of memory is the one failure reported through the return value.
int SplitValueAttribute(CThread& context, const char* text, std::string& valueText, std::string& rest, int section) {
  try {
    std::string expanded = text ? text : "";
    if (CDefineTable* table = context.DefinitionTableOf(section)) {
      // The substitution replaces the text only if it succeeds with a non-empty result; otherwise
      // the original text is split.
      std::string out;
      if (table->Substitute(out, 1, expanded, 0, 0, 0, nullptr, -1) == 0 && !out.empty()) expanded = out;
    }
    const char* p = expanded.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const int length = GetNextField(&context, p, section, nullptr, 0, 0);
    valueText.assign(p, static_cast<std::size_t>(length));
    valueText = Trim(valueText);
    rest = Trim(std::string(p + length));
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int SplitPartValue(CThread& context, ComponentItem* part, std::string& valueText, std::string& rest) {
  const int attribute = part->definition ? static_cast<int>(ValueAttributeOfKind(part->definition->type)) : 0;
  // A part without a definition has no kind to choose the attribute by, so its value attribute is
  // looked up instead.
  return SplitValueAttribute(context, GetAttributeText(part, attribute ? attribute : GetValueAttributeIndex(part)),
                             valueText, rest, part->place.section);
}

void SetFittedValueAttribute(CThread& context, ComponentItem* part, std::string valueText, const std::string& rest) {
  valueText = Trim(valueText);
  // Puts back what SplitPartValue cut off, so the fields after the value survive the fit.
  if (!rest.empty()) valueText += " " + rest;
  context.SetAttribute(part, ValueAttributeOfKind(part->definition ? part->definition->type : kFitKindResistor),
                       valueText.c_str(), false);
  part->attributesDirty = 1;
  if (context.document) context.document->OnCircuitChanged();
}

// Each pass of the outer loop takes the first unhandled part, fits its value and applies the
// result to all later candidates with the same text. With R1 = 1.02k, R2 = 1.02K and R3 = 4.7k,
// the first pass settles R1 and R2 and R3 gets its own.
void FitKindParts(StandardValueFitter& fitter, FitRun& run) {
  CThread& context = *run.document;
  // Cleared before the load, so a kind whose file fails does not show the
  // previous kind's parts again in its part-count table.
  run.partList.Clear();
  if (fitter.Load(run.useCombinations) != 0) return;
  std::set<DrawingItem*> handled;
  const int section = context.GetCurrentSection();
  const int width = context.options.WIDTH > 0 ? context.options.WIDTH : kDefaultLineWidth;
  for (CNode* node = context.items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (!IsCandidate(context, item, fitter, run, section, handled)) continue;
    auto* part = static_cast<ComponentItem*>(item);
    std::string valueText, rest;
    if (SplitPartValue(context, part, valueText, rest) != 0) break;
    const double value = EvaluateTextValue(valueText.c_str(), &context);
    // Kept as a copy, because attributes are rewritten before the last comparison with it.
    const std::string ownFile = GetAttributeText(part, kAttrIdFsv);
    // Declared outside the branch so that used stays valid for the rest of the pass.
    StandardValueFitter own(fitter.kind);
    StandardValueFitter* used = &fitter;
    if (!run.useCombinations && !ownFile.empty()) {
      // Takes over the shared fitter's limits and then swaps only the file. The part's own file
      // counts only in single-part mode.
      own = fitter;
      own.file = ownFile;
      if (own.Load(false) != 0) {
        // A part whose own file does not load is dropped unchanged, without a report entry.
        handled.insert(item);
        continue;
      }
      used = &own;
    }
    double fitted = 0;
    std::string combination, report;
    const int ok = used->FitAndReport(fitted, valueText, value, combination, run, report);
    std::string names;
    // Starts at the current node, so the first part is updated by the same code as the others.
    for (CNode* n2 = node; n2; n2 = n2->next) {
      auto* other = static_cast<DrawingItem*>(n2);
      if (!IsCandidate(context, other, fitter, run, section, handled)) continue;
      auto* q = static_cast<ComponentItem*>(other);
      std::string otherText, otherRest;
      if (SplitPartValue(context, q, otherText, otherRest) != 0) continue;
      // Texts are compared, not numbers: "1k" and "1000" form separate groups.
      if (strcasecmp(otherText.c_str(), valueText.c_str()) != 0) continue;
      if (!run.useCombinations && strcasecmp(GetAttributeText(q, kAttrIdFsv), ownFile.c_str()) != 0) continue;
      // Marked whether or not the fit succeeded, so a value without a match is not fitted again
      // for each part.
      handled.insert(other);
      // Every part keeps its own trailing fields, not those of the group's first part.
      if (ok) SetFittedValueAttribute(context, q, FormatFittedValue(fitted), otherRest);
      if (run.useCombinations) {
        context.SetAttribute(q, AttrName(kCombinationAttribute), combination.c_str(), false);
        q->attributesDirty = 1;
      }
      if (run.makeReport) {
        if (ok) {
          run.partList.Merge(used->partList);
          ++run.matchedParts;
        } else {
          ++run.unmatchedValues;
        }
        AddPartName(names, GetAttributeText(q, kAttrIdPart), width);
      }
      WriteModelTolerance(context, q, *used);
    }
    if (run.makeReport) {
      const bool several = names.find(',') != std::string::npos;
      run.report += (several ? "Parts=" : "Part=") + names + "\n";
      for (char ch : report)
        if (ch != '\r') run.report += ch;
      run.report += "\n\n";
    }
  }
  fitter.FreeTables();
}

int WriteStandardValuesPage(CThread& context, int section, const std::string& text) {
  // Gives -1 for a section out of range and an out-of-memory code when no page can be found or
  // added.
  if (section < 0 || section >= context.sectionCount) return -1;
  const int page = context.FindOrAddPage(section, kPageText, kStandardValuesPage);
  if (page < 0) return kErrOutOfMemory;
  return CCirThread::SetPageText(context.sections[section].pages[page], text);
}

void RunFitCommand(CThread& context, FitRun& run) {
  run.document = &context;
  // The sections are regenerated before the fit and reset after it, but both are left out while an
  // analysis run is active.
  const bool regenerate = !GenerationServices().AnalysisRunActive(context);
  if (regenerate) RegenerateSections(context, -1, 0, 0);
  // Saved before any part is changed, so the undo state holds the old values. A document set in
  // the run takes precedence over the circuit's owner.
  if (CDoc* doc = run.undoDocument ? run.undoDocument : OwnerDocument(context)) doc->SaveUndo(kFitUndoLabel);
  std::string counts[3];
  StandardValueFitter* fitters[3] = {&ResistorFitter(), &CapacitorFitter(), &InductorFitter()};
  for (int k = 0; k < 3; ++k) {
    FitKindParts(*fitters[k], run);
    // Must be taken before the next kind, since FitKindParts clears the part list when it starts.
    if (run.makeReport) run.PartCountText(counts[k], fitters[k]->kind);
  }
  if (run.makeReport) {
    // The header is built last, when the counters of all three kinds are final.
    std::string text = run.HeaderText();
    text += run.report;
    for (const std::string& c : counts) text += c;
    WriteStandardValuesPage(context, 0, text);
  }
  if (regenerate) ResetGenerated(context, 0);
  if (context.document) context.document->OnCircuitChanged();
  if (CDoc* doc = OwnerDocument(context)) doc->NotifyChanged();
}

// Works on a copy of the kind's fitter, so ownFile and the loaded tables do not touch the shared
// settings. Returns 0 when the file does not load, leaving the outputs unchanged.
int FitSingleValue(std::string& combinationText, double& fittedValue, const std::string& valueText, double value,
                   int kind, bool useCombinations, std::string& tolerance, std::string& report,
                   const char* ownFile) {
  StandardValueFitter fitter(kind);
  fitter = FitterOfKind(kind);
  if (ownFile && ownFile[0]) fitter.file = ownFile;
  if (fitter.Load(true) != 0) return 0;
  tolerance = fitter.tolerance;
  // The run has no circuit, so no part is written.
  FitRun run(nullptr, useCombinations, true);
  const int ok = fitter.FitAndReport(fittedValue, valueText, value, combinationText, run, report);
  fitter.FreeTables();
  return ok;
}

// The fields are copies; the stored settings change only in Ok.
void FitDialogState::Init() {
  method = FitSettings().method;
  createReport = FitSettings().createReport != 0;
}

void FitDialogState::Ok(CThread& context) {
  // Stored before the run, so the choices are kept for the next dialog.
  FitSettings().method = method;
  FitSettings().createReport = createReport ? 1 : 0;
  FitRun run(&context, method == kFitMethodCombinations, createReport);
  RunFitCommand(context, run);
}

}  // namespace orvx
