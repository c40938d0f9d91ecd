// The performance functions of performance, Monte Carlo and 3D plots: the
// constant table of the 27 functions (indexed by code: names, parameters
// with defaults and hint strings, argument counts of a call, the tag kind
// that marks a result), the function record that older circuit files store
// in parts, and the expression text composed from it. Codes from 1000 up
// name no row: the measurement results of the analysis document, or user
// functions of a stored record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvx {

class CProfileFile;

inline constexpr int kPerformanceFunctionCount = 27;
inline constexpr int kUserPerformanceFunction = 1000;  // and up: user functions
inline constexpr int kPerformanceMeasurementBase = kUserPerformanceFunction;  // 1000 + i: measurement i
inline constexpr int kPerformanceFunctionArgs = 3;

// Codes of the table rows.
enum PerformanceFunctionCode : int {
  kPerfRiseTime = 0,
  kPerfFallTime = 1,
  kPerfPeakX = 2,
  kPerfPeakY = 3,
  kPerfValleyX = 4,
  kPerfValleyY = 5,
  kPerfPeakValley = 6,
  kPerfPeriod = 7,
  kPerfFrequency = 8,
  kPerfWidth = 9,
  kPerfHighX = 10,
  kPerfHighY = 11,
  kPerfLowX = 12,
  kPerfLowY = 13,
  kPerfXLevel = 14,
  kPerfYLevel = 15,
  kPerfXDelta = 16,
  kPerfYDelta = 17,
  kPerfXRange = 18,
  kPerfYRange = 19,
  kPerfSlope = 20,
  kPerfPhaseMargin = 21,
  kPerfRms = 22,
  kPerfAverage = 23,
  kPerfGainMargin = 24,
  kPerfIntegral = 25,
  kPerfPP = 26,
};

// Tag kinds: how the plot marks a result with a graphic object.
inline constexpr int kPerfTagVerticalDimension = 7;    // a Y difference
inline constexpr int kPerfTagPoint = 8;                // a point tag
inline constexpr int kPerfTagHorizontalDimension = 9;  // an X difference
inline constexpr int kPerfTagValueText = 12;           // a live value text

// The property page's hint of the function selector is this id plus the
// function's code.
inline constexpr int kStrPerformanceFunctionHint = 5514;

struct PerformanceFunctionDef {
  const char* name;
  const char* parameterNames[4];  // in call order, ended by null; the fourth always null
  std::int32_t defaults[3];       // of parameters 1 to 3 (0 where there is none)
  std::int32_t markedPoints;      // 1 a point of the curve, 2 a span between two points
  std::int32_t argumentCount;     // curve, condition and parameters (1 for the margins)
  std::int32_t tagKind;
  std::int32_t hints[4];  // string ids of the parameter hints, 0 none
};

extern const PerformanceFunctionDef PerformanceFunctionTable[kPerformanceFunctionCount];

// Row of code 0 to 26; null otherwise.
const PerformanceFunctionDef* PerformanceFunctionAt(int code);
// The numeric parameters of a row (its names up to the null).
int PerformanceFunctionParameterCount(const PerformanceFunctionDef& row);

// Code of a function name, case and surrounding blanks ignored: "Peak" 3,
// "Low" 13, "High" 11, "Valley" 5, else the first row of that name; -1 for
// none.
int PerformanceFunctionIndex(std::string_view name);
// The row of that name alone, case and surrounding blanks ignored (the
// names files store and measurements may not take); -1 for none.
int PerformanceFunctionRowIndex(std::string_view name);
// The argument count of codes 0 to 999 (0 for codes past the table); 0 for
// measurements (1000 up) and for negative codes.
int PerformanceFunctionArgCount(int code);
// Whether a call carries a condition: every function but the two margins.
bool PerformanceFunctionTakesCondition(int code);
// Whether the function means anything in the analysis (1 AC, 2 DC, 5
// stability): margins only in AC and stability, Period and Frequency never
// there or in DC.
bool PerformanceFunctionAllowed(int analysis, int code);

// The keywords of an analysis kind's X range that parameter texts use:
// "TSTART"/"TMAX" for transient and both distortion kinds, "FMIN"/"FMAX"
// for AC and stability, "DCMIN"/"DCMAX" for DC; empty texts otherwise.
void AnalysisRangeKeywords(int analysisKind, const char** start, const char** end);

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
