#include "expr/eval/calculate_text.h"

#include "core/errors/fp_guard.h"
#include "core/numbers/engineering_numbers.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"

#include <cstring>

namespace orvx {

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool PlainNumberValue(std::string_view text, double* value) {
  // Short texts only: no mantissa or exponent can overflow, so the value is
  // always finite, as the compile requires.
  // A value substituted into a field keeps its braces: {2U}.
  if (text.size() > 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
  if (text.empty() || text.size() > 32) return false;
  std::size_t p = 0;
  if (text[p] == '+' || text[p] == '-') ++p;
  std::size_t digits = 0;
  while (p < text.size() && IsDigitChar(text[p])) ++p, ++digits;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && IsDigitChar(text[p])) ++p, ++digits;
  }
  if (digits == 0) return false;
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    std::size_t exponent = 0;
    while (p < text.size() && IsDigitChar(text[p])) ++p, ++exponent;
    // Letters after an exponent are read differently by the two readers.
    if (exponent == 0 || exponent > 2 || p != text.size()) return false;
  } else if (p < text.size()) {
    // One scale letter (or MEG), then unit letters only.
    if (!std::strchr("FPNUMKGT", text[p])) return false;
    for (std::size_t q = p; q < text.size(); ++q)
      if (!IsLetterChar(text[q])) return false;
  }
  int error = 0;
  const std::string copy(text);
  *value = ParseNumber(copy.c_str(), &error);
  return error == 0;
}

CalculatedValue CalculateText(std::string_view text, bool degrees) {
  double number = 0;
  if (PlainNumberValue(text, &number)) {
    CalculatedValue out;
    out.value = {number, 0};
    return out;
  }
  return CompileAndCalculateText(text, degrees);
}

CalculatedValue CompileAndCalculateText(std::string_view text, bool degrees) {
  CalculatedValue out;
  CRPNHeader header;
  header.degrees = degrees ? 1 : 0;
  {
    CExpr compile(nullptr);
    compile.Init(0, nullptr, text, &header, 0x1, 0x800);
    compile.quiet = true;
    out.code = compile.setuprpn();
    compile.Reset();
  }
  if (out.code == 0)
    if (const RPNNode* n = FindRunTimeOperand(header)) {
      out.runTime = true;
      out.runTimeOperand = n->text;
    }
  if (out.code) {
    out.value = {1, 0};
    out.error = header.errorText;
    return out;
  }
  ThreadRecord guard;  // the calling thread's guard
  out.code = RPNGetTotal(header, &guard, &out.value, nullptr);
  out.divisionByZero = header.divByZero != 0;
  if (out.code) out.error = header.errorText;
  return out;
}

}  // namespace orvx
