// What a simulation context keeps for AC and loop-gain runs besides its
// small-signal system: the frequency walk of the sweep, the screen-driven
// step control of the auto method, the flags of one case, and the markers
// that say what the operating point in the context was computed for (so a
// later run can reuse it and the AC matrix built on it).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace orvx {

struct ACRunState {
  // ---- the sweep (frequency and omega themselves are in ACSystem)
  std::int32_t point = 0;        // points computed in this sweep; the list index of method 3
  double previousFrequency = 0;  // of the last accepted point
  double frequencyBeforePrevious = 0;
  std::int32_t sweepPoints = 0;  // stored point counts of the case

  // ---- auto step (method 0)
  double autoStep = 0;
  double screenX = 0, screenY = 0;  // this point's curve position on the screen
  double previousScreenX = 0, previousScreenY = 0;
  double angle = 0, previousAngle = 0;  // slope angle of the curve
  std::int32_t visibleCounter = -2;     // accepted points since the curve was last off the plot
  std::int32_t halvings = 0;            // step halvings in a row
  std::int32_t hasPreviousPoint = 0;

  // ---- progress: read by context 0 while the others sweep
  std::atomic<int> holdsCase{0};             // a case of the present batch
  std::atomic<double> progressFrequency{0};  // the frequency the case has reached

  // ---- one case
  std::int32_t firstPoint = 0;          // before the first computed point
  std::int32_t saveOperatingPoint = 0;  // the state file still lacks the operating-point record
  std::int32_t sweepEnd = 0;            // the sweep must end
  std::int32_t failed = 0;              // a failing exit of the case
  std::int64_t iterations = 0;          // computed points of the run
  std::int64_t acceptedPoints = 0;
  double preparationTime = 0, outputTime = 0;  // milliseconds
  double replayStep = 1.0;                     // step value read by the state-file replay

  // ---- the operating point and its reuse markers
  std::int32_t operatingPointValid = 0;
  std::int32_t setupDone = 0;  // AC matrix made and noise tables sized since the operating point
  double operatingPointTemperature = -1e30;
  std::int32_t noiseNodesAtOperatingPoint[2] = {-1, -1};
  std::int32_t noiseFlagAtOperatingPoint = -1;
  std::int32_t phaseFlag = 0;   // ask the solver for the next Convergence Assist phase
  std::int32_t keepStates = 0;  // keep whatever states the context has
  std::int32_t computingOperatingPoint = 0;
  std::int32_t operatingPointFlag = 0;  // the document's operating-point option for this solve
  std::vector<double> operatingPoint;   // the DC solution the small-signal system is built about
  // While a sweep runs: the real solution vector's own block, holding the
  // operating point, where compiled value expressions read node voltages
  // (the sweep solves in another block); between sweeps the other block.
  std::vector<double> heldSolution;

  // ---- noise input (resolved by the noise analysis; -2 after an abort)
  std::int32_t noiseInputNodes[2] = {0, 0};

  // ---- the case failed by non-convergence (set at the end of the run)
  std::int32_t failureMark = 0;
};

}  // namespace orvx
