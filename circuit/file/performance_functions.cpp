#include "circuit/file/performance_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/str/str.h"

namespace orvx {

namespace {

// Splits "a,b(c,d),e" at the commas outside brackets and quotes.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> parts(1);
  int depth = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '(' || c == '[')) ++depth;
    if (!quoted && (c == ')' || c == ']') && depth > 0) --depth;
    if (c == ',' && !depth && !quoted) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

}  // namespace

// clang-format off
const PerformanceFunctionDef PerformanceFunctionTable[kPerformanceFunctionCount] = {
    {"Rise_Time",    {"N", "Low", "High", nullptr},         {1, 1, 2}, 2, 5, 9,  {20633, 20615, 20616, 0}},
    {"Fall_Time",    {"N", "Low", "High", nullptr},         {1, 1, 2}, 2, 5, 9,  {20633, 20617, 20618, 0}},
    {"Peak_X",       {"N", nullptr, nullptr, nullptr},      {1, 0, 0}, 1, 3, 8,  {20633, 0, 0, 0}},
    {"Peak_Y",       {"N", nullptr, nullptr, nullptr},      {1, 0, 0}, 1, 3, 8,  {20633, 0, 0, 0}},
    {"Valley_X",     {"N", nullptr, nullptr, nullptr},      {1, 0, 0}, 1, 3, 8,  {20633, 0, 0, 0}},
    {"Valley_Y",     {"N", nullptr, nullptr, nullptr},      {1, 0, 0}, 1, 3, 8,  {20633, 0, 0, 0}},
    {"Peak_Valley",  {"N", nullptr, nullptr, nullptr},      {1, 0, 0}, 2, 3, 7,  {20633, 0, 0, 0}},
    {"Period",       {"N", nullptr, nullptr, nullptr},      {1, 0, 0}, 2, 3, 9,  {20633, 0, 0, 0}},
    {"Frequency",    {"N", nullptr, nullptr, nullptr},      {1, 0, 0}, 2, 3, 9,  {20633, 0, 0, 0}},
    {"Width",        {"N", "Level", nullptr, nullptr},      {1, 2, 0}, 2, 4, 9,  {20633, 20619, 0, 0}},
    {"High_X",       {nullptr, nullptr, nullptr, nullptr},  {0, 0, 0}, 1, 2, 8,  {0, 0, 0, 0}},
    {"High_Y",       {nullptr, nullptr, nullptr, nullptr},  {0, 0, 0}, 1, 2, 8,  {0, 0, 0, 0}},
    {"Low_X",        {nullptr, nullptr, nullptr, nullptr},  {0, 0, 0}, 1, 2, 8,  {0, 0, 0, 0}},
    {"Low_Y",        {nullptr, nullptr, nullptr, nullptr},  {0, 0, 0}, 1, 2, 8,  {0, 0, 0, 0}},
    {"X_Level",      {"N", "Y Level", nullptr, nullptr},    {1, 1, 0}, 1, 4, 8,  {20633, 20620, 0, 0}},
    {"Y_Level",      {"N", "X Level", nullptr, nullptr},    {1, 1, 0}, 1, 4, 8,  {20633, 20621, 0, 0}},
    {"X_Delta",      {"N", "Y Low", "Y High", nullptr},     {1, 1, 2}, 2, 5, 9,  {20633, 20622, 20623, 0}},
    {"Y_Delta",      {"N", "X Low", "X High", nullptr},     {1, 1, 2}, 2, 5, 7,  {20633, 20624, 20625, 0}},
    {"X_Range",      {"N", "Y Low", "Y High", nullptr},     {1, 1, 2}, 2, 5, 9,  {20633, 20626, 20627, 0}},
    {"Y_Range",      {"N", "X Low", "X High", nullptr},     {1, 1, 2}, 2, 5, 7,  {20633, 20628, 20629, 0}},
    {"Slope",        {"N", "X Value", nullptr, nullptr},    {1, 1, 0}, 2, 4, 12, {20633, 20630, 0, 0}},
    {"Phase_Margin", {nullptr, nullptr, nullptr, nullptr},  {1, 0, 0}, 1, 1, 12, {0, 0, 0, 0}},
    {"RMS",          {"XMin", "XMax", nullptr, nullptr},    {0, 0, 0}, 1, 4, 12, {20631, 20632, 0, 0}},
    {"Average",      {"XMin", "XMax", nullptr, nullptr},    {0, 0, 0}, 1, 4, 12, {20631, 20632, 0, 0}},
    // The record carries the window hints, which a margin never shows.
    {"Gain_Margin",  {nullptr, nullptr, nullptr, nullptr},  {1, 0, 0}, 1, 1, 12, {20631, 20632, 0, 0}},
    {"Integral",     {"XMin", "XMax", nullptr, nullptr},    {0, 0, 0}, 1, 4, 12, {20631, 20632, 0, 0}},
    {"PP",           {"XMin", "XMax", nullptr, nullptr},    {0, 0, 0}, 2, 4, 7,  {20631, 20632, 0, 0}},
};
// clang-format on

const PerformanceFunctionDef* PerformanceFunctionAt(int code) {
  return code >= 0 && code < kPerformanceFunctionCount ? &PerformanceFunctionTable[code] : nullptr;
}

int PerformanceFunctionParameterCount(const PerformanceFunctionDef& row) {
  int n = 0;
  while (n < 3 && row.parameterNames[n]) ++n;
  return n;
}

int PerformanceFunctionRowIndex(std::string_view name) {
  name = str_trim_blanks(name);
  for (int i = 0; i < kPerformanceFunctionCount; ++i)
    if (str_equal_nocase(name, PerformanceFunctionTable[i].name)) return i;
  return -1;
}

int PerformanceFunctionIndex(std::string_view name) {
  struct Alias {
    const char* name;
    int code;
  };
  static constexpr Alias kAliases[] = {
      {"Peak", kPerfPeakY}, {"Low", kPerfLowY}, {"High", kPerfHighY}, {"Valley", kPerfValleyY}};
  const std::string_view trimmed = str_trim_blanks(name);
  for (const Alias& a : kAliases)
    if (str_equal_nocase(trimmed, a.name)) return a.code;
  return PerformanceFunctionRowIndex(trimmed);
}

int PerformanceFunctionArgCount(int code) {
  if (code < 0 || code >= kPerformanceFunctionCount) return 0;
  return PerformanceFunctionTable[code].argumentCount;
}

bool PerformanceFunctionTakesCondition(int code) {
  return code < kPerformanceMeasurementBase && code != kPerfPhaseMargin && code != kPerfGainMargin;
}

bool PerformanceFunctionAllowed(int analysis, int code) {
  if (code == kPerfPhaseMargin || code == kPerfGainMargin)
    return analysis == kAnalysisAC || analysis == kAnalysisStability;
  if (code == kPerfPeriod || code == kPerfFrequency)
    return analysis != kAnalysisAC && analysis != kAnalysisDC && analysis != kAnalysisStability;
  return true;
}

std::string ComposePerformanceExpression(const PerformanceFunction& f) {
  if (f.index >= kUserPerformanceFunction) return f.expression;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(f.index);
  if (!row) return "";
  std::string text = std::string(row->name) + "(" + (f.expression.empty() ? "?" : f.expression) + "," +
                     (f.boolean.empty() ? "1" : f.boolean);
  char number[40];
  for (int a = 0; a < PerformanceFunctionParameterCount(*row); ++a) {
    std::snprintf(number, sizeof number, ",%.8g", f.args[a]);
    text += number;
  }
  return text + ")";
}

PerformanceFunction ParsePerformanceExpression(const std::string& text) {
  PerformanceFunction f;
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return f;
  const int index = PerformanceFunctionRowIndex(text.substr(0, open));
  const PerformanceFunctionDef* row = PerformanceFunctionAt(index);
  if (!row) return f;
  const std::vector<std::string> parts = SplitArguments(text.substr(open + 1, close - open - 1));
  f.index = index;
  if (!parts.empty() && parts[0] != "?") f.expression = parts[0];
  if (parts.size() > 1) f.boolean = std::string(str_trim_blanks(parts[1])).substr(0, kPerformanceBooleanMax);
  for (int a = 0; a < PerformanceFunctionParameterCount(*row) && static_cast<std::size_t>(a) + 2 < parts.size(); ++a)
    f.args[a] = std::strtod(parts[static_cast<std::size_t>(a) + 2].c_str(), nullptr);
  return f;
}

int ReadFunctionArgKey(const char* key, const char* value, PerformanceFunction& function) {
  if (!key || !str_starts_nocase(key, "Arg ")) return 0;
  char* end = nullptr;
  const long n = std::strtol(key + 4, &end, 10);
  if (end == key + 4 || *end || n < 0 || n >= kPerformanceFunctionArgs) return 0;
  function.args[n] = std::strtod(value ? value : "", nullptr);
  return 1;
}

void AnalysisRangeKeywords(int analysisKind, const char** start, const char** end) {
  switch (analysisKind) {
    case 0:  // transient
    case 3:  // harmonic distortion
    case 4:  // intermodulation distortion
      *start = "TSTART";
      *end = "TMAX";
      return;
    case 1:  // AC
    case 5:  // stability
      *start = "FMIN";
      *end = "FMAX";
      return;
    case 2:  // DC
      *start = "DCMIN";
      *end = "DCMAX";
      return;
    default:
      *start = *end = "";
  }
}

}  // namespace orvx
