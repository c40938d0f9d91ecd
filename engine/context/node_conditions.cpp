// What the solve asks of the circuit's initial conditions and nodesets:
// their matrix elements at set-up and their stamps in every load pass.
#include "engine/context/thread.h"

namespace orvx {

bool CThread::HasNodeConditions() const { return !nodeConditions.conditions.empty(); }

int CThread::ReserveNodeConditionElements() {
  // The Newton loop frees a node held by a nodeset for one more pass.
  nodesets = nodeConditions.nodeSetsPresent ? 1 : 0;
  // Initial conditions and nodesets stamp through their own element
  // pointers: (a,a), (b,b), (a,b), (b,a), none where ground is involved.
  for (NodeCondition& c : nodeConditions.conditions) {
    if (c.kind != 'V') continue;
    const int a = c.firstNode, b = c.secondNode;
    if (int code = AllocPairElements(a, b)) return code;
    double** h = &(*handleList)[handleList->size() - 4];
    c.elements[0] = a ? h[2] : nullptr;
    c.elements[1] = b ? h[3] : nullptr;
    c.elements[2] = a && b ? h[0] : nullptr;
    c.elements[3] = a && b ? h[1] : nullptr;
  }
  return 0;
}

// The .IC conditions hold their nodes while an operating point is found
// (and while a run without one takes its first solve from them); a DC sweep
// leaves them off. A .NODESET only starts the solve: it holds its node in
// the junction and fixing passes, and the ordinary Newton passes after them
// (the loop asks for at least one) solve the circuit without it.
void CThread::StampNodeConditions() {
  const int type = RunAnalysisKind(*this);
  ConditionStampState state;
  state.operatingPointInit = operatingPoint != 0 && analysisMode != kModeTransient;
  state.nodeSetPhase = state.operatingPointInit && (initMode == kInitJunction || initMode == kInitFixed);
  state.dcSweep = type == kAnalysisDC;
  state.icsSwitchedOff = state.dcSweep;
  nodeConditions.StampNodeConditions(state, rhs.empty() ? nullptr : rhs.data(), nullptr);
}

}  // namespace orvx
