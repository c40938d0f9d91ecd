// The rules a live value shares with the measurements: which performance
// function a compiled expression ends in, and a measurement's value as
// text with the points the function found.
#pragma once

#include <string>

struct FormatSpec;

namespace orvx {

class CRPNHeader;

// Codes of the performance-function calls: 520 + the function's index.
inline constexpr int kOpPerformanceFirst = 520;
inline constexpr int kOpPerformanceLast = 546;
// Marker kinds: a vertical dimension, a point tag, a horizontal dimension
// and plain text.
inline constexpr int kMarkerVertical = 7, kMarkerPoint = 8, kMarkerHorizontal = 9, kMarkerText = 12;
// Value and error texts are at most this long (a terminating zero aside).
inline constexpr std::size_t kLiveValueTextLimit = 349;

// The performance function (0..26) an expression is: exactly one call,
// the first node a curve reference and the last the call; *curve gets the
// referenced curve. Otherwise -1, and *curve the first curve the
// expression refers to (left as it was when it names none).
int FindPerformanceFunction(const CRPNHeader& compiled, int* curve);

// The marker kind a performance function's result takes (plain text for
// -1).
int MarkerKindOf(int function);

// A measurement's value: evaluated for the branch when asked (the code
// kept in *code), the function's points given out (Y_Range exchanged),
// the value formatted; the text is "name=value" or the value alone.
// Without a value (not evaluated or failed) the marker becomes plain text
// and the text is the evaluator's error; quietly a "Not found" or no text
// stays empty, else "No Value". A compile error text given in `error`
// takes the value's place. Returns *code.
struct MeasurementPoints {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
int FormatMeasurementValue(CRPNHeader& compiled, std::string* text, int branch, int function, int* markerKind,
                           const char* name, bool evaluate, int* code, const std::string& error,
                           MeasurementPoints* points, const FormatSpec& format, bool quiet, double* value);

}  // namespace orvx
