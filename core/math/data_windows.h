// Data windows applied to sampled waveforms before a Fourier transform, to
// reduce leakage: their ids, display names and keywords, and the formulas.
// A window is a function of the sample time itself over the span 0..W (not
// of the distance from a lower limit); the FFT window, the circuit file and
// the expression language's window operators all use these.
#pragma once

#include <span>
#include <string_view>

namespace orvx {

inline constexpr int kWindowRectangular = 0;  // no window: values unchanged
inline constexpr int kWindowBartlettHann = 200;
inline constexpr int kWindowBlackman = 201;
inline constexpr int kWindowBlackmanHarris = 202;
inline constexpr int kWindowBlackmanNuttall = 203;
inline constexpr int kWindowCosine = 204;
inline constexpr int kWindowFlatTop = 205;
inline constexpr int kWindowGaussian = 206;
inline constexpr int kWindowHamming = 207;
inline constexpr int kWindowHann = 208;
inline constexpr int kWindowKaiser = 209;
inline constexpr int kWindowLanczos = 210;
inline constexpr int kWindowNuttall = 211;
inline constexpr int kWindowTriangular = 212;
inline constexpr int kWindowTukey = 213;

// One row of the window table: id, the name shown to the user (spelled as
// users have always seen it) and the keyword of files and expressions (the
// expression language registers the same keyword with the id as operator).
struct DataWindowInfo {
  int id;
  const char* name;
  const char* keyword;  // "" for the rectangular window
};
// The fifteen windows in the order they are offered, rectangular first.
std::span<const DataWindowInfo> DataWindowTable();

// The keyword of an id; "" for 0 and for ids not in the table.
const char* GetWindowKeyword(int id);
// The first window (rectangular skipped) whose keyword equals the text
// ignoring letter case; 0 when none does (so "" selects rectangular).
int GetWindowId(std::string_view text);

// v[i] = w(t[i]) * v[i] for i < n, in place, over the window length W.
using DataWindowFunction = void (*)(int n, const double* t, double* v, const double& W);
// The function of ids 200 to 213; null for 0 and unknown ids (callers skip
// the step).
DataWindowFunction GetWindowFunction(int id);

// The weight w(t) of a window of length W. Outside 0..W (and for a length
// that is not positive) every window is 0; the rectangular window and
// unknown ids weigh 1.
double DataWindowWeight(int id, double t, double W);

}  // namespace orvx
