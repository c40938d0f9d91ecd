// Compiles and evaluates one expression text with no circuit: the
// calculator's evaluation, also behind the exprcalc tool.
#pragma once

#include <string>
#include <string_view>

#include "core/math/complex_value.h"

namespace orvx {

struct CalculatedValue {
  int code = 0;  // 0, or the compiler's or the evaluator's result code
  ComplexValue value;
  std::string error;  // the error text when code is non-zero
  bool divisionByZero = false;
  // The expression refers to quantities that exist only during a run (time,
  // frequency, temperature, node voltages): its value here is the one they
  // have before the run, and it is to be evaluated again while it runs.
  bool runTime = false;
  std::string runTimeOperand;
};

// degrees: trigonometric functions work in degrees. A plain number (see
// PlainNumberValue) is read directly, without a compile.
CalculatedValue CalculateText(std::string_view text, bool degrees = false);

// The same through the compiler and evaluator, whatever the text.
CalculatedValue CompileAndCalculateText(std::string_view text, bool degrees = false);

// A text that is only a number: an optional sign, digits with an optional
// point, and either an exponent or a scale letter followed by unit letters.
// Sets *value to exactly what the compile gives and returns true; anything
// else (blanks, 4K7, R5, names, operators) returns false. One pair of
// braces around the number is allowed.
bool PlainNumberValue(std::string_view text, double* value);

}  // namespace orvx
