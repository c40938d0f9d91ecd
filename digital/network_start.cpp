// The first words of gate outputs and nodes at the start of a case.
#include "digital/digital_network.h"
#include "digital/digital_types.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

constexpr int kFullStrength = 63;

bool StartsHigh(int type) {
  switch (type) {
    case kTypePullup:
    case kTypePland:
    case kTypePlnor:
    case kTypePlnxor:
    case kTypePlandc:
    case kTypePlnorc:
    case kTypePlnxorc:
      return true;
    default:
      return false;
  }
}

bool StartsLow(int type) {
  switch (type) {
    case kTypePulldn:
    case kTypePlor:
    case kTypePlxor:
    case kTypePlnand:
    case kTypePlorc:
    case kTypePlxorc:
    case kTypePlnandc:
      return true;
    default:
      return false;
  }
}

}  // namespace

void DigitalNetwork::SetNodeWord(int node, int word) {
  if (node <= 0 || node > NodeCount) return;
  const auto nd = static_cast<std::size_t>(node);
  NodeState[nd] = NodeProjected[nd] = NodePrevious[nd] = static_cast<std::int16_t>(word);
}

void DigitalNetwork::InitGateOutputs(int fresh) {
  if (fresh)
    for (int gate = 1; gate <= GateCount; ++gate) {
      const auto g = static_cast<std::size_t>(gate);
      const int type = GateComponentType[g];
      const int word = StartsHigh(type)  ? MakeWord(kLevel1, GateHighStrength[g])
                       : StartsLow(type) ? MakeWord(kLevel0, GateLowStrength[g])
                                         : MakeWord(kLevelX, kFullStrength);
      for (int k = 1; k <= OutputCount(gate); ++k) {
        const int node = OutputNode(gate, k);
        const auto slot = static_cast<std::size_t>(OutputSlot(gate, k));
        if (slot < OutputProjected.size())
          OutputProjected[slot] = OutputDriven[slot] = static_cast<std::int16_t>(word);
        SetNodeWord(node, word);
      }
    }
  const GeneratedNodeTable& nodes = context.generatedNodes;
  SetNodeWord(nodes.digitalHigh, MakeWord(kLevel1, kFullStrength));
  SetNodeWord(nodes.digitalLow, MakeWord(kLevel0, kFullStrength));
  SetNodeWord(nodes.digitalUndefined, MakeWord(kLevelX, kFullStrength));
}

void DigitalNetwork::ApplyDigitalInitialStates() {
  for (const TimeBreakpoint* b = context.breakpoints.First(); b && b->time == 0;
       b = BreakpointList::Next(b)) {
    if (b->breakKind != kBreakDigitalEvent) continue;
    const int word = MakeWord(LevelOf(b->value), kFullStrength);
    SetNodeWord(b->firstId, word);
    if (b->secondId > 0 && b->secondId <= GateCount) SetOutputBoth(b->secondId, b->firstId, word, false);
  }
}

}  // namespace orvx
