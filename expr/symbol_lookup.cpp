/*
 * Answers questions about an opcode from the first table record the opcode index gives for it,
 * falling back to 0, false or nothing when there is none.
 */
#include "expr/symbol_lookup.h"

#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {

uint64_t OpcodeFeatureFlags(int opcode) {
  int r = OpcodeIndex(opcode);
  return r < 0 ? 0 : ExprSymbolAt(r).kinds;
}

std::optional<std::string_view> OpcodeName(int opcode) {
  // Tested before the index, so the answer for 120 does not depend on what the table holds.
  if (opcode == 120) return std::string_view("-");
  int r = OpcodeIndex(opcode);
  if (r < 0) return std::nullopt;
  return std::string_view(ExprSymbolAt(r).name);
}

int OpcodeMaxArgs(int opcode) {
  int r = OpcodeIndex(opcode);
  return r < 0 ? 0 : ExprSymbolAt(r).maxArgs;
}

bool OpcodeHasArgs(int opcode) {
  int r = OpcodeIndex(opcode);
  return r >= 0 && ExprSymbolAt(r).minArgs != 0 && ExprSymbolAt(r).maxArgs != 0;
}

bool IsComplexOpcode(int opcode) {
  switch (opcode) {
    case 6:
    case 10:
    case 29:
    case 88:
    case 91:
    case 95:
    case 97:
    case 144:
    case 171:
      return true;
    default:
      return opcode >= 586 && opcode <= 603;
  }
}

bool IsFunctionWord(std::string_view text) {
  // Empty text skips this test and gets its false from IsFunctionName.
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') return false;
  return IsFunctionName(text);
}

}  // namespace orvx
