/*
 * Looks up window names and keywords and computes the weights that scale time samples.
 * GetWindowFunction picks an ApplyWindow instance by id; that instance multiplies each sample by
 * DataWindowWeight, which checks id and span before WeightInside evaluates the formula. The tables
 * are constant, so a call changes nothing but the sample array it is given. The ids from
 * Bartlett-Hann to Tukey must stay consecutive, because the function table is indexed by their
 * offset.
 */
#include "core/math/data_windows.h"

#include <cmath>
#include <numbers>

#include "core/str/str.h"

namespace orvx {

namespace {

// Lookups compare ids and keywords, not positions, so the row order sets only the order offered to
// the user and which of two equal keywords would win.
constexpr DataWindowInfo kWindows[] = {
    {kWindowRectangular, "Rectangular", ""},
    {kWindowBartlettHann, "Bartlett-Hann", "BAR"},
    {kWindowBlackman, "Blackman", "BLK"},
    {kWindowBlackmanHarris, "Blackman-Harris", "BHA"},
    {kWindowBlackmanNuttall, "Blackman-Nuttal", "BN"},
    {kWindowCosine, "Cosine", "CO"},
    {kWindowFlatTop, "Flattop", "FT"},
    {kWindowGaussian, "Gaussian", "GAU"},
    {kWindowHamming, "Hamming", "HAM"},
    {kWindowHann, "Hanning", "HAN"},
    {kWindowKaiser, "Kaiser", "KAI"},
    {kWindowLanczos, "Lanscos", "LAN"},
    {kWindowNuttall, "Nuttal", "NUT"},
    {kWindowTriangular, "Triangular", "TRI"},
    {kWindowTukey, "Tukey", "TUK"},
};

constexpr double kPi = std::numbers::pi;
constexpr double kKaiserBeta = 3 * kPi;

// The modified Bessel function I0 by the first eleven terms of its series,
// sum over k = 0..10 of (x/2)^(2k) / (k!)^2: the Kaiser window's own
// normalisation (1632.612137407991 at 3 pi) depends on the truncation.
double BesselI0Series(double x) {
  const double q = 0.25 * x * x;
  double term = 1, sum = 1;
  for (int k = 1; k <= 10; ++k) {
    // Each term follows from the previous one by a factor q / k^2, which avoids computing powers
    // and factorials.
    term *= q / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

// With a = pi t / W, term k completes k full cosine periods over the window. The signs sit in the
// coefficients: Blackman at W/2 gives 0.42 + 0.5 + 0.08 = 1.
double CosineSum(double a, const double* c, int terms) {
  double w = 0;
  for (int k = 0; k < terms; ++k) w += c[k] * std::cos(2 * k * a);
  return w;
}

// w(t) inside 0..W (W > 0).
double WeightInside(int id, double t, double W) {
  // Over the window a runs from 0 to pi, and u from -1 to 1 with 0 at the centre.
  const double a = kPi * t / W;
  const double u = 2 * t / W - 1;
  switch (id) {
    case kWindowBartlettHann:
      // At t = 0 this is 0.62 - 0.24 - 0.38 = 0, and at W/2 it is 0.62 + 0.38 = 1.
      return 0.62 - 0.48 * std::fabs(t / W - 0.5) - 0.38 * std::cos(2 * kPi * t / W);
    case kWindowBlackman: {
      static constexpr double c[] = {0.42, -0.5, 0.08};
      return CosineSum(a, c, 3);
    }
    case kWindowBlackmanHarris: {
      static constexpr double c[] = {0.35875, -0.48829, 0.14128, -0.01168};
      return CosineSum(a, c, 4);
    }
    case kWindowBlackmanNuttall: {
      static constexpr double c[] = {0.3635819, -0.4891775, 0.1365995, -0.0106411};
      return CosineSum(a, c, 4);
    }
    case kWindowCosine:
      return std::sin(a);
    case kWindowFlatTop: {
      // Not normalised: the peak at W/2 is 4.635.
      static constexpr double c[] = {1, -1.93, 1.29, -0.383, 0.032};
      return CosineSum(a, c, 5);
    }
    case kWindowGaussian: {
      const double z = (t - 0.5 * W) / (0.25 * 0.5 * W);  // sigma W/8 about W/2
      // The ends lie four sigmas from the centre, so the weight there is exp(-8), about 0.000335,
      // not 0.
      return std::exp(-0.5 * z * z);
    }
    case kWindowHamming:
      return 0.54 - 0.46 * std::cos(2 * a);
    case kWindowHann:
      return 0.5 * (1 - std::cos(2 * a));
    case kWindowKaiser: {
      // r falls to 0 at both ends, where the weight is 1 / 1632.6; the test below keeps a negative
      // rounding residue out of the square root.
      const double r = 1 - u * u;
      return BesselI0Series(kKaiserBeta * std::sqrt(r > 0 ? r : 0)) / BesselI0Series(kKaiserBeta);
    }
    case kWindowLanczos:
      // At the centre the quotient would be 0/0; its limit is 1.
      return u == 0 ? 1.0 : std::sin(kPi * u) / (kPi * u);
    case kWindowNuttall: {
      static constexpr double c[] = {0.355768, -0.487396, 0.144232, -0.012604};
      return CosineSum(a, c, 4);
    }
    case kWindowTriangular:
      return t <= 0.5 * W ? t / (0.5 * W) : (W - t) / (0.5 * W);
    case kWindowTukey: {
      // Taper ratio 0.6: a cosine taper over the first and the last 0.3 W.
      const double e = t / (0.3 * W);
      if (t < 0.3 * W) return 0.5 * (1 + std::cos(kPi * (e - 1)));
      if (t <= 0.7 * W) return 1;
      // e measures t in taper lengths. At 0.7 W it is 7/3, so the cosine's argument is 0 and the
      // weight 1; at W it is 10/3, the argument is pi and the weight 0.
      return 0.5 * (1 + std::cos(kPi * (e - 10.0 / 3 + 1)));
    }
    default:
      return 1;
  }
}

// Fixing the id at compile time gives each window a plain function pointer of type
// DataWindowFunction, with no id to pass along.
template <int Id>
void ApplyWindow(int n, const double* t, double* v, const double& W) {
  for (int i = 0; i < n; ++i) v[i] *= DataWindowWeight(Id, t[i], W);
}

}  // namespace

std::span<const DataWindowInfo> DataWindowTable() { return kWindows; }

const char* GetWindowKeyword(int id) {
  for (const DataWindowInfo& w : kWindows)
    if (w.id == id) return w.keyword;
  return "";
}

int GetWindowId(std::string_view text) {
  for (const DataWindowInfo& w : kWindows)
    if (w.id != kWindowRectangular && str_equal_nocase(text, w.keyword)) return w.id;
  return kWindowRectangular;
}

DataWindowFunction GetWindowFunction(int id) {
  // Entries must follow the id order, since the index is id - 200: Kaiser, 209, is entry 9. The
  // range check below has to come before the indexing.
  static constexpr DataWindowFunction kFunctions[] = {
      ApplyWindow<200>, ApplyWindow<201>, ApplyWindow<202>, ApplyWindow<203>, ApplyWindow<204>,
      ApplyWindow<205>, ApplyWindow<206>, ApplyWindow<207>, ApplyWindow<208>, ApplyWindow<209>,
      ApplyWindow<210>, ApplyWindow<211>, ApplyWindow<212>, ApplyWindow<213>};
  if (id < kWindowBartlettHann || id > kWindowTukey) return nullptr;
  return kFunctions[id - kWindowBartlettHann];
}

double DataWindowWeight(int id, double t, double W) {
  // Tested before the span, so the rectangular window and unknown ids weigh 1 even for a zero W or
  // a time outside the window. The negated comparisons that follow also catch NaN.
  if (id < kWindowBartlettHann || id > kWindowTukey) return 1;
  // Every window spans 0..W; outside it (where the Kaiser window has no
  // real value) and over an empty or undefined span the weight is 0.
  if (!(W > 0) || !(t >= 0) || !(t <= W) || !std::isfinite(W)) return 0;
  return WeightInside(id, t, W);
}

}  // namespace orvx
