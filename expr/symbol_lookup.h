// Lookups by opcode over the expression symbol table (name, argument counts,
// feature flags, operator test) and the opcode sets the compiler and the
// symbolic differentiation share. Name lookups are in symbol_index.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvx {

// Feature flags of the first record of the opcode; 0 when none.
uint64_t OpcodeFeatureFlags(int opcode);
// Name of the first record of the opcode; "-" for the unary minus (120);
// nothing when no record has the opcode.
std::optional<std::string_view> OpcodeName(int opcode);
// maxArgs of the first record of the opcode; 0 when none.
int OpcodeMaxArgs(int opcode);
// Whether the first record of the opcode has both argument counts non-zero.
bool OpcodeHasArgs(int opcode);
// Opcodes whose values are complex (they mark a compiled expression complex).
bool IsComplexOpcode(int opcode);
// IsFunctionName, but false for a text that begins with a digit.
bool IsFunctionWord(std::string_view text);

}  // namespace orvx
