// The performance functions of performance, Monte Carlo and 3D plots: the
// function table (names and argument names), the function record that older
// circuit files store in parts, and the expression text composed from it.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CProfileFile;

inline constexpr int kPerformanceFunctionCount = 27;
inline constexpr int kUserPerformanceFunction = 1000;  // and up: user functions
inline constexpr int kPerformanceFunctionArgs = 3;

struct PerformanceFunctionRow {
  const char* name;
  int argCount;  // arguments after the expression and the Boolean
  const char* argNames[kPerformanceFunctionArgs];
};
// Row of index 0 to 26; null otherwise.
const PerformanceFunctionRow* PerformanceFunctionAt(int index);
// Index of a function name (case ignored); -1 when none.
int PerformanceFunctionIndex(const char* name);

// A performance function with its parts: index -1 names no function.
struct PerformanceFunction {
  std::int32_t index = -1;
  std::string expression;
  std::string boolean;  // at most 49 characters
  double args[kPerformanceFunctionArgs] = {};
  bool operator==(const PerformanceFunction&) const = default;
};
inline constexpr std::size_t kPerformanceBooleanMax = 49;

// "Name(expression,boolean,arg,...)": "?" for an empty expression, "1" for
// an empty Boolean, arguments in "%.8g". A user function gives its
// expression; no function gives "".
std::string ComposePerformanceExpression(const PerformanceFunction& function);
// The parts of a composed expression; index -1 when it names no table
// function (the other fields are then left empty).
PerformanceFunction ParsePerformanceExpression(const std::string& text);

// "Arg 0" to "Arg 2" store a real into the record's arguments; 1 when the
// key was one of them.
int ReadFunctionArgKey(const char* key, const char* value, PerformanceFunction& function);

}  // namespace orvx
