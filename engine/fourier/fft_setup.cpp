/*
 * Turns the typed Fourier texts into the numbers an FFT run works with, and derives the sample and
 * spectrum grids from them. PlotFFTParametersForRun first supplies texts that are still empty, and
 * EvaluateFFTParameters then evaluates them in the circuit's context and fills an FFTSetup.
 * GridSteps and FundamentalIndex read the range, points and analysis stored there, so they are
 * meaningful only after that evaluation. The point count has its own check, which evaluates the
 * text again and, on refusal, asks for the settings sheet through a replaceable handler shared by
 * the whole program.
 */
#include "engine/fourier/fft_setup.h"

#include <cmath>
#include <string>

#include "core/commands/command_ids.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

const char kDialogLabel[] = "Dialog:";
const char kDialogName[] = "FFT Parameter";

bool IsAcLike(int analysis) { return analysis == kFourierAc || analysis == kFourierStability; }

int g_lastSheetPage = -1;
int g_lastSheetCommand = -1;
void RememberSheetRequest(int page, int command) {
  g_lastSheetPage = page;
  g_lastSheetCommand = command;
}
// Never null: it starts with the remembering default, and the setter puts that default back when
// given null. CheckFFTPointCount therefore calls it without a test.
PlotSheetRequestHandler g_sheetHandler = RememberSheetRequest;

// Evaluates one text; false with the error text on failure. An empty text
// is an error too: there is nothing to evaluate.
bool EvaluateSetting(const std::string& text, CThread* context, double* value, std::string* error) {
  // Success is judged by the error text staying empty, so a message left by an earlier call would
  // make a good text fail.
  error->clear();
  *value = EvaluateTextInContext(text.c_str(), error, context, -1, 0, 0);
  if (text.empty() && error->empty()) *error = "empty text";
  return error->empty();
}

void ReportEvaluationError(CThread* context, const std::string& error) {
  ReportMessage(context, 0, "M%SZ", kDialogLabel, kDialogName, error.c_str());
}

}  // namespace

// Only limits the count; a value such as 1000 passes through unchanged. The power-of-two rule is
// enforced by CheckFFTPointCount.
int FFTSetup::ClampPointCount() {
  if (points > kMaxFftPoints) points = kMaxFftPoints;
  if (points < 9) points = kMinFftPoints;
  return points;
}

// Divides by range and points untested, so both must be nonzero. A transient range of 1 ms with
// 1000 points gives a 1 us time step and 1 kHz between lines; an AC range of 1 MHz with 1000
// points gives the same pair, with the roles of the two divisions swapped.
int FFTSetup::GridSteps(double f0, double* timeStep, double* frequencyStep) const {
  const double n = points;
  switch (analysis) {
    case kFourierTransient:
    case kFourierIntermodulation:
      *timeStep = range / n;
      *frequencyStep = 1 / range;
      return 1;
    case kFourierHarmonicDistortion:
      *timeStep = range / n;
      *frequencyStep = f0;
      return 1;
    case kFourierAc:
    case kFourierStability:
      *timeStep = 1 / range;
      *frequencyStep = range / n;
      return 1;
    default:
      return 0;
  }
}

int FFTSetup::FundamentalIndex(const double* frequency) const {
  if (analysis == kFourierHarmonicDistortion) return 1;
  const double f = frequency ? *frequency : 0;
  // Written as a negation so that NaN takes this exit too, along with zero, negative and null
  // input.
  if (!(f > 0)) return 1;
  double spacing;
  if (IsAcLike(analysis))
    spacing = range / points;
  else if (analysis == kFourierTransient || analysis == kFourierIntermodulation)
    spacing = 1 / range;
  else
    return 1;  // a DC run has no spectrum lines
  double s = 0;
  for (int i = 1; i <= points; ++i) {
    s += spacing;
    if (std::fabs((f - s) / s) < 1e-4) return i;
  }
  return 1;
}

// The stages run in order and each is skipped once an earlier one failed, so the error reported is
// the first one met. The texts themselves can change here: a clamped start and a harmonic count
// below 1 are written back into parameters.
int EvaluateFFTParameters(FFTParameters& parameters, FFTSetup& setup, const FFTEvaluationFacts& facts, int report,
                          int clampStart) {
  CThread* context = facts.context;
  setup.analysis = facts.analysis;
  setup.range = 0;
  setup.baseLine = 0;
  setup.phaseLimit = 0;
  std::string error;
  int rangeMessage = 0;
  bool failed = false;  // start, end or points did not evaluate
  double value = 0;

  // The lower limit text is not read for AC-like runs. For harmonic distortion it is not read
  // either, and start keeps the value the caller left in setup.
  if (IsAcLike(facts.analysis)) {
    setup.start = 0;
  } else if (facts.analysis != kFourierHarmonicDistortion) {
    if (EvaluateSetting(parameters.lowerLimit, context, &value, &error)) {
      setup.start = value;
      // With a run start of 1 ms and a typed "0", the text becomes "TSTART" and start 1 ms.
      if (clampStart && setup.start < facts.runStart) {
        parameters.lowerLimit = "TSTART";
        setup.start = facts.runStart;
      }
    } else {
      failed = true;
    }
  }
  if (!failed) {
    if (EvaluateSetting(parameters.upperLimit, context, &value, &error)) {
      setup.end = value;
      setup.range = setup.end - setup.start;
    } else {
      failed = true;
    }
  }
  if (!failed) {
    if (EvaluateSetting(parameters.numberOfPoints, context, &value, &error))
      setup.points = static_cast<std::int32_t>(std::trunc(value));
    else
      failed = true;
  }
  // An AC-like run whose plot uses no whole-waveform functions passes with an empty range.
  if (!failed && setup.range <= 0) {
    if (!IsAcLike(facts.analysis))
      rangeMessage = kMsgFftTimeRange;
    else if (facts.usesWaveformFunctions)
      rangeMessage = kMsgFftFrequencyRange;
  }
  bool harmonicsFailed = false;
  if (!failed && !rangeMessage) {
    harmonicsFailed = !EvaluateSetting(parameters.autoScaleHarmonics, context, &value, &error);
    const double rounded = std::round(value);  // half away from zero
    if (!harmonicsFailed && rounded < 1) {
      parameters.autoScaleHarmonics = "10";
      setup.harmonics = 1;
    } else {
      setup.harmonics = static_cast<std::int32_t>(rounded);
    }
  }
  // Plot settings use the FFT method regardless of pointsMode; their base line and phase limit
  // stay at the 0 set above.
  if (parameters.value == kFftParametersPlot) {
    setup.method = kFourierMethodFft;
  } else {
    if (!failed && !rangeMessage && !harmonicsFailed) {
      std::string e;
      double v = 0;
      if (EvaluateSetting(parameters.baseLine, context, &v, &e))
        setup.baseLine = v;
      else
        error = e, harmonicsFailed = true;
      if (!harmonicsFailed) {
        if (EvaluateSetting(parameters.phaseLimit, context, &v, &e))
          setup.phaseLimit = v;
        else
          error = e, harmonicsFailed = true;
      }
    }
    setup.negativeFrequencies = parameters.plotNegativeFrequencies;
    setup.method = parameters.pointsMode;
  }
  setup.includeDc = parameters.includeDcHarmonic;

  const bool evaluationError = failed || harmonicsFailed;
  if (!evaluationError && !rangeMessage) return 0;
  // Unreported, a range problem keeps its own number, such as 10156; once reported, it returns
  // 15055 like an evaluation error.
  if (!report) return evaluationError ? 15055 : rangeMessage;
  if (evaluationError)
    ReportEvaluationError(context, error);
  else
    ReportMessage(context, 0, "ME", kDialogLabel, kDialogName, rangeMessage);
  return 15055;
}

int CheckFFTPointCount(const FFTParameters& parameters, CThread* context) {
  std::string error;
  double value = 0;
  if (!EvaluateSetting(parameters.numberOfPoints, context, &value, &error)) {
    ReportEvaluationError(context, error);
    return 15055;
  }
  // Compared as a double first so that a huge value cannot overflow the
  // integer it is truncated to.
  const double n = std::trunc(value);
  // NaN fails both comparisons and is refused. A fraction is dropped beforehand, so 1024.7 counts
  // as 1024.
  if (n >= kMinFftPoints && n <= kMaxFftPoints) {
    const int points = static_cast<int>(n);
    // A power of two has a single bit set, which subtracting 1 clears: 1024 & 1023 is 0, but 1000
    // & 999 is 992.
    if ((points & (points - 1)) == 0) return 0;
  }
  ReportMessage(context, 0, "ME", kDialogLabel, kDialogName, kMsgFftPointCount);
  g_sheetHandler(kPlotSheetFftPage, kCmdProperty);
  return 15055;
}

void SetPlotSheetRequestHandler(PlotSheetRequestHandler handler) {
  g_sheetHandler = handler ? handler : RememberSheetRequest;
}

void LastPlotSheetRequest(int* startPage, int* command) {
  *startPage = g_lastSheetPage;
  *command = g_lastSheetCommand;
}

void SetFFTDefaults(FFTParameters& parameters, int kind, int analysis, const FFTParameters& plotDefaults,
                    const FFTParameters& fftWindowDefaults) {
  if (analysis == kFourierDc) return;
  if (kind == kFftParametersFftWindow) {
    parameters.CopyFrom(fftWindowDefaults);
    parameters.upperLimit = "TMAX";
    parameters.lowerLimit = "TSTART";
    return;
  }
  // The copy comes first so that the point count and limits set below replace the copied ones.
  parameters.CopyFrom(plotDefaults);
  if (analysis == kFourierHarmonicDistortion || analysis == kFourierIntermodulation)
    parameters.numberOfPoints = "16384";
  if (analysis == kFourierTransient || analysis == kFourierHarmonicDistortion ||
      analysis == kFourierIntermodulation) {
    parameters.upperLimit = "TMAX";
    parameters.lowerLimit = "TSTART";
  } else {
    parameters.upperLimit = "FMAX";
    parameters.lowerLimit = "0";
  }
}

FFTParameters PlotFFTParametersForRun(const FFTParameters& parameters, int analysis) {
  FFTParameters run = parameters;
  run.FillMissing();
  // Each limit is filled separately: a transient with only "5m" typed as its upper limit runs from
  // "TSTART" to "5m".
  if (run.lowerLimit.empty() || run.upperLimit.empty()) {
    FFTParameters defaults(kFftParametersPlot);
    SetFFTDefaults(defaults, kFftParametersPlot, analysis, run, run);
    if (run.lowerLimit.empty()) run.lowerLimit = defaults.lowerLimit;
    if (run.upperLimit.empty()) run.upperLimit = defaults.upperLimit;
  }
  return run;
}

}  // namespace orvx
