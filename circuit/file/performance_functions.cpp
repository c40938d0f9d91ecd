#include "circuit/file/performance_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/str/str.h"

namespace orvx {

namespace {

constexpr PerformanceFunctionRow kRows[kPerformanceFunctionCount] = {
    {"Rise_Time", 3, {"N", "Low", "High"}},
    {"Fall_Time", 3, {"N", "Low", "High"}},
    {"Peak_X", 1, {"N"}},
    {"Peak_Y", 1, {"N"}},
    {"Valley_X", 1, {"N"}},
    {"Valley_Y", 1, {"N"}},
    {"Peak_Valley", 1, {"N"}},
    {"Period", 1, {"N"}},
    {"Frequency", 1, {"N"}},
    {"Width", 2, {"N", "Level"}},
    {"High_X", 0, {}},
    {"High_Y", 0, {}},
    {"Low_X", 0, {}},
    {"Low_Y", 0, {}},
    {"X_Level", 2, {"N", "Y Level"}},
    {"Y_Level", 2, {"N", "X Level"}},
    {"X_Delta", 3, {"N", "Y Low", "Y High"}},
    {"X_Range", 3, {"N", "Y Low", "Y High"}},
    {"Y_Delta", 3, {"N", "X Low", "X High"}},
    {"Y_Range", 3, {"N", "X Low", "X High"}},
    {"Slope", 2, {"N", "X Value"}},
    {"Phase_Margin", 0, {}},
    {"RMS", 2, {"XMin", "XMax"}},
    {"Average", 2, {"XMin", "XMax"}},
    {"Gain_Margin", 0, {}},
    {"Integral", 2, {"XMin", "XMax"}},
    {"PP", 2, {"XMin", "XMax"}},
};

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

const PerformanceFunctionRow* PerformanceFunctionAt(int index) {
  return index >= 0 && index < kPerformanceFunctionCount ? &kRows[index] : nullptr;
}

int PerformanceFunctionIndex(const char* name) {
  if (!name) return -1;
  const std::string_view trimmed = str_trim_blanks(name);
  for (int i = 0; i < kPerformanceFunctionCount; ++i)
    if (str_equal_nocase(trimmed, kRows[i].name)) return i;
  return -1;
}

std::string ComposePerformanceExpression(const PerformanceFunction& f) {
  if (f.index >= kUserPerformanceFunction) return f.expression;
  const PerformanceFunctionRow* row = PerformanceFunctionAt(f.index);
  if (!row) return "";
  std::string text = std::string(row->name) + "(" + (f.expression.empty() ? "?" : f.expression) + "," +
                     (f.boolean.empty() ? "1" : f.boolean);
  char number[40];
  for (int a = 0; a < row->argCount; ++a) {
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
  const int index = PerformanceFunctionIndex(text.substr(0, open).c_str());
  const PerformanceFunctionRow* row = PerformanceFunctionAt(index);
  if (!row) return f;
  const std::vector<std::string> parts = SplitArguments(text.substr(open + 1, close - open - 1));
  f.index = index;
  if (!parts.empty() && parts[0] != "?") f.expression = parts[0];
  if (parts.size() > 1) f.boolean = std::string(str_trim_blanks(parts[1])).substr(0, kPerformanceBooleanMax);
  for (int a = 0; a < row->argCount && static_cast<std::size_t>(a) + 2 < parts.size(); ++a)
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

}  // namespace orvx
