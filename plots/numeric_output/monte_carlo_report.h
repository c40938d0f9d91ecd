// The Monte Carlo "Report When" condition of a branch: when it holds, the
// numeric output names the case and lists its parameters.
#pragma once

namespace orvx {

class CG2DDoc;
class CThread;

// When a "Report When" condition is in force and holds for the branch, the
// branch's title, "<condition> occurred for the following parameters:" and
// the case's parameter list go to the context's numeric output. A condition
// that does not compile or evaluate reports nothing. 1 when written.
int TestMonteCarloReport(CG2DDoc& plot, CThread& context, int branch);

}  // namespace orvx
