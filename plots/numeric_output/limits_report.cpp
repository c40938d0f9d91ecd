// The header sections of the numeric output: "Limits" (the analysis limits
// and run options), "Warnings" (the run's parameter warnings) and the alias
// list of the printed curves; and the end-of-run warnings.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/file/analysis_settings.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/gen/options_statement.h"
#include "engine/spice/model_binding.h"
#include "plots/limits/limit_fields.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/numeric_output/waveform_values.h"

namespace orvx {
namespace {

// Captions of the limits dialogs' check boxes and the labels of the run
// options (string table).
constexpr int kStrRunOption = 17098;
constexpr int kStrStateVariables = 17099;
constexpr int kStrIgnoreExprErrors = 17102;
constexpr int kStrAutoScaleRanges = 17105;
constexpr int kStrOperatingPoint = 17115;
constexpr int kStrOperatingPointOnly = 17116;
constexpr int kStrAccumulatePlots = 17155;
constexpr int kStrFixedTimeStep = 17158;
constexpr int kStrPeriodicSteadyState = 17159;
constexpr int kStrSweep1Method = 20920;
constexpr int kStrSweep2Method = 20923;

const char* OnOff(int on) { return on ? "On" : "Off"; }

// The fallback word depends on which sweep asks: a method that is not linear, log or list reads
// "Auto" for the first sweep and "None" for the second.
const char* SweepWord(int method, bool second) {
  switch (method) {
    case kSweepLinear:
      return "Linear";
    case kSweepLog:
      return "Log";
    case kSweepList:
      return "List";
    default:
      return second ? "None" : "Auto";
  }
}

// The temperature list's mode: 0 a linear range, 2 a logarithmic one,
// anything else a list.
const char* TemperatureWord(int mode) { return mode == 0 ? "Linear" : mode == 2 ? "Log" : "List"; }
// The distortion runs' frequency and amplitude steps use the same words.
const char* DistortionSweepWord(int method) { return TemperatureWord(method); }

// One printed row. Label and value stay apart so that the caller can either pad the label to a
// common width or put a tab between the two.
struct Line {
  std::string label, value;
};

// Only mode 1 looks at stateRecordKind: kind 2 reads "Save All", another kind "Save V and I". Mode
// 3 reads "Save V and I" whatever the kind, and an unknown mode reads "Normal".
std::string RunOptionWord(const CG2DDoc& plot) {
  switch (plot.stateMode) {
    case 1:
      return plot.stateRecordKind == 2 ? "Save All" : "Save V and I";
    case 2:
      return "Retrieve";
    case 3:
      return "Save V and I";
    default:
      return "Normal";
  }
}

// The range test guards the table index, so its 4 must follow the number of words. A mode such as
// -1 or 7 reads "Zero".
const char* StateVariablesWord(int mode) {
  static const char* const kWords[] = {"Zero", "Read", "Leave", "Retrace"};
  return mode >= 0 && mode < 4 ? kWords[mode] : "Zero";
}

// Builds the rows in print order and measures the label column on the way. The width in
// *labelWidth serves the aligned layout only; it is a minimum for padding, so a longer label is
// printed whole and just moves its value to the right.
std::vector<Line> LimitLines(CG2DDoc& plot, std::size_t* labelWidth) {
  const int type = plot.analysisKind;
  const int count = GetLimitFieldCount(type);
  auto field = [&](int n) { return Line{GetLimitFieldLabel(type, n), plot.LimitFieldText(n)}; };
  std::vector<Line> lines;
  std::size_t width = 0;
  for (int n = 0; n < count; ++n) width = std::max(width, std::string(GetLimitFieldLabel(type, n)).size());
  // The third caption measured is one that the analysis at hand prints: the operating-point-only
  // box for transient, the first sweep's method for DC, the state variables for the others.
  const int extra = type == kAnalysisTransient ? kStrOperatingPointOnly
                    : type == kAnalysisDC      ? kStrSweep1Method
                                               : kStrStateVariables;
  for (int id : {kStrAutoScaleRanges, kStrIgnoreExprErrors, extra})
    width = std::max(width, ResourceText(id).size());

  const char* temperatureWord = TemperatureWord(plot.temperatures.mode);
  // DC rows do not follow the field numbers: each sweep's method stands above its own two fields
  // (3 and 2, then 1 and 0), followed by 5, 4 and 6. The indices are literal, so a renumbering of
  // the DC limit fields must be carried over here.
  if (type == kAnalysisDC) {
    lines.push_back({ResourceText(kStrSweep1Method), SweepWord(plot.sweepMethod[0], false)});
    lines.push_back(field(3));
    lines.push_back(field(2));
    lines.push_back({ResourceText(kStrSweep2Method), SweepWord(plot.sweepMethod[1], true)});
    lines.push_back(field(1));
    lines.push_back(field(0));
    // The mode word goes in front of the field's text: mode 0 with the text "27" prints "Linear
    // 27".
    Line temperature = field(5);
    temperature.value = std::string(temperatureWord) + " " + temperature.value;
    lines.push_back(temperature);
    lines.push_back(field(4));
    lines.push_back(field(6));
  } else {
    const int temperatureField = TempFieldIndex(type);
    for (int n = 0; n < count; ++n) {
      Line line = field(n);
      // At most one prefix applies to a field, and the temperature test comes first. For harmonic
      // distortion, field 0 takes the word of freqMethod and field 2 that of ampMethod; for
      // intermodulation distortion only field 5 gets a method word.
      std::string prefix;
      if (n == temperatureField)
        prefix = temperatureWord;
      else if (n == 0 && (type == kAnalysisAC || type == kAnalysisStability))
        prefix = SweepWord(plot.chosenMethod, false);
      else if (type == kAnalysisHmDistortion && (n == 0 || n == 2))
        prefix = DistortionSweepWord(n == 0 ? plot.freqMethod : plot.ampMethod);
      else if (type == kAnalysisImDistortion && n == 5)
        prefix = DistortionSweepWord(plot.ampMethod);
      // Without this test a field that has no method word would start with a stray blank.
      if (!prefix.empty()) line.value = prefix + " " + line.value;
      lines.push_back(line);
    }
  }
  lines.push_back({ResourceText(kStrRunOption), RunOptionWord(plot)});
  // A DC listing leaves out the state variable and operating point rows; the operating-point-only
  // row is for transient alone.
  if (type != kAnalysisDC) {
    lines.push_back({ResourceText(kStrStateVariables), StateVariablesWord(plot.stateVariableMode)});
    lines.push_back({ResourceText(kStrOperatingPoint), OnOff(plot.transientRun.operatingPoint)});
    if (type == kAnalysisTransient)
      lines.push_back({ResourceText(kStrOperatingPointOnly), OnOff(plot.transientRun.operatingPointOnly)});
  }
  lines.push_back({ResourceText(kStrAutoScaleRanges), OnOff(plot.autoScaleOption)});
  lines.push_back({ResourceText(kStrAccumulatePlots), OnOff(plot.keepPreviousRuns)});
  if (type == kAnalysisTransient)
    lines.push_back({ResourceText(kStrFixedTimeStep), OnOff(plot.transientRun.fixedMaxStep)});
  if (type == kAnalysisTransient || type == kAnalysisHmDistortion || type == kAnalysisImDistortion)
    lines.push_back({ResourceText(kStrPeriodicSteadyState), OnOff(plot.pssEnabled)});
  lines.push_back({ResourceText(kStrIgnoreExprErrors), OnOff(plot.ignoreExprErrors)});
  *labelWidth = width;
  return lines;
}

// The format must hold exactly one %s and no other conversion, since one string is all that is
// passed. Text beyond 1199 characters is cut by the buffer.
std::string Format(const char* format, const std::string& a) {
  char buffer[1200];
  std::snprintf(buffer, sizeof buffer, format, a.c_str());
  return buffer;
}

}  // namespace

// The tabbed form is just label, tab and value for each row. The aligned form pads the labels and
// goes on with the Monte Carlo and stepping blocks. Both end with an empty line.
std::string ListLimitsText(CG2DDoc& plot, bool tabbed) {
  std::size_t width = 0;
  const std::vector<Line> lines = LimitLines(plot, &width);
  std::string text;
  char buffer[1200];
  for (const Line& line : lines) {
    if (tabbed)
      std::snprintf(buffer, sizeof buffer, "%s\t%s\n", line.label.c_str(), line.value.c_str());
    else
      std::snprintf(buffer, sizeof buffer, "%-*s %s\n", static_cast<int>(width), line.label.c_str(),
                    line.value.c_str());
    text += buffer;
  }
  if (!tabbed) {
    // The run goes by the active flag (a deck's .MC sets only that); the
    // options word keeps the distribution.
    if (plot.monteCarloActive || (plot.monteCarloOptions & kMonteCarloOn)) {
      // The mask keeps the index within the four names whatever other bits the options word
      // carries; low bits of 2, for example, give "Uniform".
      static const char* const kDistributions[] = {"Log", "Gauss", "Uniform", "Worst Case"};
      text += "\n" + SectionTitleText("Monte Carlo Options");
      text += Format("Distribution to Use: %s\n", kDistributions[plot.monteCarloOptions & 3]);
      text += Format("Number of Runs       %s\n", plot.runsText);
      if (!plot.reportWhenText.empty()) text += Format("Report When          %s\n", plot.reportWhenText);
    }
    // The heading waits for the first record that is switched on, so a run without stepping gets
    // no empty "Stepping Options" block.
    bool first = true;
    for (int i = 0; i < kStepFileRecords; ++i) {
      const ParamRef& step = plot.stepRecords[i];
      if (!(step.flags & kStepOn)) continue;
      if (first) {
        text += "\n" + SectionTitleText("Stepping Options");
        text += Format("Stepping is %s\n\n", plot.simultaneousStepping ? "Simultaneous" : "Nested");
        first = false;
      }
      std::snprintf(buffer, sizeof buffer, "Step What  %s %s\n", step.name.c_str(), step.parameter.c_str());
      text += buffer;
      text += Format("From       %s\n", step.fromText);
      // A list step prints its From text alone, without an end value or a step value.
      if (!(step.flags & kStepList)) {
        text += Format("To         %s\n", step.toText);
        text += Format("Step Value %s\n", step.stepText);
      }
      // The flags are tested in this order, so list wins over linear and linear over log when
      // several are set.
      const char* method = (step.flags & kStepList)     ? "List"
                           : (step.flags & kStepLinear) ? "Linear"
                           : (step.flags & kStepLog)    ? "Log"
                                                        : "List";
      text += Format("Method     %s\n\n", method);
    }
  }
  return text + "\n";
}

void WriteLimitsSection(CG2DDoc& plot, std::FILE* stream) {
  if (!stream) return;
  WriteSectionTitle(stream, "Limits");
  std::fputs(ListLimitsText(plot, false).c_str(), stream);
}

// Gives the complete line, line end included, for one warning. An empty result means the kind has
// no text here, and WriteParameterWarnings skips it; kind 3 is one of these and is written by
// WriteEndOfRunWarnings.
std::string ParameterWarningText(const ModelWarning& w) {
  char buffer[1200];
  switch (w.kind) {
    case 1:
      std::snprintf(buffer, sizeof buffer, "Warning unknown parameter %s in model %s.\n", w.text.c_str(),
                    w.modelName.c_str());
      return buffer;
    case 2:
      std::snprintf(buffer, sizeof buffer, "Warning duplicated parameter %s in model %s.\n", w.text.c_str(),
                    w.modelName.c_str());
      return buffer;
    case kWarningUnknownOption:
      std::snprintf(buffer, sizeof buffer, "Warning unknown .options parameter %s.\n", w.text.c_str());
      return buffer;
    case 5:
    case 6: {
      // The parameter record may be null. The name then falls back to the warning's own text and
      // the limit stays empty, so the line is still written.
      const ModelParameter* p = ModelParamRecord(w.modelType, w.parameterIndex);
      const std::string name = p && p->Name ? p->Name : w.text;
      const std::string value = FormatModelParamValue(w.value, w.parameterIndex, w.modelType);
      // The limits are asked for with the model type's polarity, because Low and High take it as
      // an argument. Kind 5 compares with the low limit and reads "too small(min=...)", kind 6
      // with the high one and reads "too big(max=...)".
      const int polarity = ModelTypeRow(w.modelType).Polarity;
      const std::string limit = p ? FormatModelParamValue(w.kind == 5 ? p->Low(polarity) : p->High(polarity),
                                                          w.parameterIndex, w.modelType)
                                  : std::string();
      std::snprintf(buffer, sizeof buffer, "Warning parameter %s=%s is too %s(%s=%s) in model %s.",
                    name.c_str(), value.c_str(), w.kind == 5 ? "small" : "big", w.kind == 5 ? "min" : "max",
                    limit.c_str(), w.modelName.c_str());
      // The line end is added last because the source file's path, when there is one, has to
      // follow on the same line.
      std::string text = buffer;
      if (!w.path.empty()) return text + " From File " + w.path + "\n";
      return text + "\n";
    }
    default:
      return {};
  }
}

// Works on its own copy of the warning list and sends each line both to the file and to the report
// host. An empty list or a null stream leaves both untouched.
void WriteParameterWarnings(CG2DDoc& plot, std::FILE* stream) {
  const std::vector<ModelWarning> list = plot.numericOut.warnings.Snapshot();
  if (list.empty() || !stream) return;
  WriteSectionTitle(stream, "Warnings");
  IReportHost& host = Services::ReportHost();
  host.AddErrorMessage("Warnings\n", nullptr, nullptr, nullptr, nullptr, false, false);
  // A circuit generated again for every case, branch or sweep point binds
  // its models again and lists their warnings again: each is written once.
  std::set<std::string> written;
  for (const ModelWarning& w : list) {
    const std::string text = ParameterWarningText(w);
    if (text.empty()) continue;
    // The key joins the text with the file index and the object's address, so the same wording at
    // two places gives two lines, while a repeat at one place gives one. The \x01 marks keep the
    // joined parts from running into each other.
    if (!written
             .insert(text + '\x01' + std::to_string(w.place.fileIndex) + '\x01' +
                     std::to_string(reinterpret_cast<std::intptr_t>(w.place.object)))
             .second)
      continue;
    std::fputs(text.c_str(), stream);
    // The place passed here points into the local list, which lives only until this function
    // returns.
    host.AddErrorMessage(text, nullptr, nullptr, nullptr, &w.place, false, false);
  }
  std::fputs("\n", stream);
}

void WriteEndOfRunWarnings(CG2DDoc& plot, std::FILE* stream) {
  const std::vector<ModelWarning> list = plot.numericOut.warnings.Snapshot();
  if (list.empty() || !stream) return;
  std::fputs("\n", stream);
  // This string is used as a printf format with the model's name and then the warning text, so an
  // edited string must keep two string conversions in that order. The closing string goes through
  // fputs, where a percent sign is plain text.
  const std::string format = ResourceText(kStrEndOfRunWarning);
  bool any = false;
  for (const ModelWarning& w : list) {
    if (w.kind != 3) continue;
    // The model checks' warnings arrive composed: the model's name and the text.
    std::fprintf(stream, format.c_str(), w.modelName.c_str(), w.text.c_str());
    any = true;
  }
  // The closing text follows only when at least one warning of kind 3 was printed.
  if (any) std::fputs(ResourceText(kStrEndOfRunWarningsEnd).c_str(), stream);
}

// Prints one alias=expression line for each printed curve that has an alias. The heading and the
// final empty line appear only if there is such a curve, and nothing is written when the waveform
// header is switched off.
void WriteAliasList(CG2DDoc& plot, std::FILE* stream) {
  if (!stream || !plot.numericOut.settings.waveformHeader) return;
  bool any = false;
  // The curves in curve order (by plot group), as their columns print.
  for (const PrintedColumn& column : PrintedCurveOrder(plot)) {
    const PlotWaveform& curve = plot.plotRecords[column.curve];
    if (curve.alias.empty()) continue;
    if (!any) std::fputs("Alias:\n", stream);
    std::fprintf(stream, "%s=%s\n", curve.alias.c_str(), curve.expressionText[1].c_str());
    any = true;
  }
  if (any) std::fputs("\n", stream);
}

}  // namespace orvx
