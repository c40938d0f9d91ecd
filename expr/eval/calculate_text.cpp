#include "expr/eval/calculate_text.h"

#include "core/errors/fp_guard.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"

namespace orvx {

CalculatedValue CalculateText(std::string_view text, bool degrees) {
  CalculatedValue out;
  CRPNHeader header;
  header.degrees = degrees ? 1 : 0;
  {
    CExpr compile(nullptr);
    compile.Init(0, nullptr, text, &header, 0x1, 0x800);
    compile.quiet = true;
    out.code = compile.setuprpn();
    compile.Reset();
  }
  if (out.code == 0)
    if (const RPNNode* n = FindRunTimeOperand(header)) {
      out.runTime = true;
      out.runTimeOperand = n->text;
    }
  if (out.code) {
    out.value = {1, 0};
    out.error = header.errorText;
    return out;
  }
  ThreadRecord guard;  // the calling thread's guard
  out.code = RPNGetTotal(header, &guard, &out.value, nullptr);
  out.divisionByZero = header.divByZero != 0;
  if (out.code) out.error = header.errorText;
  return out;
}

}  // namespace orvx
