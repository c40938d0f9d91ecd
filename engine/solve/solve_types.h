// Plain records and free functions of the analog solve: the load flags the
// families read, the working tolerances of a run, initial-condition
// entries, the services of later layers that a solve calls (digital engine,
// analysis drivers, expression evaluator), the voltage-step limiting of the
// device models and the check that loads use exactly the handles set-up
// reserved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/devices/load_context.h"
#include "engine/solve/limiting.h"  // step limiting of the device models

namespace orvx {

class CThread;
struct TransientContext;
class CDevice;
class CDeviceHeader;
struct SparseMatrix;

// Result codes of the Newton loop.
inline constexpr int kErrIterationLimit = 14190;

// The branch-current unknowns, numbered after the node voltages (each
// record that owns branches gets its rows, in a fixed family order); the
// number of the last unknown.
int NumberBranchUnknowns(LoadContext& load);
// The equations of the system: the unknowns, twice over for the complex
// systems of AC and stability runs.
int CountEquations(LoadContext& load);

// Services of the digital engine, the analysis drivers, the expression
// evaluator and the display that the solve calls. Empty members do nothing
// (codes 0); the owning layers register theirs at start-up, before any run:
// runs in several threads only read them.
struct AnalogSolveHooks {
  int (*prepareStartingPoint)(CThread&) = nullptr;        // set-up with cleared states
  void (*renewRandomValues)(CThread&) = nullptr;          // random values due at the present time
  void (*setDacOutputs)(CThread&) = nullptr;              // ramped D to A outputs
  void (*clearSampleHoldFlags)(LoadContext&) = nullptr;   // the per-pass flag of each sample-and-hold
  int (*digitalLoad)(CThread&) = nullptr;                 // digital part of a load pass
  int (*interfaceLoads)(CThread&) = nullptr;              // A/D and D/A loads during the operating point
  int (*applyInitialConditions)(CThread&) = nullptr;      // stamps initial conditions and nodesets
  void (*newtonStarts)(CThread&) = nullptr;               // the evaluator's "Newton solve starts" event
  int (*reevaluateSources)(TransientContext&) = nullptr;  // sources whose values read the circuit
  void (*resetPeriodicSteady)(CThread&) = nullptr;
  int (*digitalStep)(CThread&) = nullptr;    // digital engine at the present time
  int (*firstRunError)(CThread&) = nullptr;  // first error recorded by the plot document
  std::string (*nodeName)(CThread&, int node) = nullptr;
  bool (*valueVaried)(CThread&, CDevice*) = nullptr;  // a slider or stepping targets the value
  // The device's own values shown in a failure line of that kind (the
  // family keeps them), up to four.
  void (*failureValues)(const CDevice*, int kind, double values[4]) = nullptr;
  // Truncation-error step of one family's states, and the point histories
  // families keep of their own; by family index.
  double (*familyTruncation[67])(LoadContext&, CDeviceHeader&, double running) = {};
  void (*familyHistoryShift[67])(LoadContext&, CDeviceHeader&) = {};
  // Zeroes the values a family keeps from the previous accepted point
  // (previous charges, currents, integrator states, an N-port's history).
  void (*familyHistoryClear[67])(CThread&, CDeviceHeader&) = {};
  // The periodic steady state's auxiliary matrix while a run collects it
  // (collectAuxMatrix): adds value at (row, column), node numbers counted
  // from 1 (loads never pass ground).
  void (*addAuxiliaryElement)(CThread&, int row, int column, double value) = nullptr;
};
AnalogSolveHooks& SolveHooks();

// The two-terminal pattern of x between nodes a and b into the periodic
// steady state's collecting matrix: +x at (a, a) and (b, b), -x at (a, b)
// and (b, a); ground (0) is left out. Nothing without a collector.
inline void StampAuxMatrix(CThread& t, double x, int a, int b) {
  auto add = SolveHooks().addAuxiliaryElement;
  if (!add) return;
  if (a > 0) add(t, a, a, x);
  if (b > 0) add(t, b, b, x);
  if (a > 0 && b > 0) {
    add(t, a, b, -x);
    add(t, b, a, -x);
  }
}

inline void StampAuxMatrix(LoadContext& t, double x, int a, int b) {
  if (!SolveHooks().addAuxiliaryElement) return;
  if (a > 0) t.services.AddAuxiliaryElement(a, a, x);
  if (b > 0) t.services.AddAuxiliaryElement(b, b, x);
  if (a > 0 && b > 0) {
    t.services.AddAuxiliaryElement(a, b, -x);
    t.services.AddAuxiliaryElement(b, a, -x);
  }
}

// Frees the matrix of the holder and clears it, then empties the list.
void FreeMatrixAndElements(SparseMatrix** holder, std::vector<double*>* list);

// ---- stamp protocol check: a family whose load uses another number of
// handles than its set-up reserved shifts every later stamp. On in debug
// builds; tests switch it on. A mismatch calls the handler (the default
// reports it and aborts).
using StampMismatchHandler = void (*)(int family, std::size_t reserved, std::size_t used);
void SetStampCheck(bool on);
bool StampCheckOn();
void SetStampMismatchHandler(StampMismatchHandler handler);  // null: the default
void ReportStampMismatch(int family, std::size_t reserved, std::size_t used);

// Failure kinds the engine core records itself.
inline constexpr int kFailSwitch = 18;
inline constexpr int kFailNode = 25;

}  // namespace orvx
