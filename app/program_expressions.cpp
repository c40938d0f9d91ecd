/*
 * Compiles and evaluates expression texts in a circuit's context, expands definitions in texts,
 * and picks the circuit the calculator works in. Evaluation first fills a compiled header from the
 * text, then runs that header. The substitution paths share one convention: the output starts as a
 * copy of the input and is replaced only by a successful, nonempty expansion. The calculator host
 * changes shared state (the current circuit, a random sequence), so a successful ChooseDocument
 * has to be followed by ReleaseDocument on the same record.
 */
#include "app/program_expressions.h"

#include <algorithm>

#include "circuit/cir_thread.h"
#include "core/errors/result_codes.h"
#include "core/utilities/random.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/regenerate_sections.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/eval/evaluate.h"
#include "schematic/ctwindow/text_document.h"
#include "shell/documents/schematic_run.h"

namespace orvx {

// The compiler lives in an inner block, so it is gone before evaluation starts; the header is
// declared outside because it carries the compiled form from one step to the other. A nonzero code
// means failure, and the values then keep their defaults.
ExpressionOutcome ContextExpressions::Evaluate(CThread* context, std::string_view text, unsigned mask1,
                                               unsigned mask2, int /*exprFlags*/) {
  ExpressionOutcome out;
  CRPNHeader header;
  {
    CExpr compile(context);
    compile.Init(0, nullptr, text, &header, static_cast<int>(mask1), static_cast<int>(mask2));
    compile.quiet = true;
    out.code = compile.setuprpn();
    compile.Reset();
  }
  // Copied before the code is tested, so a text that fails to compile still reports the flags
  // gathered so far.
  out.dependencies = header.featureFlags;
  if (out.code) {
    out.error = header.errorText.empty() ? "Syntax error" : header.errorText;
    return out;
  }
  // Without a context, a record on the stack serves as the guard for this one evaluation.
  ThreadRecord local;
  ThreadRecord* guard = context ? &context->threadRecord : &local;
  ComplexValue value{};
  out.code = RPNGetTotal(header, guard, &value, nullptr);
  if (out.code) {
    out.error = header.errorText;
    return out;
  }
  out.value[0] = value.re;
  out.value[1] = value.im;
  return out;
}

CThread* ContextExpressions::CurrentCircuitContext() { return GetDocThread(GetCurrentCircuitDocument()); }

int ContextExpressions::CurrentSection(CThread* context) {
  return context ? context->generation.currentSection : -1;
}

int ContextExpressions::Substitute(CThread* context, int section, int row, std::string_view text,
                                   std::string* out) {
  return SubstituteFrom(context, section, row, text, 0, out);
}

int ContextExpressions::SubstituteExpression(CThread* context, int section, int row, std::string_view text,
                                             std::string* out) {
  return SubstituteFrom(context, section, row, text, 1, out);
}

// The two public forms differ in startDepth alone, 0 or 1. The text is read again after the output
// is assigned, so it must not be a view into the output string itself.
int ContextExpressions::SubstituteFrom(CThread* context, int section, int row, std::string_view text,
                                       int startDepth, std::string* out) {
  *out = std::string(text);
  if (!context) return 0;
  // A negative section selects the context's own definitions instead of a section's table.
  CDefineTable* table = section >= 0 ? context->DefinitionTableOf(section) : context->definitions;
  if (!table) return 0;
  std::string expanded;
  const int rc =
      table->Substitute(expanded, row < 1 ? 1 : row, text, startDepth, kSubstEvaluate, 0, nullptr, -1);
  if (rc) return rc;
  // Nothing made: the text has no definitions in it.
  if (!expanded.empty()) *out = std::move(expanded);
  return 0;
}

CThread* DocumentMacroHost::FirstContext(CDoc* document) {
  return GetDocThread(dynamic_cast<CCTDoc*>(document));
}

bool DocumentMacroHost::HasNodeStates(CThread* context) {
  return context && !context->digitalNodeStates.empty();
}

// Unlike the expression service, this hides the table's error code: any failure comes back as
// kErrAlreadyReported, with the output still holding the original text.
int DocumentMacroHost::Substitute(CDoc* document, int scope, int section, std::string_view text, bool quiet,
                                  std::string* out) {
  *out = std::string(text);
  CThread* context = FirstContext(document);
  CDefineTable* table = context ? context->DefinitionTableOf(section < 0 ? 0 : section) : nullptr;
  if (!table) return 0;
  std::string expanded;
  // The table outlives this call, so its quiet setting is put back before the result is tested; a
  // failed expansion would otherwise leave it silenced.
  const int previous = table->quiet;
  if (quiet) table->quiet = 1;
  const int rc = table->Substitute(expanded, scope, text, 1, kSubstEvaluate, 0, nullptr, -1);
  table->quiet = previous;
  if (rc) return kErrAlreadyReported;
  // Nothing made: the text has no definitions in it.
  if (!expanded.empty()) *out = std::move(expanded);
  return 0;
}

namespace {

// The definitions of the circuit's current section are read and stand.
bool DefinitionsRead(CThread* context) {
  if (!context) return false;
  const int section = context->generation.currentSection;
  return context->DefinitionTableOf(section < 0 ? 0 : section) != nullptr;
}

// A schematic's analyses run in its run document; a text circuit is one.
CCTDoc* CircuitOfActiveDocument() {
  CDoc* active = CalculatorActiveDocument();
  if (auto* schematic = dynamic_cast<CCirDoc*>(active)) return SchematicRunDocumentOf(*schematic);
  auto* circuit = dynamic_cast<CCTDoc*>(active);
  return circuit && (circuit->kind == kKindSpiceText || dynamic_cast<CTxtDoc*>(circuit)) ? circuit : nullptr;
}

}  // namespace

// Tries the current circuit, then the active document's circuit, then a temporary one. A model
// program analysis leaves the document null on purpose, which leads to the temporary circuit.
bool DocumentCalculatorHost::ChooseDocument(CalcDocument* out) {
  CCTDoc* current = GetCurrentCircuitDocument();
  CThread* context = GetDocThread(current);
  const CG2DDoc* analysis = current ? current->currentAnalysisDoc : nullptr;
  CCTDoc* document = nullptr;
  if (analysis && analysis->modelProgramDriver) {
    // The model program's circuit is its own: the calculation sees only
    // the definitions every circuit sees.
  } else if (context && (CurrentAnalysisType() >= 0 || DefinitionsRead(context))) {
    document = current;
    out->scope = 1;
    if (auto* run = dynamic_cast<CSchematicRunDoc*>(current)) out->scope = run->Schematic().circuit.ShownInstance();
  } else if (CCTDoc* active = CircuitOfActiveDocument(); active && GetDocThread(active)) {
    document = active;
    out->scope = 1;
    out->madeCurrent = true;
    out->previousCurrent = current;
    SetCurrentCircuitDocument(active);
  }
  if (!document) {
    int code = 0;
    document = NewCTDocument(kKindCircuit, &code);
    if (!document || !GetDocThread(document)) {
      delete document;
      return false;
    }
    out->temporary = true;
    out->scope = 0;
    RegenerateSections(*GetDocThread(document), -1, 0, 0);
  }
  context = GetDocThread(document);
  out->document = document;
  out->context = context;
  // A context that has generated no section may hold -1 here; it then reads as section 0.
  out->section = std::max(0, context->generation.currentSection);
  out->title = document->title;
  // Random values drawn by the calculator repeat with a SEED option, and
  // leave the circuit's own sequence where it was. A run drawing from the
  // generator on its threads keeps it to itself.
  out->seeded = RunFlags().runActive.load() == 0;
  // A SEED of 7 seeds with 7; zero or a negative value passes 0.
  if (out->seeded)
    out->previousSeed =
        SeedRandom(&context->random, context->options.SEED > 0 ? context->options.SEED : 0, nullptr);
  return true;
}

// The seed goes back first, while the context still exists: deleting a temporary document ends its
// context too. Its sections are reset before the delete.
void DocumentCalculatorHost::ReleaseDocument(CalcDocument& document) {
  if (document.context && document.seeded) SetRandomSeed(&document.context->random, document.previousSeed);
  if (document.madeCurrent) SetCurrentCircuitDocument(document.previousCurrent);
  if (document.temporary) {
    auto* temporary = static_cast<CCTDoc*>(document.document);
    if (CThread* context = GetDocThread(temporary)) ResetSections(*context, -1);
    delete temporary;
  }
}

}  // namespace orvx
