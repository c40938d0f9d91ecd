/*
 * Refits the curve fits stored as line and polygon objects in a plot document and rewrites what
 * they draw and what their labels say. ComputeCurveFits drives it: for each fit object it finds
 * the curve, reads the branch's points into axis space, solves by least squares, converts the
 * result back to plot values, then updates the matching text object. The fitting and formula
 * functions work only on their arguments, while the document functions change the objects in
 * place. A label has no pointer to its fit; the two are paired by comparing their settings. The
 * expression translator is shared by all documents.
 */
#include "plots/curvefit/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "circuit/file/plot_objects.h"
#include "core/math/guarded_math.h"
#include "core/math/linear_system.h"
#include "core/mem/mem.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"

namespace orvx {

namespace {

// Number flags of the label's numbers: the line's and the RMS error's, and
// the polynomial's coefficients (no blank suffix).
constexpr unsigned kLineNumberFlags = 0x812;
constexpr unsigned kPolynomialNumberFlags = 0xC12;
// Largest relative difference at which a point still counts as lying on a limit of the fit's
// range.
constexpr double kRangeTolerance = 1e-13;
constexpr double kFormulaTolerance = 1e-13;

FitExpressionTranslator g_translator = nullptr;

std::string Format(double v, int precision, char letter, unsigned flags, bool trim) {
  std::string text = FormatNumber(v, precision, letter, flags);
  if (trim) text = std::string(str_trim_blanks(text));
  return text;
}

// The first snprintf measures and the second writes, so texts of any length fit. Formats with
// fewer than four %s ignore the surplus arguments. A failed measurement (negative n) gives an
// empty string.
std::string Printf(const char* format, const std::string& a, const std::string& b, const std::string& c = {},
                   const std::string& d = {}) {
  const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
  return out;
}

// A blank limit means the same as AUTO in any letter case: the limit then comes from the points
// themselves.
bool IsAutomatic(const std::string& text) {
  const std::string_view t = str_trim_blanks(text);
  return t.empty() || str_equal_nocase(t, "AUTO");
}

// Equal within a relative difference, with the same sign.
bool CloseTo(double x, double bound) {
  // Exact equality comes first because it also covers 0 against 0, where the scale below is 0. A
  // bound of 0 is matched only exactly, since any other value differs from it by its whole size.
  if (x == bound) return true;
  if ((x < 0) != (bound < 0)) return false;
  const double scale = std::max(std::fabs(x), std::fabs(bound));
  return scale > 0 && std::fabs(x - bound) / scale < kRangeTolerance;
}

// Sums the terms whose bit is set in kept. The power p advances for skipped terms too, so each
// coefficient meets its own power of x.
double PolynomialAt(const PolynomialFit& fit, unsigned kept, double x) {
  double v = 0, p = 1;
  for (int m = 0; m <= fit.order; ++m, p *= x)
    if (kept & (1u << m)) v += fit.c[m] * p;
  return v;
}

constexpr unsigned kAllTerms = ~0u;

}  // namespace

// The sign of v is lost on a logarithmic axis: -100 becomes 2, and FromFitSpace turns 2 into 100.
// The -50 keeps a value of 0 finite, so it can enter the sums.
double ToFitSpace(double v, bool logarithmic) {
  if (!logarithmic) return v;
  return v == 0 ? -50.0 : std::log10(std::fabs(v));
}

double FromFitSpace(double v, bool logarithmic) { return logarithmic ? safe_pow(10.0, v) : v; }

// Solves the two normal equations in closed form. For (0,1), (1,3), (2,5): sx=3, sxx=5, sy=9,
// sxy=13, so d=15-9=6, a=(45-39)/6=1 and b=(39-27)/6=2. The error is measured in axis space,
// unlike FitPolynomial's, which is measured against the stored Y values.
LineFit FitLine(std::span<const double> x, std::span<const double> y) {
  LineFit fit;
  const std::size_t n = std::min(x.size(), y.size());
  double sx = 0, sxx = 0, sy = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sx += x[i];
    sxx += x[i] * x[i];
    sy += y[i];
    sxy += x[i] * y[i];
  }
  const double count = static_cast<double>(n);
  const double d = count * sxx - sx * sx;
  if (d != 0) {
    fit.a = (sxx * sy - sxy * sx) / d;
    fit.b = (count * sxy - sx * sy) / d;
  }
  if (n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double e = fit.b * x[i] + fit.a - y[i];
      sum += e * e;
    }
    fit.rms = std::sqrt(sum / count);
  }
  return fit;
}

// Builds the normal equations from power sums and solves them for k+1 coefficients. The fit itself
// minimises the error in axis space; only the reported rms goes back to plot values when logY is
// set.
PolynomialFit FitPolynomial(std::span<const double> x, std::span<const double> y,
                            std::span<const double> yValues, int order, bool logY) {
  PolynomialFit fit;
  fit.order = std::clamp(order, 1, kMaxCurveFitOrder);
  const int k = fit.order;
  const std::size_t n = std::min({x.size(), y.size(), yValues.size()});
  double s[2 * kMaxCurveFitOrder + 1] = {}, t[kLinearSystemMaxOrder] = {};
  for (std::size_t i = 0; i < n; ++i) {
    double p = 1;
    // s collects the sums of x^0 to x^2k for the matrix and t the sums of y times x^0 to x^k for
    // the right side. For k=2 that is s[0..4] and t[0..2].
    for (int m = 0; m <= 2 * k; ++m, p *= x[i]) {
      s[m] += p;
      if (m <= k) t[m] += y[i] * p;
    }
  }
  double a[kLinearSystemMaxOrder * kLinearSystemMaxOrder] = {};
  // Element (i, j) is the sum of x^(i+j). Rows are kLinearSystemMaxOrder apart whatever the order,
  // so the stride must stay the same here and in the solver.
  for (int i = 0; i <= k; ++i)
    for (int j = 0; j <= k; ++j) a[i * kLinearSystemMaxOrder + j] = s[i + j];
  // The solver leaves the solution in t, which is why the coefficients are copied from there after
  // the call. They are copied whether or not singular is set.
  fit.singular = SolveLinearSystem(a, t, k + 1) != 0;
  for (int m = 0; m <= k; ++m) fit.c[m] = t[m];
  if (n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // All terms count here, so the rms describes the full polynomial, before any term is dropped
      // by a cutoff.
      const double e = FromFitSpace(PolynomialAt(fit, kAllTerms, x[i]), logY) - yValues[i];
      sum += e * e;
    }
    fit.rms = std::sqrt(sum / static_cast<double>(n));
  }
  return fit;
}

PolynomialFit FitPolynomialAutomatic(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> yValues, double threshold, bool logY) {
  PolynomialFit fits[kMaxCurveFitOrder + 1];
  for (int k = 1; k <= kMaxCurveFitOrder; ++k) fits[k] = FitPolynomial(x, y, yValues, k, logY);
  int best = 1;
  // Each order is compared with the best so far, not with its neighbour, and a tie keeps the lower
  // order. With threshold 0.1 and errors 10, 9.5, 8 for orders 1 to 3, order 2 fails (9.5 is not
  // below 9), order 3 wins (8 < 9), and a later order must then get below 7.2.
  for (int m = 2; m <= kMaxCurveFitOrder; ++m)
    if (fits[m].rms < (1 - threshold) * fits[best].rms) best = m;
  return fits[best];
}

// c[0] takes no part in finding the largest coefficient, so a big offset can't push the other
// terms out. With cutoff 0.01 and c1=2, c2=0.01, c3=-0.5 the limit is 0.02: c2 goes and the mask
// is 1+2+8=11.
unsigned KeptFitTerms(const PolynomialFit& fit, double cutoff) {
  double largest = 0;
  for (int m = 1; m <= fit.order; ++m) largest = std::max(largest, std::fabs(fit.c[m]));
  unsigned kept = 1;
  // The negated comparison keeps a coefficient that is not a number, and drops one equal to the
  // limit, so a cutoff of 0 still drops zero coefficients.
  for (int m = 1; m <= fit.order; ++m)
    if (!(std::fabs(fit.c[m]) <= cutoff * largest)) kept |= 1u << m;
  return kept;
}

double EvaluateFit(const PolynomialFit& fit, unsigned kept, double x) { return PolynomialAt(fit, kept, x); }

std::string LineFitFormula(const std::string& yText, const std::string& xText, const LineFit& fit, bool logX,
                           bool logY, int precision, char letter) {
  const std::string a = Format(fit.a, precision, letter, kLineNumberFlags, true);
  const std::string b = Format(fit.b, precision, letter, kLineNumberFlags, true);
  // Decides whether the offset can be left out of the logarithmic forms; bOne does the same for a
  // slope of 1. The test is on the fitted values, not on the formatted texts, so precision has no
  // influence on the form chosen.
  const bool aZero = fit.a == 0 || std::fabs(fit.a) < kFormulaTolerance;
  const bool bOne = fit.b == 1 || (fit.b >= 0 && std::fabs(fit.b - 1) / std::max(std::fabs(fit.b), 1.0) <
                                                     kFormulaTolerance);
  // With both axes linear, slope and offset are written even when they are 1 and 0. A negative
  // offset brings its own minus sign, so no plus is put before it.
  if (!logX && !logY)
    return fit.a >= 0 ? Printf("%s=%s*%s+%s", yText, b, xText, a) : Printf("%s=%s*%s%s", yText, b, xText, a);
  if (logX && !logY) {
    if (bOne)
      return aZero ? Printf("%s=LOG10(%s)", yText, xText) : Printf("%s=LOG10(%s)+%s", yText, xText, a);
    return aZero ? Printf("%s=%s*LOG10(%s)", yText, b, xText)
                 : Printf("%s=%s*LOG10(%s)+%s", yText, b, xText, a);
  }
  if (!logX) {
    if (!bOne) return Printf("LOG10(%s)=%s*%s+%s", yText, b, xText, a);
    return aZero ? Printf("LOG10(%s)=%s", yText, xText) : Printf("LOG10(%s)=%s+%s", yText, xText, a);
  }
  return aZero ? Printf("LOG10(%s)=%s*LOG10(%s)", yText, b, xText)
               : Printf("LOG10(%s)=%s*LOG10(%s)+%s", yText, b, xText, a);
}

std::string PolynomialFitXText(const std::string& translatedX, bool logX) {
  // The opening brace is turned into a bracket by the loop below, like the braces that come with
  // the translated text.
  std::string text = logX ? "LOG{" + translatedX + ")" : translatedX;
  for (char& ch : text) {
    if (ch == '{') ch = '(';
    if (ch == '}') ch = ')';
  }
  text = std::string(str_trim_blanks(text));
  // One pair of brackets around the whole text goes.
  if (text.size() >= 2 && text.front() == '(') {
    // Finds the bracket that closes the first one. Only when it is the last character do the two
    // enclose everything: "{V(1)}" becomes "(V(1))" and then "V(1)", while "(a)+(b)" closes at
    // index 2 and stays. Without a closing match, close stays npos and the text is left as it is.
    int depth = 0;
    std::size_t close = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == text.size() - 1) text = std::string(str_trim_blanks(text.substr(1, text.size() - 2)));
  }
  return text;
}

// The constant term is written first, whatever kept says. The texts are passed as arguments and
// never as the format, so a percent sign in an expression is printed as it stands.
std::string PolynomialFitFormula(const std::string& yText, const std::string& xText, const PolynomialFit& fit,
                                 unsigned kept, bool logY, int precision, char letter) {
  std::string text = Printf(logY ? "LOG(%s) = %s" : "%s = %s", yText,
                            Format(fit.c[0], precision, letter, kPolynomialNumberFlags, false));
  for (int m = 1; m <= fit.order; ++m) {
    if (!(kept & (1u << m))) continue;
    // A negative coefficient carries its own minus, so only a blank goes before it. Coefficients
    // 1, -2, 3 give "1 -2*x +3*x^2", apart from the number format.
    const std::string sign = fit.c[m] >= 0 ? " +" : " ";
    const std::string c = Format(fit.c[m], precision, letter, kPolynomialNumberFlags, false);
    if (m == 1) {
      text += Printf("%s%s*%s", sign, c, xText);
    } else {
      char power[16];
      std::snprintf(power, sizeof power, "^%d", m);
      text += Printf("%s%s*%s", sign, c, xText) + power;
    }
  }
  return text;
}

// The line break is added only after a formula, so a label showing just the error has no empty
// first line. With neither shown, the text is empty.
std::string CurveFitLabelText(const std::string& formula, bool showRms, double rms, int precision,
                              char letter) {
  std::string text = formula;
  if (showRms) {
    if (!text.empty()) text += '\n';
    text += "RMS Error=" + Format(rms, precision, letter, kLineNumberFlags, true);
  }
  return text;
}

// One translator serves the whole program and the last one set applies; a null one brings back the
// plain expression text.
void SetFitExpressionTranslator(FitExpressionTranslator translator) { g_translator = translator; }

// When several curves share the id, the first wins. The loop also ends at once when there is no
// record array.
int FindCurveById(const CAPDoc& document, int id) {
  for (int i = 0; i < document.recordCount && document.plotRecords; ++i)
    if (document.plotRecords[i].aliasId == id) return i;
  return -1;
}

void ClampCurveFitOrder(PlotCurveFit& fit) { fit.order = ClampedCurveFitOrder(fit.order); }

namespace {

// A label carries curveFit too, so the object kind is what tells the fit from its label.
bool IsFitObject(const PlotGraphicObject& o) {
  return o.curveFit && (o.objectKind == kObjLine || o.objectKind == kObjPolygon);
}

template <class F>
void ForEachObject(CAPDoc& document, F&& f) {
  for (CNode* node = document.graphicObjects.head; node;) {
    // The next node is read before f runs, so f may remove the node it is given.
    CNode* next = node->next;
    f(*static_cast<PlotGraphicObject*>(node));
    node = next;
  }
}

// One fit computed on the curve's points of the branch.
struct FitPoints {
  std::vector<double> x, y, yValues;  // axis space; Y as stored
  double lo = 0, hi = 0;
};

// Collects the points inside the fit's range, in stored order and not sorted by X. False is
// returned only for a branch the curve doesn't have; a range that holds no point still succeeds
// with empty vectors.
bool ReadFitPoints(CAPDoc& document, const PlotWaveform& curve, int branch, const PlotCurveFit& fit,
                   bool logX, bool logY, FitPoints& points) {
  CThread* context = document.ownerDoc ? GetDocThread(document.ownerDoc) : nullptr;
  const bool autoLo = IsAutomatic(fit.xFrom), autoHi = IsAutomatic(fit.xTo);
  double lo = 0, hi = 0;
  // Limits are typed in plot values and compared in axis space: on a logarithmic X, 10 to 1000
  // becomes 1 to 3.
  if (!autoLo) lo = ToFitSpace(EvaluateTextValue(fit.xFrom.c_str(), context), logX);
  if (!autoHi) hi = ToFitSpace(EvaluateTextValue(fit.xTo.c_str(), context), logX);
  if (branch < 0 || static_cast<std::size_t>(branch) >= curve.firstPoint.size() ||
      static_cast<std::size_t>(branch) >= curve.lastPoint.size())
    return false;
  const int first = curve.firstPoint[static_cast<std::size_t>(branch)] + curve.skipCount;
  const int last = curve.lastPoint[static_cast<std::size_t>(branch)];
  bool any = false;
  for (int i = std::max(first, 0); i <= last; ++i) {
    // A read's cell may be reused by the next read: each value is taken at once.
    const double* xv = document.GetPointValue(context, curve.xColumn, i);
    if (!xv) continue;
    const double xValue = *xv;
    const double* yv = document.GetPointValue(context, curve.yColumn, i);
    if (!yv) continue;
    const double yValue = *yv;
    const double x = ToFitSpace(xValue, logX);
    // CloseTo admits a point that rounding, for instance in the logarithm, has put just outside
    // the limit it was meant to lie on.
    if (!(autoLo || x >= lo || CloseTo(x, lo))) continue;
    if (!(autoHi || x <= hi || CloseTo(x, hi))) continue;
    points.x.push_back(x);
    points.y.push_back(ToFitSpace(yValue, logY));
    points.yValues.push_back(yValue);
    any = true;
  }
  // Automatic limits can be taken only once the points are known, and are 0 when there are none. A
  // typed limit is kept even where the points don't reach it, so a line is drawn over the full
  // range asked for.
  if (autoLo) lo = any ? *std::min_element(points.x.begin(), points.x.end()) : 0;
  if (autoHi) hi = any ? *std::max_element(points.x.begin(), points.x.end()) : 0;
  points.lo = lo;
  points.hi = hi;
  return true;
}

}  // namespace

// The limits are compared as text, so "1" and "1.0" are different ranges. Changing the range or
// branch of a fit must therefore change its label's copy too, or the pair is lost. Fits with equal
// settings find the same label.
PlotGraphicObject* FindCurveFitLabel(CAPDoc& document, const PlotGraphicObject& fit) {
  if (!fit.curveFit) return nullptr;
  for (CNode* node = document.graphicObjects.head; node; node = node->next) {
    auto& o = *static_cast<PlotGraphicObject*>(node);
    if (o.objectKind != kObjText || !o.curveFit) continue;
    const PlotCurveFit& a = *o.curveFit;
    const PlotCurveFit& b = *fit.curveFit;
    if (a.fitKind == fit.objectKind && o.recordIndex == fit.recordIndex && a.branch == b.branch &&
        a.xFrom == b.xFrom && a.xTo == b.xTo)
      return &o;
  }
  return nullptr;
}

void CheckCurveFitLabels(CAPDoc& document) {
  ForEachObject(document, [&](PlotGraphicObject& o) {
    if (!IsFitObject(o)) return;
    if ((o.curveFit->showFormula || o.curveFit->showRMS) && !FindCurveFitLabel(document, o))
      o.curveFit->showFormula = 0;
  });
}

void InstallCurveFitLinks() {
  // The cast picks out analysis plots; other kinds of document are left alone.
  SetObjectsDeletedHook([](CANDoc& document) {
    if (auto* plot = dynamic_cast<CAPDoc*>(&document)) CheckCurveFitLabels(*plot);
  });
}

// The points are read from the branch given here, while the label is matched by the branch stored
// in the fit.
bool ComputeCurveFits(CAPDoc& document, int branch) {
  if (!document.HasPointData()) return false;
  CThread* context = document.ownerDoc ? GetDocThread(document.ownerDoc) : nullptr;
  bool computed = false;
  ForEachObject(document, [&](PlotGraphicObject& object) {
    if (!IsFitObject(object)) return;
    PlotCurveFit& fit = *object.curveFit;
    const int index = FindCurveById(document, fit.curveId);
    if (index < 0 || index >= document.recordCount) return;  // the curve is gone
    const PlotWaveform& curve = document.plotRecords[index];
    const bool logX = !curve.axisLinear[0], logY = !curve.axisLinear[1];
    FitPoints points;
    if (!ReadFitPoints(document, curve, branch, fit, logX, logY, points)) return;
    // Set once the points were read, even when none lay in the range.
    computed = true;
    PlotGraphicObject* label = FindCurveFitLabel(document, object);
    // A label is moved only if it was never placed or the fit asks for it; otherwise a place the
    // user chose would be overwritten at each run.
    const bool place =
        label && ((label->x1 == kUnsetLabelPosition && label->y1 == kUnsetLabelPosition) || fit.placeLabel);
    std::string formula;
    double rms = 0;
    double labelX = 0, labelY = 0;
    bool placed = false;
    if (object.objectKind == kObjLine) {
      const LineFit line = FitLine(points.x, points.y);
      rms = line.rms;
      // Two end points are enough because a straight line in axis space is also drawn straight on
      // those axes.
      object.x1 = FromFitSpace(points.lo, logX);
      object.y1 = FromFitSpace(line.b * points.lo + line.a, logY);
      object.x2 = FromFitSpace(points.hi, logX);
      object.y2 = FromFitSpace(line.b * points.hi + line.a, logY);
      // The middle is taken in axis space, so on a logarithmic X from 10 to 1000 the label goes to
      // 100, halfway along the drawn line.
      const double mx = 0.5 * (points.lo + points.hi);
      labelX = FromFitSpace(mx, logX);
      labelY = FromFitSpace(line.b * mx + line.a, logY);
      placed = true;
      if (fit.showFormula)
        formula = LineFitFormula(curve.expressionText[1], curve.expressionText[0], line, logX, logY,
                                 fit.precision, fit.formatLetter);
    } else {
      const double cutoff = EvaluateTextValue(fit.cutoff.c_str(), context);
      const double threshold = EvaluateTextValue(fit.threshold.c_str(), context);
      // The automatic order is tested first so that it isn't clamped; any other order is corrected
      // in the stored fit itself.
      if (fit.order != kAutomaticCurveFitOrder) ClampCurveFitOrder(fit);
      const PolynomialFit poly =
          fit.order == kAutomaticCurveFitOrder
              ? FitPolynomialAutomatic(points.x, points.y, points.yValues, threshold, logY)
              : FitPolynomial(points.x, points.y, points.yValues, fit.order, logY);
      rms = poly.rms;
      // The curve drawn and the formula both use only the kept terms, whereas the rms taken above
      // covers all of them.
      const unsigned kept = KeptFitTerms(poly, cutoff);
      const std::size_t n = points.x.size();
      // The old points go before the new array is allocated. With no points in range, or when the
      // allocation fails, none are drawn and placed stays false, so the label is not moved.
      FreePlotObjectPoints(&object);
      if (n && alloc1(&object.points, n, 2 * sizeof(double))) {
        object.pointCount = static_cast<std::int32_t>(n);
        for (std::size_t i = 0; i < n; ++i) {
          // Points are stored as X, Y pairs, one pair per point read and in the same order.
          object.points[2 * i] = FromFitSpace(points.x[i], logX);
          object.points[2 * i + 1] = FromFitSpace(EvaluateFit(poly, kept, points.x[i]), logY);
        }
        const double mx = 0.5 * (points.x.front() + points.x.back());
        labelX = FromFitSpace(mx, logX);
        labelY = FromFitSpace(EvaluateFit(poly, kept, mx), logY);
        placed = true;
      }
      if (fit.showFormula) {
        const std::string& x = curve.expressionText[0];
        const std::string xText = PolynomialFitXText(g_translator ? g_translator(context, x) : x, logX);
        formula = PolynomialFitFormula(curve.expressionText[1], xText, poly, kept, logY, fit.precision,
                                       fit.formatLetter);
      }
    }
    // The drawn shape is already up to date here; without a label only the text work is left out.
    if (!label) return;
    if (place && placed) {
      label->x1 = labelX;
      label->y1 = labelY;
      fit.placedCurve = index;
      label->flags &= ~kObjHidden;
    }
    // The formula is still empty when showFormula is off, so the label then shows the error alone
    // or nothing.
    const std::string text =
        CurveFitLabelText(formula, fit.showRMS != 0, rms, fit.precision, fit.formatLetter);
    str_pcpy(&label->text, text.c_str());
  });
  return computed;
}

}  // namespace orvx
