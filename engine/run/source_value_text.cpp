/*
 * Builds one text from left to right, DC part, AC part, then function keyword and parameters, with
 * a single space between parts that are given.
 */
#include "engine/run/source_value_text.h"

namespace orvx {

namespace {

bool Given(const char* text) { return text && *text; }

struct FunctionWords {
  const char* keyword;
  int parameters;
};

// Keyword and the parameters written, for kinds 1 to 7.
constexpr FunctionWords kFunctions[] = {
    {"Pulse", 7}, {"Sin", 6}, {"Exp", 6}, {"PWL", 0}, {"SFFM", 5}, {"Noise", 5}, {"Gaussian", 4},
};

}  // namespace

void BuildSourceValueText(std::string& out, int kind, const SourceValueFields& fields) {
  if (kind == kSourceFunctionDefine) {
    out = fields.dc ? fields.dc : "";
    return;
  }
  if (Given(fields.dc)) out.append("DC ").append(fields.dc);
  const char* magnitude = fields.acMagnitude;
  // A phase alone still needs a magnitude before it: phase 90 gives "AC 0 90".
  if (!Given(magnitude) && Given(fields.acPhase)) magnitude = "0";
  if (Given(magnitude)) {
    if (!out.empty()) out += ' ';
    out.append("AC ").append(magnitude);
    if (Given(fields.acPhase)) out.append(" ").append(fields.acPhase);
  }
  if (!out.empty()) out += ' ';
  if (kind < kSourceFunctionPulse || kind > kSourceFunctionGaussian) return;
  const FunctionWords& function = kFunctions[kind - 1];
  out += function.keyword;
  // Parameters after the last given one are dropped and gaps before it become 0, so 1, none, 3
  // gives "1 0 3".
  int last = -1;
  for (int i = 0; i < function.parameters; ++i)
    if (Given(fields.parameters[i])) last = i;
  for (int i = 0; i <= last; ++i)
    out.append(" ").append(Given(fields.parameters[i]) ? fields.parameters[i] : "0");
  // PWL has a parameter count of 0, so its point list is written here.
  if (kind == kSourceFunctionPwl && Given(fields.parameters[0])) out.append(" ").append(fields.parameters[0]);
}

}  // namespace orvx
