// Least-squares curve fits drawn over the curves of an analysis plot: a line
// or a polynomial (order 1 to 8, or chosen automatically) through a curve's
// points in a range of X, with a label giving the formula and the RMS error.
// Fits work in the plot's axis space: on a logarithmic axis the values are
// fitted as base-10 logarithms.
#pragma once

#include <span>
#include <string>

namespace orvx {

class CAPDoc;
class CThread;
struct PlotCurveFit;
struct PlotGraphicObject;

inline constexpr int kMaxCurveFitOrder = 8;
inline constexpr int kAutomaticCurveFitOrder = -1;
inline constexpr double kUnsetLabelPosition = 1e-100;  // both coordinates: the label was never placed

// A value in axis space: log10 |v| on a logarithmic axis (-50 for 0), else v.
double ToFitSpace(double v, bool logarithmic);
// Back from axis space: 10^v on a logarithmic axis (guarded).
double FromFitSpace(double v, bool logarithmic);

// y = b x + a over the points (axis space); D = n Sxx - Sx^2 of 0 gives
// a = b = 0. rms: of (b x + a - y), 0 for no points.
struct LineFit {
  double a = 0, b = 0, rms = 0;
};
LineFit FitLine(std::span<const double> x, std::span<const double> y);

// c[0] + c[1] x + ... + c[order] x^order in axis space; rms over the points
// against their own Y values (yValues), the polynomial taken back from axis
// space when Y is logarithmic; singular when the normal equations were.
struct PolynomialFit {
  int order = 1;
  double c[kMaxCurveFitOrder + 1] = {};
  double rms = 0;
  bool singular = false;
};
// Orders outside 1..8 are clamped.
PolynomialFit FitPolynomial(std::span<const double> x, std::span<const double> y,
                            std::span<const double> yValues, int order, bool logY);
// Orders 1 to 8 tried; m replaces the best so far when its RMS error is
// below (1 - threshold) times the best's.
PolynomialFit FitPolynomialAutomatic(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> yValues, double threshold, bool logY);
// Bit m set for each term kept: c0 always; c_m (m >= 1) unless |c_m| <=
// cutoff x the largest |c_1..c_order|.
unsigned KeptFitTerms(const PolynomialFit& fit, double cutoff);
// The polynomial of the kept terms at x (axis space).
double EvaluateFit(const PolynomialFit& fit, unsigned kept, double x);

// The label's formula of a line fit ("%s=%s*%s+%s" and its forms by axes).
std::string LineFitFormula(const std::string& yText, const std::string& xText, const LineFit& fit, bool logX,
                           bool logY, int precision, char letter);
// The X text of a polynomial's formula from the translated X expression:
// wrapped in LOG(...) on a logarithmic axis, braces made brackets, one pair
// of enclosing brackets removed, blanks trimmed.
std::string PolynomialFitXText(const std::string& translatedX, bool logX);
// "%s = %s" (or "LOG(%s) = %s" on a logarithmic Y) and each kept term.
std::string PolynomialFitFormula(const std::string& yText, const std::string& xText, const PolynomialFit& fit,
                                 unsigned kept, bool logY, int precision, char letter);
// The label text: the formula (or nothing) and, with showRms, a line
// "RMS Error=%s".
std::string CurveFitLabelText(const std::string& formula, bool showRms, double rms, int precision,
                              char letter);

// The expression translator that gives a curve's X expression the form its
// formula shows (translated form with sub-expressions in braces); without
// one the expression text is shown as it is.
using FitExpressionTranslator = std::string (*)(CThread* context, const std::string& text);
void SetFitExpressionTranslator(FitExpressionTranslator translator);

// Index of the curve whose alias id is id; -1 when none.
int FindCurveById(const CAPDoc& document, int id);
// Order -1 stays automatic; other orders are clamped to 1..8.
void ClampCurveFitOrder(PlotCurveFit& fit);
// The first text object of the document made for the fit (same fit kind,
// curve index, branch and X range); null when none.
PlotGraphicObject* FindCurveFitLabel(CAPDoc& document, const PlotGraphicObject& fit);
// After a cut or clear: a fit showing its formula or RMS error whose label
// is gone stops showing its formula.
void CheckCurveFitLabels(CAPDoc& document);
// Makes deleting objects of an analysis plot check its curve-fit labels.
void InstallCurveFitLinks();

// Recomputes every curve fit of the document on the given branch (the one
// the plot shows): the drawn line or polygon, the label's text and, when it
// is unset or asked for, its place. Fits whose curve is gone are passed
// over. True when any fit was computed; nothing happens without run data.
bool ComputeCurveFits(CAPDoc& document, int branch);

}  // namespace orvx
