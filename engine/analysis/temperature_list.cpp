// The temperature list of a run: parsed once per run from the analysis's
// temperature field, then rewound and stepped by the case loops.
#include <cmath>
#include <new>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/range_steps.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

constexpr int kZeroStep = 13281;
constexpr int kBelowAbsoluteZero = 13588;
constexpr int kOptimizerOneTemperature = 16960;
constexpr double kAbsoluteZero = -273.15;

// The range rules of a limit field: one value is a single point, two give
// the step from start to end; the step then points from start to end.
void CompleteRange(int count, double end, double* start, double* step, bool logarithmic) {
  if (count <= 1) {
    *start = end;
    *step = 0;
  } else if (count == 2) {
    *step = end - *start;
  }
  *step = AdjustStep(*start, end, *step, logarithmic);
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

int CG2DDoc::EvalLimitFieldValues(int n, double* value1, double* value2, double* value3, int* count) {
  std::string error;
  int found = 0;
  const std::string text = LimitFieldText(n);
  std::vector<double> v;
  if (!IsBlank(text)) v = SplitCommaList(runContext, text.c_str(), &found, &error);
  if (!error.empty()) {
    ShowRunErrorText(runContext, 1, n, -1, text.c_str(), error.c_str());
    return kErrAlreadyReported;
  }
  double* out[3] = {value1, value2, value3};
  for (std::size_t i = 0; i < 3 && i < v.size(); ++i)
    if (out[i]) *out[i] = v[i];
  if (count) *count = static_cast<int>(std::min<std::size_t>(v.size(), 3));
  return 0;
}

int CG2DDoc::EvalRangeField(CThread* /*context*/, int field, double* end, double* start, double* step,
                            int* count, int mode) {
  int n = 0;
  const int code = EvalLimitFieldValues(field, end, start, step, &n);
  if (count) *count = n;
  if (code) return code;
  CompleteRange(n, *end, start, step, mode == 2);
  return 0;
}

int CG2DDoc::BuildRangeValues(double start, double end, double step, int mode) {
  int n = 0;
  if (mode == 2) {
    if (int code = CheckLogRange(start, end, step)) return code;
    n = StepCountLog(start, end, step);
  } else {
    if (step == 0 && start != end) return kZeroStep;
    n = StepCountLinear(start, end, step);
  }
  std::vector<double>& values = temperatures.values;
  try {
    values.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  double value = start;
  for (int i = 0; i < n; ++i) {
    values[i] = value;
    value = mode == 2 ? value * step : value + step;
    bool past;
    if (mode == 2)
      past = step > 1 ? std::fabs(value) > std::fabs(end) : std::fabs(value) < std::fabs(end);
    else
      past = step > 0 ? value > end : value < end;
    if (past) value = end;
  }
  return 0;
}

bool CG2DDoc::FirstTemperature(CThread* context, double* value, bool* several) {
  // A range field is "end,start,step" (one value: start and end); a list
  // starts with its first value.
  auto first = [&](const std::string& text, bool list) {
    if (IsBlank(text)) return false;
    int found = 0;
    std::string error;
    const std::vector<double> values = SplitCommaList(context, text.c_str(), &found, &error);
    if (!error.empty() || values.empty()) return false;
    *value = list || values.size() == 1 ? values[0] : values[1];
    *several = list ? values.size() > 1 : values.size() > 1 && values[0] != values[1];
    return true;
  };
  if (analysisKind == kAnalysisDC) {
    if (str_equal_nocase(str_trim_blanks(LimitFieldText(kDCFieldName1)), "TEMP"))
      return first(LimitFieldText(kDCFieldRange1), sweepMethod[0] == kSweepList);
    if (sweepMethod[1] != kSweepNone &&
        str_equal_nocase(str_trim_blanks(LimitFieldText(kDCFieldName2)), "TEMP"))
      return first(LimitFieldText(kDCFieldRange2), sweepMethod[1] == kSweepList);
  }
  return first(GetTempText(analysisKind), temperatures.mode != 0 && temperatures.mode != 2);
}

int CG2DDoc::ParseTempList(CThread* context, int field) {
  if (dcSweepKind == 2) return 0;  // the DC run sweeps the temperature itself
  CriticalSectionGuard hold(kCsTemperatureList);
  TemperatureList& list = temperatures;
  list.values.clear();
  list.index = 0;

  int code = 0;
  std::string errorText;
  std::string text = LimitFieldText(field);
  int mode = list.mode;
  // A stepped temperature row replaces the field for the run.
  const bool stepped = stepping && !stepping->temperatureText.empty();
  if (stepped) {
    text = stepping->temperatureText;
    mode = stepping->temperatureMode;
  }
  if (mode != 0 && mode != 2) {
    int found = 0;
    if (!IsBlank(text))  // a blank field gives no value
      list.values = SplitCommaList(context, text.c_str(), &found, &errorText);
    if (!errorText.empty()) {
      list.values.clear();
      code = kErrAlreadyReported;
    } else if (KeepsOnlyFirstTemperature() && list.values.size() > 1) {
      list.values.resize(1);
    }
  } else if (stepped) {
    // "to,from,step" of the row.
    int found = 0;
    const std::vector<double> range = SplitCommaList(context, text.c_str(), &found, &errorText);
    if (errorText.empty() && range.size() == 3) {
      list.end = range[0];
      list.start = range[1];
      list.step = range[2];
      code = BuildRangeValues(list.start, list.end, list.step, mode);
    } else if (errorText.empty()) {
      errorText = "The stepped temperature needs a start, an end and a step.";
    }
  } else {
    int count = 0;
    code = EvalRangeField(context, field, &list.end, &list.start, &list.step, &count, list.mode);
    if (code) return kErrAlreadyReported;  // reported at the field by the evaluation
    if (count > 0) code = BuildRangeValues(list.start, list.end, list.step, list.mode);
  }
  if (!code && optimizerRun && list.values.size() > 1) {
    ReportMessage(context, 0, "E", kOptimizerOneTemperature);
    return kErrAlreadyReported;
  }
  if (!code) {
    for (double t : list.values)
      if (!(t > kAbsoluteZero)) {
        code = kBelowAbsoluteZero;
        break;
      }
  }
  if (!code && list.values.empty()) errorText = "The temperature list is empty.";
  if (!errorText.empty()) {
    ShowRunErrorText(context, 1, field, -1, text.c_str(), errorText.c_str());
    return kErrAlreadyReported;
  }
  if (code) {
    ShowRunErrorCode(context, 1, -1, field, text.c_str(), code);
    return kErrAlreadyReported;
  }
  return 0;
}

bool CG2DDoc::HasMoreTemperatures() const {
  return temperatures.index < static_cast<int>(temperatures.values.size());
}

void CG2DDoc::NextTemperature() {
  TemperatureList& list = temperatures;
  if (dcSweepKind != 2 && list.index < static_cast<int>(list.values.size()))
    list.current = list.values[list.index++];
  monteCarloIndex = 1;
  stepIndex = 1;
  MarkActiveParametersForReapply();
}

void CG2DDoc::ResetTemperatureIndex() {
  temperatures.index = 0;
  temperatures.severalTemperatures = temperatures.values.size() > 1 ? 1 : 0;
}

void CG2DDoc::FreeTemperatureList() { std::vector<double>().swap(temperatures.values); }

}  // namespace orvx
