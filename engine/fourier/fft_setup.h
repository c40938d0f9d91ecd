// The evaluated Fourier settings of a run or an FFT window (FFTSetup), the
// evaluation of the settings' texts (FFTParameters, kept as typed so that
// they follow the circuit), the check of the point count, the sample and
// spectrum grid steps and the line of a fundamental.
#pragma once

#include <cstdint>

#include "catalog/program_globals_records.h"
#include "core/commands/command_ids.h"
#include "engine/fourier/fourier_transform.h"

namespace orvx {

class CThread;

// Analysis types as the Fourier settings see them.
enum FourierAnalysis : int {
  kFourierTransient = 0,
  kFourierAc = 1,
  kFourierDc = 2,
  kFourierHarmonicDistortion = 3,
  kFourierIntermodulation = 4,
  kFourierStability = 5,
};

// Kinds of FFTParameters.
inline constexpr std::int32_t kFftParametersPlot = 5;
inline constexpr std::int32_t kFftParametersFftWindow = 13;
inline constexpr std::int32_t kFftParametersPageCopy = -1;

inline constexpr int kMinFftPoints = 8;
inline constexpr int kMaxFftPoints = 1048576;

// Messages: point count not a power of two in range, empty or reversed
// interval of a time-domain run, empty interval of an AC-like run.
inline constexpr int kMsgFftPointCount = 10155;
inline constexpr int kMsgFftTimeRange = 10156;
inline constexpr int kMsgFftFrequencyRange = 10157;
// The plot property sheet's FFT page and the plot's properties command,
// asked for when the point count is refused.
inline constexpr int kPlotSheetFftPage = 4;

struct FFTSetup {
  double start = 0;
  double end = 0;
  double range = 0;
  double baseLine = 0;
  double phaseLimit = 0;
  std::int32_t harmonics = 0;
  std::int32_t includeDc = 0;
  std::int32_t negativeFrequencies = 0;
  std::int32_t method = kFourierMethodFft;
  std::int32_t points = 0;
  // The run's analysis and, for harmonic distortion, its fundamental f0
  // (kept by the context; GridSteps and FundamentalIndex read them).
  std::int32_t analysis = kFourierTransient;
  double fundamental = 0;

  // N = min(N, 1,048,576), below 9 becomes 8; stored back and returned.
  int ClampPointCount();
  // The time and frequency steps of the grids; a DC run has none and
  // leaves both untouched (returns 0 then, else 1).
  int GridSteps(double f0, double* timeStep, double* frequencyStep) const;
  // The spectrum line of reference frequency F, 1 when none matches.
  int FundamentalIndex(const double* frequency) const;
};

// What an evaluation needs to know of the run.
struct FFTEvaluationFacts {
  CThread* context = nullptr;  // texts are evaluated in its circuit
  int analysis = kFourierTransient;
  double runStart = 0;             // the run's own TSTART
  int usesWaveformFunctions = 0;   // the plot uses whole-waveform functions
};

// Fills setup from the texts: 0, a range message number (unreported), or
// 15055 (reported when report is set; an evaluation error is always 15055).
int EvaluateFFTParameters(FFTParameters& parameters, FFTSetup& setup, const FFTEvaluationFacts& facts, int report,
                          int clampStart);
// 0 when the points text is a power of two in 8 ... 1,048,576; else the
// failure is reported, the plot sheet asked to open on its FFT page and
// 15055 returned.
int CheckFFTPointCount(const FFTParameters& parameters, CThread* context);

// The window layer's handler that opens the plot property sheet on a page
// (start page, then the command posted to the main window). The headless
// default only remembers the request.
using PlotSheetRequestHandler = void (*)(int startPage, int command);
void SetPlotSheetRequestHandler(PlotSheetRequestHandler handler);
// The last request the headless default saw (page, command), or -1, -1.
void LastPlotSheetRequest(int* startPage, int* command);

// The record's defaults for a new document of the kind and analysis: a copy
// of the given global defaults with the interval of the analysis (nothing
// for DC, "16384" points for distortion runs).
void SetFFTDefaults(FFTParameters& parameters, int kind, int analysis, const FFTParameters& plotDefaults,
                    const FFTParameters& fftWindowDefaults);
// The texts a plot's run evaluates: texts never set take their defaults,
// the limits those of the analysis (the record itself stays as typed).
FFTParameters PlotFFTParametersForRun(const FFTParameters& parameters, int analysis);

}  // namespace orvx
