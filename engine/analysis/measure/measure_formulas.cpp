/*
 * Keeps one pair of callbacks for the whole process and passes the plot document through them;
 * without callbacks both entry points do nothing.
 */
#include "engine/analysis/measure/measure_formulas.h"

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

TextFormulaSource& Source() {
  static TextFormulaSource source;
  return source;
}


}  // namespace

void SetTextFormulaSource(const TextFormulaSource& source) { Source() = source; }

void CompileTextFormulas(CG2DDoc& plot, CThread& context) {
  if (!Source().formulas) return;
  // The flag goes up before the callback gathers the formulas, and the destructor clears it, so an
  // exception from the callback or a compile cannot leave it set.
  struct FormulaFlag {
    std::int32_t& flag;
    explicit FormulaFlag(std::int32_t& f) : flag(f) { flag = 1; }
    ~FormulaFlag() { flag = 0; }
  } mark(context.measureFormulaFlag);
  for (const std::string& text : Source().formulas(plot)) {
    if (text.empty()) continue;
    CRPNHeader scratch;
    std::string error;
    // A formula that does not compile is shown by its text object.
    scratch.CompileText(&context, text, nullptr, nullptr, -1, -1, -1, &error, 0);
  }
}

void ReevaluateTextObjects(CG2DDoc& plot) {
  if (Source().reevaluate) Source().reevaluate(plot);
}

}  // namespace orvx
