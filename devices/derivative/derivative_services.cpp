#include "devices/derivative/derivative_services.h"

#include "core/errors/result_codes.h"
#include "devices/derivative/symbolic_derivative.h"
#include "engine/context/context_expr_circuit.h"
#include "engine/gen/expression_compile.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

int DifferentiateTextByPlaceholder(CThread& context, std::string_view text, std::string_view placeholder,
                                   std::string* out) {
  // The placeholder is a variable of the compile alone; every other name is
  // the circuit's.
  double slot = 0;
  ExprNameTable names;
  names.names = {std::string(placeholder)};
  names.classMasks = {0xffffffffu};
  names.addresses = {&slot};
  CThreadExprCircuit circuit(context);
  CRPNHeader compiled;
  CExpr e(&context);
  e.SetCircuit(&circuit);
  e.SetNameTable(&names);
  e.Init(0, nullptr, text, &compiled, 0x101, 0x800);  // no folding: the variables stay
  e.quiet = true;
  const int code = e.setuprpn();
  e.Reset();
  if (code) {
    *out = compiled.errorText;
    return kErrDerivativeMessage;
  }
  CRPNHeader flat;
  if (InlineSubexpressions(compiled, flat)) return kErrOutOfMemory;
  return DerivativeText(&context, flat, &slot, kIfDialectAmbiguous, *out);
}

int BuildPartialDerivative(CThread& context, const CRPNHeader& expression, CRPNHeader& target,
                           const double* variable, int /*level*/) {
  // The expression's mode carries the dialect its IF compares in, as for the
  // expression language's own derivative function.
  return SetupDerivative(&context, expression, target, variable, expression.mode);
}

void InstallDerivativeServices() {
  DerivativeServices services;
  services.differentiateText = &DifferentiateTextByPlaceholder;
  services.buildPartialDerivative = &BuildPartialDerivative;
  RegisterDerivativeServices(services);
}

}  // namespace orvx
