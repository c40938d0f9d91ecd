// The program's expression service: a text is compiled by the expression
// compiler in the circuit's context (its definitions, nodes and options)
// and evaluated on the context's guard; without a context it is compiled
// with no circuit.
#pragma once

#include "core/services/expression_service.h"
#include "expr/ui/calculator.h"
#include "expr/ui/text_macro.h"

namespace orvx {

class ContextExpressions : public IExpressionService {
 public:
  ExpressionOutcome Evaluate(CThread* context, std::string_view text, unsigned mask1, unsigned mask2,
                             int exprFlags) override;
  CThread* CurrentCircuitContext() override;
  // The section the context generated last, whose definitions its run's
  // texts see.
  int CurrentSection(CThread* context) override;
  // The section's definitions (those its generation read from text pages and
  // grid texts alike) expanded in the text; a row below 1 reads as the
  // circuit's top level, which also sees the global include file's scope.
  int Substitute(CThread* context, int section, int row, std::string_view text, std::string* out) override;
  int SubstituteExpression(CThread* context, int section, int row, std::string_view text,
                           std::string* out) override;

 private:
  int SubstituteFrom(CThread* context, int section, int row, std::string_view text, int startDepth,
                     std::string* out);
};

// Text macros and the calculator in the documents' contexts: a circuit or
// text document's first context compiles its macros; the calculator
// evaluates in the current circuit document when there is one.
class DocumentMacroHost : public ITextMacroHost {
 public:
  CThread* FirstContext(CDoc* document) override;
  bool HasNodeStates(CThread* context) override;
  int Substitute(CDoc* document, int scope, int section, std::string_view text, bool quiet,
                 std::string* out) override;
};

class DocumentCalculatorHost : public ICalculatorHost {
 public:
  // The current circuit's first context, its generator seeded from its SEED
  // option for the evaluation; Release puts the generator back.
  bool ChooseDocument(CalcDocument* out) override;
  void ReleaseDocument(CalcDocument& document) override;
};

}  // namespace orvx
