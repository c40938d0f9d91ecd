// The two kinds of documents generation tells apart.
#pragma once

#include "circuit/cir_thread.h"

namespace orvx {

inline bool IsSchematicContext(const CCirThread& context) { return context.documentKind == kDocSchematic; }
inline bool IsTextContext(const CCirThread& context) { return context.documentKind == kDocSpiceText; }

}  // namespace orvx
