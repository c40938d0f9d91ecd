// The program's expression service: a text is compiled by the expression
// compiler in the circuit's context (its definitions, nodes and options)
// and evaluated on the context's guard; without a context it is compiled
// with no circuit.
#pragma once

#include "core/services/expression_service.h"

namespace orvx {

class ContextExpressions : public IExpressionService {
 public:
  ExpressionOutcome Evaluate(CThread* context, std::string_view text, unsigned mask1, unsigned mask2,
                             int exprFlags) override;
  CThread* CurrentCircuitContext() override;
};

}  // namespace orvx
