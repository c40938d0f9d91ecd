// Value texts of model parameters.

#include "catalog/model_parameter.h"

#include <cstdio>
#include <string_view>

namespace orvx {

// Text and state-character records return before the not-given test, so they yield quoted text and
// never "undefined". Null text gives an empty pair of quotes.
std::string ModelValueText(const ModelParameter& p, double value, const char* text) {
  if (p.ValueType == kValueText) {
    std::string_view name = text != nullptr ? text : "";
    if (name.size() > 32) name = name.substr(0, 32);
    return "\"" + std::string(name) + "\"";
  }
  if (p.ValueType == kValueStateChar) {
    const unsigned char c = StateCharOf(value);
    return c == 0 ? std::string("\"\"") : std::string("\"") + static_cast<char>(c) + "\"";
  }
  if (IsNotGiven(value)) return "undefined";
  char buffer[40];
  // Twelve significant digits hide rounding noise: 0.1 + 0.2 prints as 0.3.
  std::snprintf(buffer, sizeof buffer, "%.12g", value);
  return buffer;
}

}  // namespace orvx
