// The SPICE value text of a schematic source from its separate fields: a DC
// part, an AC part and a transient function part, in that order.
#pragma once

#include <string>

namespace orvx {

// Function kinds of a source's value fields.
inline constexpr int kSourceFunctionNone = 0;
inline constexpr int kSourceFunctionPulse = 1;
inline constexpr int kSourceFunctionSin = 2;
inline constexpr int kSourceFunctionExp = 3;
inline constexpr int kSourceFunctionPwl = 4;
inline constexpr int kSourceFunctionSffm = 5;
inline constexpr int kSourceFunctionNoise = 6;
inline constexpr int kSourceFunctionGaussian = 7;
inline constexpr int kSourceFunctionDefine = 8;  // the DC field holds the whole value text

inline constexpr int kSourceFunctionParameters = 7;

// Null or empty means not given. The first parameter doubles as the point
// list of a piece-wise linear function.
struct SourceValueFields {
  const char* dc = nullptr;
  const char* acMagnitude = nullptr;
  const char* acPhase = nullptr;
  const char* parameters[kSourceFunctionParameters] = {};
};

// Appends the value text to out: "DC 5 ", "AC 0 90 ", "Pulse 1 0 3".
void BuildSourceValueText(std::string& out, int kind, const SourceValueFields& fields);

}  // namespace orvx
