// The summary the standard-value pass leaves in a generated filter circuit.
#include <algorithm>
#include <cstdio>

#include "tools/filters/filter_design.h"

namespace orvx {

namespace {

std::string Boxed(const std::string& text) {
  char line[128];
  std::snprintf(line, sizeof line, "*   %-38.100s   *\r\n", text.c_str());
  return line;
}

const char* MethodWord(int method) { return method == 1 ? "Combinations" : "Single"; }

std::string Counted(const std::string& text, int width, int count) {
  std::string line = text;
  if (static_cast<int>(line.size()) < width) line.append(static_cast<std::size_t>(width) - line.size(), ' ');
  return line + " " + std::to_string(count) + "\r\n";
}

}  // namespace

std::string StandardValuesReport(const StandardValueSummary& s) {
  const std::string rule = std::string(46, '*') + "\r\n";
  std::string text = rule;
  text += Boxed(s.active ? "Active Filter Values Results" : "Passive Filter Values Results");
  if (s.resistorMethod) text += Boxed(std::string("Resistor Method = ") + MethodWord(s.resistorMethod));
  if (s.capacitorMethod) text += Boxed(std::string("Capacitor Method = ") + MethodWord(s.capacitorMethod));
  if (!s.active && s.inductorMethod)
    text += Boxed(std::string("Inductor Method = ") + MethodWord(s.inductorMethod));
  text += Boxed("Matched parts = " + std::to_string(s.matched));
  if (s.unmatched) text += Boxed("Unmatched values = " + std::to_string(s.unmatched));
  text += Boxed("Total parts required = " + std::to_string(s.total));
  char error[64];
  std::snprintf(error, sizeof error, "Largest matching error = %.2g%%", s.largestErrorPercent);
  text += Boxed(error);
  text += rule;
  text += s.notes;
  for (const auto& kind : s.counts) {
    if (kind.values.empty()) continue;
    int width = 5, sum = 0;
    for (const auto& [value, count] : kind.values) {
      width = std::max(width, static_cast<int>(value.size()));
      sum += count;
    }
    text += kind.kind + " part count:\r\n";
    for (const auto& [value, count] : kind.values) text += Counted(value, width, count);
    text += Counted("Total", width, sum) + "\r\n";
  }
  return text;
}

}  // namespace orvx
