// The Monte Carlo "Report When" condition of a branch: when it holds, the
// numeric output names the case and lists its parameters.
#pragma once

#include "plots/montecarlo/mc_histogram_doc.h"

namespace orvx {

class CG2DDoc;
class CThread;

// When a "Report When" condition is in force and holds for the branch, the
// branch's title, "<condition> occurred for the following parameters:" and
// the case's parameter list go to the context's numeric output. A condition
// that does not compile or evaluate reports nothing. 1 when written.
int TestMonteCarloReport(CG2DDoc& plot, CThread& context, int branch);

// What the context's present case drew: the deviated toleranced models with
// the parts that use them (in model-type table order), the toleranced
// resistors, capacitors and inductors with their present values, and the
// drawn .define values.
McCaseDraw CollectMonteCarloCaseDraw(CThread& context);

// The end of a Monte Carlo case on its context. With values known only
// after the run the case's text is kept for the branch and written at the
// branch's mark; otherwise, when the condition holds, the case is written
// now and its branch marked as reported. Only the branch's own entries are
// touched: they were sized before the cases started.
void ReportMonteCarloCase(CG2DDoc& plot, CThread& context);

}  // namespace orvx
