// What a family's transient-run services see of the run: its breakpoints,
// the source values at a time point, the histories of the lines and of the
// convolution devices, and the impulse responses of the frequency-domain
// sources. It stands beside the load context (which it holds): the values
// of the run as a whole (its end and start, the largest step, the saved
// states' mode), the tables kept between runs, and the breakpoint list's
// services. The context builds one with its load context; a family's run
// service reads nothing else of the run.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/devices/load_context.h"

namespace orvx {

class CG2DDoc;
struct FourierTwiddles;
struct RandomContext;
struct SourcePointTable;

// The breakpoint list's services; the context answers.
class TransientServices {
 public:
  // t / unit + 0.5 truncated; false beyond the end time, and (with all
  // bits set) beyond the counter; false and 0 for negative times.
  virtual bool TimeToUnits(double t, std::uint32_t* units) const = 0;
  // 0, 15002, 15056 or the plot document's pending run error.
  virtual int AddBreakpoint(std::uint32_t t, std::uint8_t b1, std::uint8_t b2, std::uint8_t kind, std::int32_t id1,
                            std::int32_t id2, std::int32_t value) = 0;
  // period: two values, four corner offsets from the base time, the period.
  virtual int AddPulseCorners(const double* period, double* base, std::uint8_t b1, std::uint8_t b2,
                              std::uint32_t* outUnits) = 0;
  virtual int AddSourceTimePoints(const SourcePointTable& source) = 0;
  // 0, or 15056 when the user declines to go on.
  virtual int WarnSourcePoints(double period, int* warned, const char* sourceName) = 0;
  // The case carries the states of the one before it: the state-variables
  // mode leaves or retraces them and the run has finished a case.
  virtual bool ContinuesPreviousCase() const = 0;

 protected:
  ~TransientServices() = default;
};

struct TransientContext {
  LoadContext& loadContext;
  TransientServices& services;

  // ---- the run as a whole
  const double& stopTime;   // TSTOP
  const double& startTime;  // TSTART
  const double& runSpan;
  const double& TMAX;  // the largest time step of the analysis
  const std::int32_t& outputPoints;
  const std::int32_t& stateVariablesMode;  // StatesModeCode
  // The run started from its initial conditions (no operating point).
  const std::int32_t& noOperatingPoint;
  // Harmonic and intermodulation runs: the input source, its second tone
  // and the scale of its first.
  CDevice* const& distortionInput;
  const double& distortionSecondFrequency;
  const double& distortionFirstToneFactor;
  // The run's plot document (null outside one).
  CG2DDoc* const& runPlotDocument;

  // ---- kept between the families and runs: whether the Laplace,
  // frequency-table and N-port families built their impulse responses, the
  // transform's table, the evaluator (its transient S and frequency) and
  // the random generator of the noise sources
  std::int32_t (&impulseResponsesReady)[3];
  FourierTwiddles& fourierTwiddles;
  ExprContext& expression;
  RandomContext& random;

  // ---- what the services read of the load context, under the same names
  FamilyHeaders families;
  const SimulatorOptions& options;
  const double& time;
  const double& caseStartTime;
  const std::int32_t& analysisKind;
  std::vector<double>& solution;

  explicit TransientContext(LoadContext& load, TransientServices& breakpoints, const double& stop,
                            const double& start, const double& span, const double& tmax, const std::int32_t& points,
                            const std::int32_t& statesMode, const std::int32_t& fromInitialConditions,
                            CDevice* const& input, const double& secondFrequency, const double& firstToneFactor,
                            CG2DDoc* const& plotDocument, std::int32_t (&responsesReady)[3], FourierTwiddles& twiddles,
                            ExprContext& expressions, RandomContext& generator)
      : loadContext(load),
        services(breakpoints),
        stopTime(stop),
        startTime(start),
        runSpan(span),
        TMAX(tmax),
        outputPoints(points),
        stateVariablesMode(statesMode),
        noOperatingPoint(fromInitialConditions),
        distortionInput(input),
        distortionSecondFrequency(secondFrequency),
        distortionFirstToneFactor(firstToneFactor),
        runPlotDocument(plotDocument),
        impulseResponsesReady(responsesReady),
        fourierTwiddles(twiddles),
        expression(expressions),
        random(generator),
        families(load.families),
        options(load.options),
        time(load.time),
        caseStartTime(load.caseStartTime),
        analysisKind(load.analysisKind),
        solution(load.solution) {}

  TransientContext(const TransientContext&) = delete;
  TransientContext& operator=(const TransientContext&) = delete;

  bool TimeToUnits(double t, std::uint32_t* units) const { return services.TimeToUnits(t, units); }
  int AddBreakpoint(std::uint32_t t, std::uint8_t b1, std::uint8_t b2, std::uint8_t kind, std::int32_t id1,
                    std::int32_t id2, std::int32_t value) {
    return services.AddBreakpoint(t, b1, b2, kind, id1, id2, value);
  }
  int AddPulseCorners(const double* period, double* base, std::uint8_t b1, std::uint8_t b2, std::uint32_t* outUnits) {
    return services.AddPulseCorners(period, base, b1, b2, outUnits);
  }
  int AddSourceTimePoints(const SourcePointTable& source) { return services.AddSourceTimePoints(source); }
  int WarnSourcePoints(double period, int* warned, const char* sourceName) {
    return services.WarnSourcePoints(period, warned, sourceName);
  }
  bool ContinuesPreviousCase() const { return services.ContinuesPreviousCase(); }
};

// The transient context of a context passed on whole (see LoadContextOf).
TransientContext& TransientContextOf(CThread& context);

}  // namespace orvx
