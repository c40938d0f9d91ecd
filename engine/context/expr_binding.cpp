#include "engine/context/expr_binding.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

#include "engine/gen/current_probes.h"

namespace orvx {
namespace {

// The complex small-signal solution is kept as pairs of doubles; the
// evaluator reads it as complex values of the same layout.
static_assert(sizeof(ComplexValue) == 2 * sizeof(double), "complex values are two packed doubles");

ExprContext* LookupThreadContext(CThread* thread) { return thread ? &RefreshExprContext(*thread) : nullptr; }

}  // namespace

ExprContext& RefreshExprContext(CThread& thread) {
  ExprContext& c = thread.expression;
  c.thread = &thread;
  c.threadIndex = thread.threadIndex;

  const std::size_t realCount = thread.solution.size();
  const std::size_t complexCount = thread.smallSignal.size() / 2;
  c.realSolution = realCount ? thread.solution.data() : nullptr;
  c.complexSolution =
      complexCount ? reinterpret_cast<const ComplexValue*>(thread.smallSignal.data()) : nullptr;
  // One size bounds reads of both vectors: the shorter one when both exist.
  std::size_t size = std::max(realCount, complexCount);
  if (realCount && complexCount) size = std::min(realCount, complexCount);
  c.solutionSize = static_cast<int>(std::min<std::size_t>(size, INT32_MAX));
  c.stateVector = thread.state.empty() ? nullptr : thread.state.data();
  c.stateSize = static_cast<int>(std::min<std::size_t>(thread.state.size(), INT32_MAX));

  c.T = thread.time;
  // The expression variable TMAX is the end time of the run; the context's
  // own field of that name is the largest time step.
  c.TMAX = thread.stopTime;
  c.TSTART = thread.startTime;
  c.CASE = thread.caseValue;
  c.currentCase = thread.caseIndex;
  return c;
}

void InstallExprContextLookup() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetExprContextLookup(&LookupThreadContext);
    SetExprCircuitLookup([](CThread* t) { return t->exprCircuit.get(); });
  });
}

void* ContextVariableAddress(CThread& t, StoredVariable variable, bool integer) {
  using V = StoredVariable;
  SimulatorOptions& o = t.options;
  void* real = nullptr;
  void* whole = nullptr;
  switch (variable) {
    case V::kCase:
      real = &t.caseValue;
      break;
    case V::kDcInput1:
      real = &t.expression.dcSweep;
      break;
    case V::kTStart:
      real = &t.startTime;
      break;
    case V::kTMax:
      real = &t.stopTime;
      break;
    case V::kIter:
      whole = &t.iteration;
      break;
    case V::kTimeStep:
      real = &t.dt;
      break;
    case V::kThermalVoltage:
      real = &t.thermalVoltage;
      break;
    case V::kTimePoint:
      real = &t.time;
      break;
    case V::kFrequencyPoint:
      real = &t.expression.F;
      break;
    case V::kGmin:
      real = &o.GMIN;
      break;
    case V::kAbstol:
      real = &o.ABSTOL;
      break;
    case V::kChgtol:
      real = &o.CHGTOL;
      break;
    case V::kDefad:
      real = &o.DEFAD;
      break;
    case V::kDefas:
      real = &o.DEFAS;
      break;
    case V::kDefl:
      real = &o.DEFL;
      break;
    case V::kDefw:
      real = &o.DEFW;
      break;
    case V::kDigdrvf:
      real = &o.DIGDRVF;
      break;
    case V::kDigdrvz:
      real = &o.DIGDRVZ;
      break;
    case V::kDigerrdefault:
      whole = &o.DIGERRDEFAULT;
      break;
    case V::kDigerrlimit:
      whole = &o.DIGERRLIMIT;
      break;
    case V::kDigfreq:
      real = &o.DIGFREQ;
      break;
    case V::kDiginitstate:
      whole = &o.DIGINITSTATE;
      break;
    case V::kDigiolvl:
      whole = &o.DIGIOLVL;
      break;
    case V::kDigmntymx:
      whole = &o.DIGMNTYMX;
      break;
    case V::kDigmntyscale:
      real = &o.DIGMNTYSCALE;
      break;
    case V::kDigovrdrv:
      real = &o.DIGOVRDRV;
      break;
    case V::kDigtymxscale:
      real = &o.DIGTYMXSCALE;
      break;
    case V::kItl1:
      whole = &o.ITL1;
      break;
    case V::kItl2:
      whole = &o.ITL2;
      break;
    case V::kItl4:
      whole = &o.ITL4;
      break;
    case V::kPivrel:
      real = &o.PIVREL;
      break;
    case V::kPivtol:
      real = &o.PIVTOL;
      break;
    case V::kReltol:
      real = &o.RELTOL;
      break;
    case V::kSd:
      real = &o.SD;
      break;
    case V::kTnom:
      real = &o.TNOM;
      break;
    case V::kTrtol:
      real = &o.TRTOL;
      break;
    case V::kVntol:
      real = &o.VNTOL;
      break;
    case V::kPerformM:
      whole = &o.PERFORM_M;
      break;
    case V::kRmin:
      real = &o.RMIN;
      break;
    case V::kRNodeGnd:
      real = &o.R_NODE_GND;
      break;
    default:
      break;  // held elsewhere, or not by the context yet
  }
  return integer ? whole : real;
}

void* CThreadExprCircuit::VariableAddress(int record) {
  if (record < 0 || static_cast<std::size_t>(record) >= ExprSymbols().size()) return nullptr;
  const ExprSymbol& symbol = ExprSymbolAt(record);
  if (StorageHomeOf(symbol.flags) != StorageHome::kSimulationContext) return nullptr;
  const bool integer = (symbol.flags & kSymbolStoredInt) != 0;
  if (!integer && !(symbol.flags & kSymbolStoredDouble)) return nullptr;
  return ContextVariableAddress(thread_, static_cast<StoredVariable>(symbol.storage), integer);
}

int CThreadExprCircuit::InsertCurrentProbe(DrawingItem* part, void* device, int pin, bool fromOldNode,
                                           std::string_view suffix, bool insert) {
  return orvx::InsertCurrentProbe(thread_, part, static_cast<CDevice*>(device), pin, fromOldNode, suffix,
                                  insert);
}

}  // namespace orvx
