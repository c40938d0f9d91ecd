#include "expr/compiler/expr_dump.h"

#include <cstdio>

#include "expr/compiler/expr_opcodes.h"

namespace orvx {

std::string RpnText(const CRPNHeader& header) {
  std::string out;
  for (const RPNNode* n = header.first; n; n = n->next) {
    if (!out.empty()) out += ' ';
    out += n->op == kOpUnaryMinus ? "(unary -)" : n->text;
  }
  return out;
}

std::string DumpNodes(const CRPNHeader& header) {
  std::string out;
  char line[128];
  for (const RPNNode* n = header.first; n; n = n->next) {
    std::snprintf(line, sizeof line, "%4d  %-24s", n->op, n->text.c_str());
    out += line;
    if (n->op == kOpConstant || n->op == kOpDelayConstant || n->op == kOpRandomConstant) {
      std::snprintf(line, sizeof line, "  %.17g", n->value.re);
      out += line;
    } else if (n->index) {
      std::snprintf(line, sizeof line, "  #%lld", static_cast<long long>(n->index));
      out += line;
    }
    out += '\n';
  }
  return out;
}

}  // namespace orvx
