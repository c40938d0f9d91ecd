// The rows of the expression symbol table. Only the table's own start-up step
// writes them (the device classes of the capacitance records); everyone else
// reads through ExprSymbols().
#pragma once

#include "expr/expr_symbol.h"

namespace orvx {

extern ExprSymbol g_exprSymbolRows[kExprSymbolCount];

}  // namespace orvx
