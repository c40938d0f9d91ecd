// What the loads of the device families share: the node voltage with its
// floor, expression values, the guarded walk over a family's records, and
// the run flags derived from the context's modes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/math/complex_value.h"
#include "engine/devices/load_context.h"
#include "engine/devices/record_bases.h"
#include "engine/devices/valued_device.h"
#include "engine/solve/guarded_load.h"
#include "engine/solve/state_integration.h"

namespace orvx {

class CThread;
struct TransientContext;

// V(n1) - V(n2); a non-zero difference below 1e-50 in magnitude becomes
// +-1e-50 so that divisions by it stay finite.
inline double VoltageAcross(const LoadContext& t, int n1, int n2) {
  double v = t.solution[static_cast<std::size_t>(n1)] - t.solution[static_cast<std::size_t>(n2)];
  if (v != 0 && std::fabs(v) < 1e-50) v = v < 0 ? -1e-50 : 1e-50;
  return v;
}

// The context's power totals the loads add to.
inline constexpr int kTotalGenerated = 0;
inline constexpr int kTotalDissipated = 1;
inline constexpr int kTotalStored = 2;

// The value of a record's compiled expression (its real part); 0 or the
// evaluator's code. Nothing is evaluated without a compiled expression. An
// error whose text is ready (15060) is reported first, naming the device.
int EvaluateRecordExpression(LoadContext& t, CDevice* device, const RecordExpression& expression,
                             double* value);
// The same, the whole complex value (a transfer function of S).
int EvaluateRecordExpressionComplex(LoadContext& t, CDevice* device, const RecordExpression& expression,
                                    ComplexValue* value);

// Unless the record holds its value, the value expression (the FREQ one in
// AC-type analyses when generation chose it) into the record's value, with
// clamp applied; 0 or the evaluator's code. Then baseValue = value.
int RefreshValue(LoadContext& t, CDevice* record, ValuedDevice& valued,
                 void (*clamp)(const LoadContext&, double&));

// Whether the load reads the circuit's voltages (else initial conditions).
inline bool UseSolutionVoltage(const LoadContext& t) {
  return !((t.analysisMode == kModeDc && t.initMode == kInitJunction) ||
           (t.useInitialConditions && t.initMode == kInitTransientStart));
}

// AC-type analysis (AC or stability).
inline bool AcTypeAnalysis(const LoadContext& t) {
  return t.analysisKind == kAnalysisAC || t.analysisKind == kAnalysisStability;
}

// Charge integration of one state (first slot h of the state vectors, the
// present charge already in it): writes the present current by the run's
// method and order and gives geq = a0*C and ceq = i0 - a0*q0. Under a method
// the engine does not know, or without the state's slots, the current is
// left as it is and geq = ceq = 0, so the caller never reads an unset value.
inline void IntegrateCharge(LoadContext& t, double* geq, double* ceq, double C, int h) {
  *geq = *ceq = 0;
  const std::size_t s = static_cast<std::size_t>(h);
  const int method = t.options.integrationMethod;
  if (h < 0 || s + 3 >= t.state.size() || s + 3 >= t.stateDerivative.size() || method < 0 || method > 2)
    return;
  const std::size_t block = 4 * static_cast<std::size_t>(h / 4);
  IntegrateStateSlots(method, t.integrationOrder, t.ag, &t.state[block], &t.stateDerivative[block]);
  *ceq = t.stateDerivative[s] - t.ag[0] * t.state[s];
  *geq = t.ag[0] * C;
}
// The same for loads that form their own right-hand-side current.
inline void IntegrateChargeConductance(LoadContext& t, double* geq, double C, int h) {
  double ceq = 0;
  IntegrateCharge(t, geq, &ceq, C, h);
}
// The truncation-error step of a family whose devices keep one charge at
// their first state slot (capacitors, diodes): the running value lowered by
// each device's state.
double FirstStateTruncation(LoadContext& t, CDeviceHeader& header, double running);
// The truncation step over each device's first `count` states (the charges
// whose error sets the step: the gate charges of the MOS families, the
// base and substrate charges of the bipolar, the gate charges of the
// junction FETs).
double LeadingStatesTruncation(LoadContext& t, CDeviceHeader& header, double running, int count);
template <int Count>
double LeadingStatesTruncation(LoadContext& t, CDeviceHeader& header, double running) {
  return LeadingStatesTruncation(t, header, running, Count);
}

// V(n1) - V(n2) at an accepted time point: age 0 the newest, 1 the one
// before it (0 while the run has none).
inline double AcceptedVoltage(const LoadContext& t, int age, int n1, int n2) {
  const std::vector<double>& x = t.acceptedSolution[age];
  const std::size_t a = static_cast<std::size_t>(n1), b = static_cast<std::size_t>(n2);
  return a < x.size() && b < x.size() ? x[a] - x[b] : 0;
}

// The run's plot document replays stored device states: the loads keep the
// stored terminal currents instead of the ones they compute.
inline bool ReplayingDeviceStates(const LoadContext& t) { return t.services.ReplayingDeviceStates(); }

// The PART name of the component a record was generated for ("" for none).
const char* DevicePartName(const CDevice* device);

// Set-up and load of a family whose stamps come from one table: table(f)
// calls f(row, column, value) for every element of a device in order. The
// set-up reserves the elements (0 or the first failure's code), the load
// adds the values at the cursor.
template <class Context, class Table>
int ReserveTableElements(Context& t, Table table) {
  int code = 0;
  table([&t, &code](int row, int column, double) {
    if (!code) code = t.AllocMatrixElement(row, column);
  });
  return code;
}
// The load walks the element handles with a cursor of its own and moves the
// context's cursor once at the end: the compiler cannot keep the context's
// cursor in a register across the element writes.
template <class Table>
void StampTable(LoadContext& t, Table table) {
  double* const* const first = t.handleList->data() + t.elementCursor;
  double* const* h = first;
  table([&h](int, int, double value) { **h++ += value; });
  t.elementCursor += static_cast<std::size_t>(h - first);
}

// The device values a family shows in its convergence-failure lines of the
// kinds first to last (kinds of the context's failure report); installed
// once at start-up in front of the routines already there.
using FailureValueRoutine = void (*)(const CDevice* device, int kind, double values[4]);
void AddFailureValues(int firstKind, int lastKind, FailureValueRoutine routine);

// The bias of a MOSFET-like device in the initial-condition pass: its
// initial VDS, VGS, VBS times the polarity, or, when they are all zero and
// the run gives them no meaning (useStart), the family's starting bias.
struct MosBias {
  double vds, vgs, vbs;
};
MosBias InitialConditionBias(const double (&initial)[3], double polarity, bool useStart, MosBias start);

// The convergence test of a MOSFET-like device: not converged when its bias
// was limited (reason 1), or when the drain or the bulk current moved from
// its prediction by more than the tolerances (drainReason, bulkReason, with
// the predicted value); such a device is counted and recorded.
inline void TestPredictedCurrents(LoadContext& t, const CDevice* device, bool limited, double cdhat,
                                  double cd, double cbhat, double cb, double reltol, double abstol,
                                  int drainReason, int bulkReason) {
  int reason = 0;
  double value = 0;
  if (limited) {
    reason = 1;
  } else if (std::fabs(cdhat - cd) >= reltol * std::max(std::fabs(cdhat), std::fabs(cd)) + abstol) {
    reason = drainReason;
    value = cdhat;
  } else if (std::fabs(cbhat - cb) > reltol * std::max(std::fabs(cbhat), std::fabs(cb)) + abstol) {
    reason = bulkReason;
    value = cbhat;
  }
  if (!reason) return;
  ++t.nonConverged;
  t.RecordDeviceFailure(device, reason, value);
}

// Runs body for every record of the family; an exception inside one
// record's load is reported against that record with the method's name.
int GuardedFamilyLoad(CDeviceHeader& header, const char* method, int (*body)(LoadContext&, CDevice*));
int GuardedFamilyLoad(CDeviceHeader& header, const char* method, int (*body)(CThread&, CDevice*));
int GuardedFamilyLoad(CDeviceHeader& header, const char* method, int (*body)(TransientContext&, CDevice*));

}  // namespace orvx
