// Name resolution of the expression compiler as a pure function: which
// record of the symbol table a name token stands for, given how it is
// written (with or without an argument list), the expression classes
// requested where it stands, the analysis mask of the compiling context and
// the device classes of the part its first argument names.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvx {

// Classes a compiling context requests at the top level of an expression.
inline constexpr uint32_t kClassesExpression = 0x800;
inline constexpr uint32_t kClassesCompileText = 0x840;
inline constexpr uint32_t kClassesPlottedCurve = 0x7c840;

struct SymbolUse {
  bool hasArgumentList = false;  // the name is followed by "("
  int argumentCount = 0;         // arguments up to the matching ")"
  // Device-class bits of the component type of the part the first argument
  // names; 0 when it names no part.
  uint32_t firstArgumentDeviceClasses = 0;
};

// The number of the first record, from the first-character index entry of
// the name's first byte on, that the token may stand for; -1 when none. The
// name is compared exactly (the compiler upper-cases the text first).
// requestedClasses: the context's classes at the top level, the enclosing
// function's flags inside its argument list.
int ResolveSymbol(std::string_view name, const SymbolUse& use, uint32_t requestedClasses,
                  int32_t contextAnalyses);

}  // namespace orvx
