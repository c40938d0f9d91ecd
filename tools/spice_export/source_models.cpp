#include "tools/spice_export/source_models.h"

#include <cstdio>
#include <numbers>

#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/numbers/evaluate_text.h"
#include "engine/context/thread.h"
#include "engine/gen/spice_names.h"

namespace orvx {

namespace {

void AppendNumber(std::string& out, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

// A parameter's value: its text in the model (else the default), evaluated
// in the context. False after a reported error.
bool ParamValue(CThread& context, const std::string& modelText, const char* name, double fallback, double& value,
                std::string* text = nullptr) {
  std::string given;
  if (GetModelParamText(&context, modelText, given, name, fallback) != 0) return false;
  value = EvaluateTextValue(given.c_str(), &context);
  if (text) *text = given;
  return true;
}

}  // namespace

std::string PulseToSpiceValues(const double levels[7]) {
  const double width = levels[4] - levels[3];
  const double values[7] = {levels[0], levels[1], levels[2], levels[3] - levels[2], levels[5] - levels[4],
                            width < 0 ? 0 : width, levels[6]};
  std::string out;
  for (const double value : values) AppendNumber(out, "%lg ", value);
  return out;
}

int PulseModelToSpec(CThread& context, std::string& modelText) {
  static const char* const kNames[7] = {"VZERO", "VONE", "P1", "P2", "P3", "P4", "P5"};
  static const double kDefaults[7] = {0, 5, 1e-7, 1.1e-7, 5e-7, 5.1e-7, 1e-6};
  double levels[7];
  for (int i = 0; i < 7; ++i)
    if (!ParamValue(context, modelText, kNames[i], kDefaults[i], levels[i])) return kErrAlreadyReported;
  modelText = PulseToSpiceValues(levels);
  return 0;
}

int SineModelToSpec(CThread& context, std::string& modelText, int dialect) {
  double dc = 0, amplitude = 1, frequency = 1e6, tau = 0, phase = 0;
  std::string dcText, amplitudeText, frequencyText;
  if (!ParamValue(context, modelText, "DC", 0, dc, &dcText) ||
      !ParamValue(context, modelText, "A", 1, amplitude, &amplitudeText) ||
      !ParamValue(context, modelText, "F", 1e6, frequency, &frequencyText) ||
      !ParamValue(context, modelText, "TAU", 0, tau) || !ParamValue(context, modelText, "PH", 0, phase))
    return kErrAlreadyReported;
  std::string out = dcText + " " + amplitudeText + " " + frequencyText + " 0 ";
  AppendNumber(out, "%g ", tau == 0 ? 0 : 1 / tau);
  if (dialect != kSpice2G) AppendNumber(out, "%g", phase * 180 / std::numbers::pi);
  modelText = out;
  return 0;
}

}  // namespace orvx
