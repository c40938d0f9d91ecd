/*
 * Turns design values into display text using the number formats held in the filter design's
 * options, and writes component text into a part's value attribute. The text functions share
 * FormatIn, which trims trailing blanks. RoundToOneDigit stands apart and works on plain numbers.
 */
#include <cmath>
#include <cstdlib>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/numbers/engineering_numbers.h"
#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

constexpr unsigned kKeepExponentSign = 2;

std::string FormatIn(const FormatSpec& format, double value) {
  std::string text = FormatNumber(value, format.digits, format.letter, kKeepExponentSign);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string FormatPolyValue(const CFilter& design, double value) {
  return FormatIn(design.options.formatPoly, value);
}

std::string FormatComponentValue(const CFilter& design, double value) {
  return FormatIn(design.options.formatComp, value);
}

std::string ComponentValueText(const CFilter& design, double value) {
  std::string text = FormatComponentValue(design, value);
  // A coarse format can print a small nonzero value as zero, so text that reads back as 0 is made
  // again with the "5" format.
  if (std::strtod(text.c_str(), nullptr) == 0) {
    FormatSpec five;
    SetFormatSpec(&five, "5");
    text = FormatIn(five, value);
  }
  return text;
}

void SetComponentValueText(const CFilter& design, CCirThread* circuit, ComponentItem* part, double value) {
  if (!circuit || !part) return;
  const std::string text = ComponentValueText(design, value);
  circuit->SetAttribute(part, static_cast<AttributeId>(GetValueAttributeIndex(part)), text.c_str(), false);
}

double RoundToOneDigit(double x, int up) {
  if (!(x > 0) || !std::isfinite(x)) return x;
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  // For x = 370, p is 100 and m is 3, which gives 400 when up is 1 and 300 otherwise.
  const double m = std::floor(x / p);
  return (up == 1 ? m + 1 : m) * p;
}

}  // namespace orvx
