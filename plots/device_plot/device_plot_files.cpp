/*
 * Finds how long a source fed from a file lasts, by loading that file into a temporary source
 * object and taking its last time. The context is switched to transient analysis for the load and
 * back again afterwards, on success and on failure alike.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "engine/context/thread.h"
#include "engine/devices/source_records.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "engine/waveform_files/wav_file.h"
#include "expr/eval/calculate_text.h"
#include "plots/device_plot/device_plot_setup.h"

namespace orvx {
namespace {

std::string AttributeOf(const std::vector<std::pair<std::string, std::string>>& attributes, const char* name) {
  for (const auto& [key, text] : attributes)
    if (key == name) return text;
  return {};
}

// An attribute that is missing, empty or cannot be calculated yields the given default.
double NumberOf(const std::string& text, double otherwise) {
  if (text.empty()) return otherwise;
  const CalculatedValue v = CalculateText(text);
  return v.code == 0 ? v.value.re : otherwise;
}

}  // namespace

bool SourceFileTimeRange(CThread& context, int componentType,
                         const std::vector<std::pair<std::string, std::string>>& attributes, double* range) {
  *range = 0;
  // The file is read as a transient run reads it: against time.
  const int kind = context.analysisKind;
  context.analysisKind = kAnalysisTransient;
  int code = 0;
  if (componentType == kDevicePlotUserSource) {
    CUserFileSource source;
    source.fileName = AttributeOf(attributes, "FILE");
    source.expression = AttributeOf(attributes, "EXPRESSION");
    code = LoadUserWaveforms(nullptr, context, "T", source);
    // A file read without points still returns true, with the range left at 0.
    if (code == 0 && !source.mainX.empty()) *range = source.mainX.back();
  } else {
    CWavFileSource source;
    source.fileName = AttributeOf(attributes, "FILE");
    source.channel = static_cast<std::int32_t>(NumberOf(AttributeOf(attributes, "CHANNEL"), 0));
    source.scale = NumberOf(AttributeOf(attributes, "SCALE"), 1);
    source.repeat = static_cast<std::int32_t>(NumberOf(AttributeOf(attributes, "REPEAT"), 0));
    // A repeat count of 0 or less is raised to 1: times ending at 2 ms give 2 ms, and with a count
    // of 3 they give 6 ms.
    code = LoadWavFile(nullptr, context, source, source.channel);
    // A file played once (or for ever) shows one play of it.
    if (code == 0 && !source.times.empty()) *range = std::max(1, source.repeat) * source.times.back();
  }
  context.analysisKind = kind;
  return code == 0;
}

}  // namespace orvx
