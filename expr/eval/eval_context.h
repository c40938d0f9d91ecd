// What the evaluator needs of a simulation context: the shared evaluation
// stack, the run variables that operands and running-state functions read,
// and the services of the plot documents and definitions, which live above
// this layer. The engine's context supplies one of these per context (a
// registered lookup finds it from the compiled record's context); a record
// bound to no context is evaluated on the calling thread's own standalone
// context, which has no circuit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/complex_value.h"
#include "core/math/data_windows.h"

namespace orvx {

class CThread;
class CRPNHeader;
struct RPNNode;

inline constexpr int kExprStackSlots = 1050;  // slot 0 is never used
inline constexpr int kExprStackValue = 7;     // type of an ordinary value
inline constexpr int kExprStackDefinitionItem = 631;
inline constexpr int kExprStackElementNumber = 632;

// One slot of the evaluation stack. The complex value and the integer and
// pointer payloads that some operand kinds push are kept apart, so no value
// is ever read through the wrong type.
struct ExprStackEntry {
  int32_t digital = 0;
  int32_t type = kExprStackValue;
  ComplexValue value;
  int64_t index = 0;        // curve, sub-expression, definition or element index
  void* address = nullptr;  // loop variable (kind 576), referenced value (kind 10)
};

// One element of a circuit definition (a defined name is an array with one
// dimension per parameter; a plain name has one element).
struct DefinitionElement {
  CRPNHeader* expr = nullptr;  // compiled value, null for a fixed value
  bool fixedValue = false;     // value holds the element's value for good
  bool evaluated = false;      // value caches the expression's value
  ComplexValue value;
  std::string pendingMessage;  // a message that makes every use fail
};

struct DefinitionEntry {
  std::string name;
  std::vector<int> dims;  // sizes of the dimensions, one per parameter
  std::vector<DefinitionElement> elements;
};

// Magnetic core state read by the core operand kinds.
struct CoreState {
  double M = 0, MANL = 0, MAN = 0, ML = 0, HL = 0, DMDH = 0, HI = 0, HIL = 0;
  double H = 0;  // amperes per metre
};

// Stability results of one case.
struct StabilityResults {
  double values[7] = {0, 0, 0, 0, 0, 0, 0};  // PM_RE, PM_IM, GM_RE, GM, PH, FG, FP
};

// Curve, measurement and stability data of the plot documents, and the
// performance and window functions of the result windows. The headless
// default has no plot data: measurements are out of range, curve values 0,
// stability results absent and performance functions report that they are
// not available; window functions apply the data windows.
class IExprPlotData {
 public:
  virtual ~IExprPlotData() = default;
  virtual int MeasurementCount(void* /*document*/) { return 0; }
  // The measurement's value for the case and its stored result code; false
  // when the entry holds no values.
  virtual bool MeasurementValue(void* /*document*/, int /*index*/, int /*caseIndex*/, ComplexValue& /*out*/,
                                int& /*code*/) {
    return false;
  }
  // Value of a stored curve column (part 0 X, 1 Y) at a point index; in
  // AC-type analyses the imaginary part comes from the second column.
  virtual ComplexValue CurvePointValue(void* /*document*/, CThread* /*thread*/, int /*curve*/, int /*part*/,
                                       int /*pointIndex*/) {
    return {};
  }
  // Curve value of another case, interpolated at the current sweep value
  // from the search position kept in the node.
  virtual ComplexValue CurveValueOfCase(void* /*document*/, CThread* /*thread*/, int /*curve*/,
                                        int /*caseIndex*/, double /*sweepValue*/, int64_t& /*position*/) {
    return {};
  }
  // The first curve and the first case of the current run group.
  virtual int FirstCurveOfRun(void* /*document*/) { return 0; }
  virtual int FirstCaseOfRun(void* /*document*/) { return 0; }
  // Stability results of a case; false when none exist.
  virtual bool Stability(void* /*document*/, int /*caseIndex*/, StabilityResults& /*out*/) { return false; }
  // ADD: the value of a curve at a sweep position on the stored points of
  // the case, searching from the kept cursor.
  virtual ComplexValue CurveValueAt(void* /*document*/, CThread* /*thread*/, int /*curve*/, int /*caseIndex*/,
                                    double /*position*/, int32_t& /*cursor*/) {
    return {};
  }
  // The performance-function engine: function 0..26 (1000 + i a
  // measurement), the curve, the case, the branch sub-expression (the
  // condition) and the numeric parameters. 0 or a result code (15058: the
  // feature was not found); value and the two marked points. The default
  // hands the call to the registered performance service.
  virtual int Performance(void* document, CThread* thread, int function, int curve, int caseIndex,
                          CRPNHeader* branch, const double* params, int paramCount, double& value,
                          ComplexValue& aux1, ComplexValue& aux2);
  // Argument count of a performance function (from the service's table); 2
  // when no table is registered.
  virtual int PerformanceArgCount(int function);
  // A data window (op = window id) applied to the parameter at time T over
  // the span TMAX: the value; 0 or a result code with its text.
  virtual int Window(int op, double T, double& parameter, double tmax, double& value, std::string& /*text*/) {
    value = DataWindowWeight(op, T, tmax) * parameter;
    return 0;
  }
};

// Breakpoints of a transient run requested by running-state functions.
class IExprBreakpoints {
 public:
  virtual ~IExprBreakpoints() = default;
  // A breakpoint at a time in the context's integer time units; 0 or a
  // result code.
  virtual int AddBreakpoint(int64_t /*units*/) { return 0; }
  // The context's breakpoints shifted by a delay in seconds.
  virtual int AddDelayedBreakpoints(double /*delay*/) { return 0; }
};

// Most loop steps one outermost evaluation takes (SERIES and PROD
// iterations and Y Bessel terms, nested loops together).
inline constexpr int64_t kLoopStepLimit = 10000000;

struct ExprContext {
  std::array<ExprStackEntry, kExprStackSlots> stack{};
  int stackTop = 0;
  int depth = 0;  // gettotal calls active on the context
  // Loop steps (SERIES and PROD iterations, terms of Y Bessel series) one
  // outermost evaluation may still take; set afresh by every outermost
  // gettotal, so nested loops share one bound.
  int64_t loopBudget = 0;
  int64_t loopStepLimit = kLoopStepLimit;  // what loopBudget is set to
  int threadIndex = 0;

  // Solution vectors (entries by node or branch index) and device states.
  const double* realSolution = nullptr;
  const ComplexValue* complexSolution = nullptr;
  int solutionSize = 0;
  const double* stateVector = nullptr;
  int stateSize = 0;
  // Any of the three run-state flags selects the real solution vector; the
  // first also makes RND give 1.
  int runStateFlags[3] = {0, 0, 0};

  // Run variables.
  double T = 0, F = 0, previousF = 0, fBeforePrevious = 0;
  double dcSweep = 0;
  double runStart = 0, secondTime = 0, TMAX = 0, TSTART = 0;
  double fmin = 0, fmax = 0;      // the document's frequency range
  double dcStart = 0, dcEnd = 0;  // the global DC sweep settings
  double timeQuantum = 1e-15;     // seconds per breakpoint time unit
  double transientS = 0;          // damping constant sigma: S = sigma + j 2 pi F
  double inoise = 0, onoise = 0;
  double logicThreshold = 2.5, trueLevel = 5, falseLevel = 0;
  int phaseUnwrap = 1;
  double CASE = 0;
  int currentCase = 0;
  int monteCarlo = 0, monteCarloSecond = 0;  // the document's Monte Carlo settings

  // Point cache decisions that the run-time services drive.
  int forceFirstRecordIndex = 0;  // recordIndex 0 becomes 1 in record mode
  int holdNextIndex = 0;          // nextIndex does not advance in record mode

  // Definitions of the current section.
  std::vector<DefinitionEntry>* definitions = nullptr;
  int clampSubscripts = 0;
  int parameterNesting = 0;

  CThread* thread = nullptr;
  IExprPlotData* plotData = nullptr;        // null: the headless default
  IExprBreakpoints* breakpoints = nullptr;  // null: breakpoints are dropped
  std::string errorText;
};

// The context of a compiled record: the registered lookup's answer for its
// simulation context, else the calling thread's standalone context.
ExprContext& ExprContextOf(const CRPNHeader& header);
ExprContext& StandaloneExprContext();
void SetExprContextLookup(ExprContext* (*lookup)(CThread*));
IExprPlotData& PlotDataOf(ExprContext& context);

}  // namespace orvx
