// Test tool: dumps the expression symbol table, one record a line:
// number, name, argument counts, binding, opcode, analysis mask, help text.
#include <cstdio>

#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

using namespace orvx;

int main() {
  InitSymbolIndexes();
  int number = 0;
  for (const ExprSymbol& s : ExprSymbols()) {
    std::printf("%3d %-12s %2d %3d %2d %4d 0x%08x %s\n", number++, s.name ? s.name : "", s.minArgs, s.maxArgs,
                s.binding, s.opcode, static_cast<unsigned>(s.analyses), s.help ? s.help : "");
  }
  return 0;
}
