// The operating-point strategies' own record: the run's options (which a
// retry tightens and a method changes for its solves and puts back), the
// attempt, method and iteration counts, the stepping and pseudo-transient
// state, and the strategies that work on them (engine/op). A simulation
// context is built on it; the strategies see the rest of the run through
// the solve's record below it, the run messages the context writes and
// the context handed opaque to the drivers' hooks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/devices/simulator_options.h"
#include "engine/solve/solver_state.h"

namespace orvx {

class CThread;

class COperatingPointState : public CSolverState {
 public:
  COperatingPointState() = default;
  ~COperatingPointState() override = default;

  // ---- options
  SimulatorOptions options;

  // ---- operating point and failure report
  double savedGmin = 0;
  double sourceFactor = 0;
  std::int32_t allMethods = 0;
  std::int32_t startMode = 0, startModeRun = 0;
  std::int64_t opIterations = 0;
  std::int32_t methodIterations[5] = {}, methodSucceeded[5] = {};
  std::int32_t steadyPoints = 0, noAnalogNodes = 0, digitalRandomTiming = 0;

  // ---- operating-point strategies (engine/op)
  std::int32_t sweepPrepared = 0;   // the DC sweep prepared its starting point
  std::int32_t retryFlag = 0;       // the driver is to retry the operating point
  std::int32_t transientRetry = 0;  // the transient loop is retrying
  // The operating-point attempt number printed as "Phase %d" (the run's
  // entry sets it to 1 before the run; failures raise it) and the level of
  // the last tightening for a retry. Each context counts the attempts of its
  // own cases: cases beside each other never raise one another's.
  std::int32_t opAttempt = 1;
  std::int32_t opTightenedLevel = 0;
  std::int64_t sourceSteppingIterations = 0;
  std::int32_t pseudoTransientGaveUp = 0;
  double startTime = 0;  // TSTART
  double runSpan = 0;
  std::int64_t digitalTimeIndex = 0;
  std::vector<double> steadySolution;  // the pseudo-transient's last kept point
  int OPMethod(int* retry);
  int newton_raphson(int code);
  int PowerSupplyStepping(int code);
  int StepSources(int limit);
  int DiagonalGminStepping(int code);
  int DiagonalGminStepping2(int code);
  int JunctionGminStepping(int code);
  int JunctionGminStepping2(int code);
  int PseudoTransient(int code);
  int PseudoTransientSteady();
  int TestSteadyNode(int node) const;
  void RestoreStartingPoint();
  int VerifyOperatingPoint(int previous);

  // ---- what the strategies ask of the context they are part of
  // A run message (run_messages.cpp), formatted as printf formats it.
  virtual void RunMessage(unsigned flags, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
  // The context itself, handed opaque to the drivers' hooks, and its
  // families (some methods are skipped for some of them).
  CThread& Context() const { return Owner(); }
  const FamilyHeaders& Families() const { return Load().families; }
};

}  // namespace orvx
