// Test double of the expression service: texts compiled and evaluated by the
// real compiler and evaluator with no circuit; names listed in `definitions`
// are replaced by their texts first, as a circuit's definition table would.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/services.h"
#include "expr/eval/calculate_text.h"

namespace orvx::testing_doubles {

class CalculatorExpressions : public IExpressionService {
 public:
  std::vector<std::pair<std::string, std::string>> definitions;

  ExpressionOutcome Evaluate(CThread*, std::string_view text, unsigned, unsigned, int) override {
    CalculatedValue v = CalculateText(text);
    ExpressionOutcome out;
    out.code = v.code;
    out.error = v.error.empty() && v.code ? "error" : v.error;
    out.value[0] = v.value.re;
    out.value[1] = v.value.im;
    return out;
  }
  int Substitute(CThread*, int, int, std::string_view text, std::string* out) override {
    std::string s(text);
    for (auto& [name, value] : definitions)
      for (std::size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + value.size()))
        s.replace(at, name.size(), value);
    *out = s;
    return 0;
  }
};

}  // namespace orvx::testing_doubles
