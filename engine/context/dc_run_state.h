// The working state of a DC sweep case in one simulation context: case
// flags, the step history of the operating-point predictor, the saved
// solution that undoes a rejected step and the run counters. The run itself
// is in engine/analysis/dc_run.cpp.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

struct DCRunState {
  std::int32_t prepared = 0;   // the case's stepped values are in place
  std::int32_t caseError = 0;  // the case's preparation failed (errorCode holds why)
  std::int32_t errorCode = 0;
  std::int32_t caseFailed = 0;  // the case body ended on an error
  std::int32_t caseStop = 0;    // the case ended by a stop or an error: the run's loops end
  std::int32_t actsOnCircuit = 0;  // a swept value needs the circuit's preparation
  std::int32_t countField = 1;     // the limits' integer count field (at least 1)
  // The last eight steps of variable 1, the newest last.
  double stepHistory[8] = {};
  std::vector<double> savedSolution;  // the solution before the point (undo of a rejected step)
  std::vector<double> accepted[2];    // the last two accepted solutions, the newest first
  double lastCurveValue = 0;          // W of the last stored point (auto method)
  std::int32_t storedPoints = 0;      // points stored in this case
  std::int32_t retries = 0;           // rejections of the present point
  std::int32_t iterations = 0;
  std::int32_t acceptedPoints = 0;
  double runTime = 0;      // milliseconds of the case bodies
  double failedValue = 0;  // variable 1's value where a point did not converge
};

}  // namespace orvx
