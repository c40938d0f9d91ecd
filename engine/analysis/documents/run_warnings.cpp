// The run side of the ".WARNING" conditions: each condition is tested at
// every evaluated point until it fires, at most once per run case; a fired
// warning is listed in the numeric output under one "Warnings" heading per
// case and in the error window.
#include "engine/analysis/documents/run_warnings.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/warning_groups.h"
#include "core/errors/fp_guard.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/numeric_output.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/run_services.h"

namespace orvx {

namespace {

// A digit count of zero or less means 3 digits, and kNumTrim is added to whatever flags the format
// has.
std::string FormatWarningNumber(double value, const FormatSpec& format) {
  const int digits = format.digits > 0 ? format.digits : 3;
  return FormatNumber(value, digits, format.letter, format.formatFlags | kNumTrim);
}

// Evaluates one expression of a warning; an error is reported with the
// warning's message and the failing text, and 15055 returned.
int EvaluateWarningExpression(CThread& context, CMDIView* owner, const WarningCondition& w, CRPNHeader* h,
                              const std::string& text, ComplexValue* value) {
  // gettotal returns 0 on success; the code below is the failure path only.
  if (h->gettotal(&context.threadRecord, value) == 0) return 0;
  SourcePos place;
  // Only the PlaceRecord base is copied from the warning; the other members of SourcePos keep
  // their defaults.
  static_cast<PlaceRecord&>(place) = w.place;
  const std::string failure = h->errorText.empty() ? text : h->errorText + ": " + text;
  ReportMessage(&context, 0, "dWtF", owner, &place, w.message.c_str(), "%s", failure.c_str());
  return kErrAlreadyReported;
}

}  // namespace

// The name put before the x value in a warning's text; other analysis kinds get an empty name.
const char* RunXName(int analysisKind) {
  switch (analysisKind) {
    case kAnalysisAC:
    case kAnalysisStability:
      return "F";
    case kAnalysisDC:
      return "DCIN";
    case kAnalysisTransient:
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      return "T";
    default:
      return "";
  }
}

// The value part appears only when the warning has a second expression. With message "Hot",
// valueText "V(1)" formatted as 5 and a transient x formatted as 2, the text is "Hot V(1)=5 at
// T=2". Both numbers were saved by ListWarnings at the firing point, so this can be called again
// after the run.
void BuildWarningText(const WarningCondition& w, int analysisKind, const FormatSpec& format, std::string* name,
                      std::string* text) {
  *name = w.name.empty() ? kDefaultWarningName : w.name;
  std::string value;
  if (w.second) value = w.valueText + "=" + FormatWarningNumber(w.valueAtFiring, format) + " ";
  *text = w.message + " " + value + "at " + RunXName(analysisKind) + "=" + FormatWarningNumber(w.xAtFiring, format);
}

// Must come before the first ListWarnings of a case: a warning still marked fired is skipped
// there, and the heading would not be written again.
void PrepareWarningsForRun(CThread& context) {
  for (WarningCondition& w : context.warnings) w.fired = 0;
  context.warningHeadingWritten = 0;
}

// Returns the schematic text of a fired warning whose condition refers to the given part or node,
// or null. A null part and a node of -1 match nothing. If a matching warning has no text on the
// schematic, the search goes on with the next one.
GridTextItem* FindWarningTextOf(CThread& context, const DrawingItem* part, int node) {
  for (const WarningCondition& w : context.warnings) {
    if (!w.fired || !w.first || !w.first->references) continue;
    bool named = false;
    for (const ExprReference& r : w.first->references->entries)
      named = named || (part && r.item == part) || (r.node != -1 && r.node == node);
    if (!named) continue;
    // The line break belongs to the key so that the whole first line must match: "Hot" does not
    // find a text that starts with "Hotter".
    const std::string key = (w.name.empty() ? std::string(kDefaultWarningName) : w.name) + "\r\n";
    for (CNode* n = WarningSchematic(context).gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (IsWarningText(*text) && text->block.text && !std::strncmp(text->block.text, key.c_str(), key.size()))
        return text;
    }
  }
  return nullptr;
}

// Returns 1 when texts were written or removed, 0 when there was nothing to do, and
// kErrOutOfMemory on a failed allocation. A 1 does not mean the wording differs, because each
// fired warning rewrites its text. Warnings with the same name share one text, with a line for
// each.
int PlaceWarningTexts(CThread& context, const CG2DDoc& plot) {
  // The texts go on the schematic the user sees, with its layouts.
  CCirThread& schematic = WarningSchematic(context);
  // Every warning text is renewed: those no fired warning takes are removed.
  std::set<GridTextItem*> stale;
  // Collected first, so the removal at the end walks this set and not the list it is deleting
  // from.
  for (CNode* node = schematic.gridTexts.head; node; node = node->next)
    if (auto* text = static_cast<GridTextItem*>(node); IsWarningText(*text)) stale.insert(text);
  int changed = 0;
  for (const WarningCondition& w : context.warnings) {
    if (!w.fired) continue;
    std::string name, text;
    BuildWarningText(w, plot.analysisKind, plot.numberFormat, &name, &text);
    const std::string key = name + "\r\n";
    GridTextItem* target = nullptr;
    for (CNode* node = schematic.gridTexts.head; node && !target; node = node->next) {
      auto* t = static_cast<GridTextItem*>(node);
      if (IsWarningText(*t) && t->block.text && !std::strncmp(t->block.text, key.c_str(), key.size())) target = t;
    }
    // erase returns 1 only the first time a text is taken. Two fired warnings named W with texts A
    // and B thus give "W", A, then B on separate lines, and nothing is left from an earlier
    // placement. A text added in this call was never in the set, so a later warning of that name
    // appends to it.
    if (target) {
      // The first line of this placement starts the text afresh.
      std::string body = stale.erase(target) ? name : std::string(target->block.text);
      body += "\r\n" + text;
      // Copied before the old block is freed, so a failed allocation leaves the existing text in
      // place.
      char* copy = str_dup(body.c_str());
      if (!copy) return kErrOutOfMemory;
      str_free(&target->block.text);
      target->block.text = copy;
    } else {
      // A group index outside the schematic's list is not used; the group is then found by the
      // warning's name.
      const int g = w.groupIndex >= 0 && static_cast<std::size_t>(w.groupIndex) < schematic.warningGroups.size()
                        ? w.groupIndex
                        : WarningGroupFor(schematic, w.name);
      if (!AddWarningText(schematic, schematic.warningGroups[static_cast<std::size_t>(g)], key + text))
        return kErrOutOfMemory;
    }
    changed = 1;
  }
  // What is still in the set belongs to no fired warning. The layout is read from the text, so it
  // has to be remembered before the deletion.
  for (GridTextItem* text : stale) {
    RememberWarningTextLayout(schematic, *text);
    schematic.DeleteGridText(text);
    changed = 1;
  }
  return changed;
}

// Returns 1 only if the warning texts on the schematic really differ afterwards. It does nothing
// while a run is active, without a current 2D plot, or when the document's context has no
// warnings.
int EvaluateRunWarnings(CCTDoc& document) {
  CG2DDoc* plot = document.currentAnalysisDoc;
  if (!plot || plot->kind != kKindPlot2D || RunFlags().runActive.load()) return 0;
  CThread* zero = GetDocThread(&document);
  if (!zero || zero->warnings.empty()) return 0;
  auto shown = [zero] {
    std::vector<std::string> texts;
    for (CNode* node = WarningSchematic(*zero).gridTexts.head; node; node = node->next)
      if (auto* text = static_cast<GridTextItem*>(node); IsWarningText(*text))
        texts.emplace_back(text->block.text ? text->block.text : "");
    return texts;
  };
  // Compared by content, since PlaceWarningTexts also reports a change when it writes the same
  // wording again.
  const std::vector<std::string> before = shown();
  if (PlaceWarningTexts(*zero, *plot) == kErrOutOfMemory) return 0;
  return shown() != before ? 1 : 0;
}

// Tests the conditions not yet fired at the current point. The first expression that fails ends
// the pass with kErrAlreadyReported, its message already given, and the remaining warnings are not
// tested at that point.
int CG2DDoc::ListWarnings(CThread* context) {
  if (!context || context->warnings.empty() || !ownerDoc) return 0;
  MathGuardScope guard(&context->threadRecord);
  CMDIView* owner = view;
  const double x = *RunXVariable(*context);
  for (WarningCondition& w : context->warnings) {
    if (w.fired || w.skip || !w.first) continue;
    ComplexValue condition{};
    if (EvaluateWarningExpression(*context, owner, w, w.first, w.conditionText, &condition))
      return kErrAlreadyReported;
    ComplexValue value{};
    // A value expression with this feature is evaluated at each tested point, even while the
    // condition is still zero; the others are evaluated only when the warning fires.
    if (w.second && (w.second->featureFlags & kFeatureStatePasses))
      if (EvaluateWarningExpression(*context, owner, w, w.second, w.valueText, &value)) return kErrAlreadyReported;
    // Either part of the complex result being nonzero fires the warning.
    if (condition.re == 0 && condition.im == 0) continue;
    w.fired = 1;
    if (w.second) {
      if (EvaluateWarningExpression(*context, owner, w, w.second, w.valueText, &value)) return kErrAlreadyReported;
      w.valueAtFiring = value.re;
    }
    // Kept on the warning because PlaceWarningTexts builds the same text from it later.
    w.xAtFiring = x;

    // The output is opened only when a warning fires and the context has no file yet.
    if (!context->outputFile) OpenRunNumericOutput(*this, *context, context->caseSlot <= 0 ? 1 : 0);
    std::string name, text;
    BuildWarningText(w, analysisKind, numberFormat, &name, &text);
    // The message's line breaks are CR LF on the schematic; a file keeps the
    // line feeds only.
    std::string fileText;
    for (char c : text)
      if (c != '\r') fileText += c;
    // The default name is left out of the listing; a warning with its own name has it in front of
    // the text.
    const std::string line = name == kDefaultWarningName ? fileText : name + " " + fileText;
    // The lines for the file and the error window are both written under this test; the warning
    // stays marked as fired either way.
    if (std::FILE* out = context->outputFile) {
      if (!context->warningHeadingWritten) {
        std::fprintf(out, "\n%s\n%s\n", "Warnings", "========");
        Services::ReportHost().AddErrorMessage("\nWarnings\n========", context, nullptr, nullptr, nullptr, false,
                                               false);
        context->warningHeadingWritten = 1;
      }
      std::fprintf(out, "%s\n", line.c_str());
      Services::ReportHost().AddErrorMessage(line, context, nullptr, nullptr, nullptr, false, false);
    }
  }
  return 0;
}

}  // namespace orvx
