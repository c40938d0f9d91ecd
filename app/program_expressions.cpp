#include "app/program_expressions.h"

#include "core/errors/result_codes.h"
#include "core/utilities/random.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/spice/define_table.h"
#include "expr/compiler/cexpr.h"
#include "expr/eval/evaluate.h"

namespace orvx {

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
  out.dependencies = header.featureFlags;
  if (out.code) {
    out.error = header.errorText.empty() ? "Syntax error" : header.errorText;
    return out;
  }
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
  *out = std::string(text);
  if (!context) return 0;
  CDefineTable* table = section >= 0 ? context->DefinitionTableOf(section) : context->definitions;
  if (!table) return 0;
  std::string expanded;
  const int rc = table->Substitute(expanded, row < 1 ? 1 : row, text, 0, kSubstEvaluate, 0, nullptr, -1);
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

int DocumentMacroHost::Substitute(CDoc* document, int scope, int section, std::string_view text, bool quiet,
                                  std::string* out) {
  *out = std::string(text);
  CThread* context = FirstContext(document);
  CDefineTable* table = context ? context->DefinitionTableOf(section < 0 ? 0 : section) : nullptr;
  if (!table) return 0;
  std::string expanded;
  const int previous = table->quiet;
  if (quiet) table->quiet = 1;
  const int rc = table->Substitute(expanded, scope, text, 1, kSubstEvaluate, 0, nullptr, -1);
  table->quiet = previous;
  if (rc) return kErrAlreadyReported;
  // Nothing made: the text has no definitions in it.
  if (!expanded.empty()) *out = std::move(expanded);
  return 0;
}

bool DocumentCalculatorHost::ChooseDocument(CalcDocument* out) {
  CCTDoc* document = GetCurrentCircuitDocument();
  CThread* context = GetDocThread(document);
  if (!context) return true;  // no circuit: the text is evaluated on its own
  out->document = document;
  out->context = context;
  out->scope = 1;
  out->title = document->title;
  // Random values drawn by the calculator repeat with a SEED option, and
  // leave the circuit's own sequence where it was. A run drawing from the
  // generator on its threads keeps it to itself.
  out->seeded = RunFlags().runActive.load() == 0;
  if (out->seeded)
    out->previousSeed =
        SeedRandom(&context->random, context->options.SEED > 0 ? context->options.SEED : 0, nullptr);
  return true;
}

void DocumentCalculatorHost::ReleaseDocument(CalcDocument& document) {
  if (document.context && document.seeded) SetRandomSeed(&document.context->random, document.previousSeed);
}

}  // namespace orvx
