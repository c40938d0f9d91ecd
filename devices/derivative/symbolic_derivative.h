// Symbolic differentiation of compiled expressions with respect to one
// variable: the derivative as a new compiled expression (for function
// sources and the expression language's derivative function) or as text
// (the calculator's differentiation command).
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CRPNHeader;
class CThread;
struct ExprNameTable;

inline constexpr int kErrCannotDifferentiate = 870;
inline constexpr int kErrTooManyDerivativeNodes = 10591;
// The most tree nodes one differentiation may make.
inline constexpr int kMaxDerivativeNodes = 200000;

// The dialects whose IF compares with the LTHRESH option.
inline constexpr int kIfDialectSpice3 = 19603;
inline constexpr int kIfDialectHspice = 19604;
inline constexpr int kIfDialectAmbiguous = 19606;

// The text of the first node that cannot be differentiated (TABLE, the
// performance functions, the Bessel functions, SERIES, PROD, W, user and
// defined functions), or null when every node can be.
const char* CheckDifferentiable(const CRPNHeader& expression);

// A copy of the expression with every branch sub-expression and shared
// sub-result replaced by its own nodes (recursively). 0 or 15002.
int InlineSubexpressions(const CRPNHeader& expression, CRPNHeader& flat);

// out becomes the derivative of expression with respect to the variable
// whose address is variable (a solution entry, a state entry or a named
// variable). LTHRESH is read from context (may be null: 0). 0, 870, 10591
// or 15002.
int SetupDerivative(CThread* context, const CRPNHeader& expression, CRPNHeader& out, const void* variable,
                    int dialect = kIfDialectAmbiguous);

// The derivative as text (constants "%.17g", variables by their text,
// operators by precedence), or in out the message why there is none:
// "Unable to calculate the derivative of %s." for a node that cannot be
// differentiated. 0, 870, 10591 or 15002.
int DerivativeText(CThread* context, const CRPNHeader& expression, const void* variable, int dialect,
                   std::string& out);

// The derivative of text with respect to the variable named variableName
// (empty: the last variable of the expression, whose name is written back).
// out holds the derivative, or the message why there is none. 0, or the
// compiler's code for a text that does not compile. names (may be null)
// are extra variables the text may use.
int DifferentiateExpression(CThread& context, std::string_view text, std::string& variableName,
                            std::string& out, int dialect = kIfDialectAmbiguous,
                            ExprNameTable* names = nullptr);

}  // namespace orvx
