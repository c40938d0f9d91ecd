// Text forms of a compiled list for tools and tests.
#pragma once

#include <string>

#include "expr/compiler/rpn_header.h"

namespace orvx {

// The node texts in list order separated by blanks; the unary minus shows as
// "(unary -)".
std::string RpnText(const CRPNHeader& header);
// One line per node: opcode, text and value.
std::string DumpNodes(const CRPNHeader& header);

}  // namespace orvx
