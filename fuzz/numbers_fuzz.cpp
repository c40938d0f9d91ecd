// Each line of the input through the engineering-number reader and the
// text-to-value family (a plain number first, else an expression evaluated
// with no circuit), and every value read back through the number writers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/services/expression_service.h"
#include "core/services/services.h"
#include "expr/eval/calculate_text.h"
#include "fuzz/fuzz_root.h"

namespace {

// The expression layer as the program registers it, without a circuit.
class CalculatorExpressions final : public orvx::IExpressionService {
 public:
  // Passes the calculator's code and error through and splits its complex result, real part in
  // value[0] and imaginary part in value[1]. The thread and the numeric arguments are ignored.
  orvx::ExpressionOutcome Evaluate(orvx::CThread*, std::string_view text, unsigned, unsigned, int) override {
    const orvx::CalculatedValue result = orvx::CalculateText(text);
    orvx::ExpressionOutcome out;
    out.code = result.code;
    out.value[0] = result.value.re;
    out.value[1] = result.value.im;
    out.error = result.error;
    return out;
  }
};

// Derives every setting from selector, so a run repeats exactly. Selector 37 gives precision 16,
// format 'e', flags 0x250, a first buffer size of 5 and radix 4.
void WriteBack(double value, unsigned selector) {
  using namespace orvx;
  static const char kFormats[] = "EeFfGgX";
  char buffer[48];
  // Ranges from -1 to 18.
  const int precision = static_cast<int>(selector % 20) - 1;
  const char format = kFormats[(selector >> 5) % 7];
  // The low nine bits of selector, moved up by four; the lowest four flag bits stay clear.
  const unsigned flags = (selector << 4) & 0x1FF0;
  // The size passed is 1 to 48, never zero, to try short buffers. The next call refills the whole
  // buffer, so the in-place edits after it start from the full text.
  FormatNumber(buffer, 1 + (selector >> 3) % sizeof buffer, &value, precision, format, flags);
  FormatNumber(buffer, sizeof buffer, &value, precision, format, flags);
  CompactExponent(buffer, flags);
  CompactExponentText(buffer);
  TrimNumberText(buffer, sizeof buffer);
  InsertThousandsSeparators(buffer, sizeof buffer);
  std::string text = FormatNumber(value, precision, format, flags);
  PadExponentDigits(text);
  double scale = 1;
  GetEngSuffix(value, &scale, flags, precision);
  ClampToInt(value);
  ClampToUInt(value);
  // Clamped first because converting an out-of-range double to int is undefined; the radix runs
  // from 2 to 36.
  IntToStrRadix(ClampToInt(value), buffer, sizeof buffer, 2 + static_cast<int>(selector % 35));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  // Static because the registered pointer is not reset before returning.
  static CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  unsigned selector = 0;
  while (from <= input.size()) {
    std::size_t to = input.find('\n', from);
    if (to == std::string::npos) to = input.size();
    const std::string line = input.substr(from, to - from);
    from = to + 1;
    // Depends only on line lengths: lines of 3 and 5 characters give 3, then 3 * 31 + 5 = 98.
    // Unsigned overflow simply wraps.
    selector = selector * 31 + static_cast<unsigned>(line.size());
    int error = 0, trailingC = 0;
    const char* suffix = nullptr;
    const char* after = nullptr;
    const double number = ParseNumber(line.c_str(), &error, &suffix, &trailingC, &after);
    double scale = 1;
    ParseEngSuffix(&scale, line.c_str());
    WriteBack(number, selector);
    std::string message;
    const double value = EvaluateTextWithResult(line.c_str(), &message, nullptr, 0);
    // The shift gives the second value other settings: 98 becomes 12, so precision 11 and 'E'
    // instead of 17 and 'f'.
    WriteBack(value, selector >> 3);
    double result[2] = {0, 0};
    EvaluateTextConstant(nullptr, line.c_str(), 0, result);
  }
  return 0;
}
