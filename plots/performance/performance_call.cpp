/*
 * Converts performance function calls between text and PerformanceFunctionCall records, and
 * prepares their arguments, conditions and results for display. Parse cuts the text argument by
 * argument with CutCallArgument, in the order FormatCall writes them: curve, condition, then up to
 * three parameters. Which of these a function has is decided by its table row, so both directions
 * consult the same table. Analysis kind, circuit and plot come from CurrentAnalysis(), so results
 * depend on what is current when a function is called. One static call record is shared by the
 * program: SetCurrentPerformanceCurve writes to it, while SetDefaultPerformanceText works on a
 * copy.
 */
#include "plots/performance/performance_call.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/number_format.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/thread.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/performance/analysis_curve_texts.h"
#include "plots/performance/performance_context.h"

namespace orvx {
namespace {

constexpr unsigned kResultFormatFlags = 514;
constexpr int kConditionContextFlags = 2112;

int CurrentKind() { return CurrentAnalysis().currentKind; }

std::string Trimmed(std::string_view text) {
  // Half-open range [a, b). The casts to unsigned char below matter because isspace is undefined
  // for negative char values.
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

std::string NumberText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.8g", value);
  return CompactExponentText(text);
}

// The fallback may itself be null, which MeasurementName accepts.
const CG2DDoc* PlotOr(const CG2DDoc* document) {
  return document ? document : CurrentAnalysis().plotDocument;
}

// The name of measurement result i of the plot; false when it has none.
bool MeasurementName(const CG2DDoc* plot, int index, std::string& out) {
  if (!plot || index < 0 || static_cast<std::size_t>(index) >= plot->measures.statements.size()) return false;
  out = plot->measures.statements[static_cast<std::size_t>(index)].DisplayName();
  return true;
}

// The common text form; withValues: "%.8g" of a value where its text is empty.
std::string& FormatCall(const PerformanceFunctionCall& call, std::string& out, const CG2DDoc* document,
                        bool withValues) {
  // Cleared before the call is read, so out must not be one of the call's own strings. It also
  // makes an unknown code or measurement come out empty.
  out.clear();
  if (call.code >= kPerformanceMeasurementBase) {
    MeasurementName(PlotOr(document), call.code - kPerformanceMeasurementBase, out);
    return out;
  }
  const PerformanceFunctionDef* row = PerformanceFunctionAt(call.code);
  if (!row) return out;
  out = row->name;
  out += '(';
  out += call.curveName.empty() ? std::string("?") : call.curveName;
  // Functions with a single argument show just the curve. For the others, curve V(OUT), condition
  // 1 and one parameter 2 give name(V(OUT),1,2).
  if (row->argumentCount > 1) {
    if (PerformanceFunctionTakesCondition(call.code)) {
      out += ',';
      out += call.condition.empty() ? std::string("1") : call.condition;
    }
    const int n = PerformanceFunctionParameterCount(*row);
    for (int i = 0; i < n && i < 3; ++i) {
      out += ',';
      if (!withValues || !call.text[i].empty()) {
        out += call.text[i];
      } else {
        char text[40];
        std::snprintf(text, sizeof text, "%.8g", call.value[i]);
        out += text;
      }
    }
  }
  out += ')';
  return out;
}

// Stored extents of a curve over every branch; false without points.
bool StoredCurveExtents(const CAPDoc& document, const PlotWaveform& curve, double* xmin, double* xmax, double* ymin,
                  double* ymax) {
  bool any = false;
  // The shorter table sets the limit, so a branch without both a first and a last point is
  // skipped.
  const std::size_t branches = std::min(curve.firstPoint.size(), curve.lastPoint.size());
  // CurvePointValue takes a non-const document, hence the cast.
  auto& doc = const_cast<CAPDoc&>(document);
  for (std::size_t b = 0; b < branches; ++b)
    for (int p = std::max(0, curve.firstPoint[b]); p <= curve.lastPoint[b]; ++p) {
      const double x = CurvePointValue(doc, curve, 0, p), y = CurvePointValue(doc, curve, 1, p);
      // The first point seeds all four extents. Without a point they stay unwritten, so callers
      // must check the result before using them.
      if (!any) {
        *xmin = *xmax = x;
        *ymin = *ymax = y;
        any = true;
        continue;
      }
      *xmin = std::min(*xmin, x);
      *xmax = std::max(*xmax, x);
      *ymin = std::min(*ymin, y);
      *ymax = std::max(*ymax, y);
    }
  return any;
}

}  // namespace

void PerformanceFunctionCall::Init() { *this = PerformanceFunctionCall{}; }

// Drops just the strings for curve and parameters; code, curve index, condition and values stay.
// Init is the one that restores every default.
void PerformanceFunctionCall::Free() {
  curveName.clear();
  for (std::string& t : text) t.clear();
}

PerformanceFunctionCall& CurrentPerformanceCall() {
  // Constructed on first use and alive until the program ends, so callers may keep the reference;
  // a change through it is seen by all of them.
  static PerformanceFunctionCall call;
  return call;
}

std::string CutCallArgument(std::string_view text, std::size_t* at) {
  std::size_t i = *at;
  // Commas count as separators at depth zero of both kinds. From "V(1,2),1,3" the first cut gives
  // "V(1,2)" and leaves *at on the "1" after the second comma.
  int parens = 0, braces = 0;
  const std::size_t start = i;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++parens;
    } else if (c == '{') {
      ++braces;
    } else if (c == ')') {
      // The closing parenthesis of the call itself lands here. It is not consumed, so further cuts
      // at this position return empty strings.
      if (parens == 0) break;
      --parens;
    } else if (c == '}') {
      if (braces == 0) break;
      --braces;
    } else if (c == ',' && parens == 0 && braces == 0) {
      break;
    }
  }
  std::string argument(text.substr(start, i - start));
  if (i < text.size() && text[i] == ',') ++i;
  *at = i;
  return argument;
}

void PerformanceFunctionCall::Parse(PerformanceFunctionCall& call, std::string_view source,
                                    const CAPDoc* document) {
  std::string text = Trimmed(source);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t open = text.find('(');
  if (open == std::string::npos) return;
  int code = PerformanceFunctionIndex(Trimmed(std::string_view(text).substr(0, open)));
  const int kind = CurrentKind();
  // Phase and gain margin are accepted just for AC and stability analyses; elsewhere the call
  // becomes kPerfHighX, and its remaining arguments are read by that function's rules.
  if ((code == kPerfPhaseMargin || code == kPerfGainMargin) && kind != kAnalysisAC && kind != kAnalysisStability)
    code = kPerfHighX;
  // Stored before the test, so an unknown name leaves its negative code in the call while curve,
  // condition and parameters keep their earlier contents.
  call.code = code;
  if (code < 0) return;
  std::size_t at = open + 1;
  std::string curve = CutCallArgument(text, &at);
  // An empty curve argument keeps the previous name and index.
  if (!curve.empty()) {
    call.curveName = curve;
    if (document) {
      call.curve = 0;
      int i = 0;
      for (const PlotWaveform& w : document->InUseRecords()) {
        // Case is ignored because the text was upper-cased above while the records keep their own
        // spelling.
        if (str_equal_nocase(w.expressionText[1].c_str(), curve.c_str())) {
          call.curve = i;
          break;
        }
        ++i;
      }
    }
  }
  if (PerformanceFunctionTakesCondition(code)) {
    std::string condition = CutCallArgument(text, &at);
    // An omitted condition keeps the one already in the call, so parsing into a reused record
    // inherits it.
    if (!condition.empty()) call.condition = condition;
  }
  const PerformanceFunctionDef* row = PerformanceFunctionAt(code);
  const int n = row ? PerformanceFunctionParameterCount(*row) : 0;
  for (int i = 0; i < n && i < 3; ++i) {
    // Unlike curve and condition, a missing parameter overwrites the old one: its text becomes
    // empty and the value is whatever evaluating that text gives.
    call.text[i] = CutCallArgument(text, &at);
    call.value[i] = EvaluateTextValue(call.text[i].c_str(), nullptr);
  }
}

std::string& PerformanceFunctionCall::Format(const PerformanceFunctionCall& call, std::string& out,
                                             const CG2DDoc* document) {
  return FormatCall(call, out, document, true);
}

std::string& PerformanceFunctionCall::FormatTexts(const PerformanceFunctionCall& call, std::string& out,
                                                  const CG2DDoc* document) {
  return FormatCall(call, out, document, false);
}

void DefaultPerformanceParameters(const CAPDoc* document, std::string& condition, std::string& text1,
                                  std::string& text2, std::string& text3, int code, int curve) {
  // All outputs are set first, so each early return below leaves a complete set.
  condition = "1";
  text1.clear();
  text2.clear();
  text3.clear();
  const char* start = "";
  const char* end = "";
  // The current analysis decides the range keywords; the document's own kind is used when none is
  // current, and -1 when there is no document either.
  const int kind = CurrentKind() >= 0 ? CurrentKind() : document ? document->analysisKind : -1;
  AnalysisRangeKeywords(kind, &start, &end);
  switch (code) {
    case kPerfRms:
    case kPerfAverage:
    case kPerfIntegral:
    case kPerfPP:
      text1 = start;
      text2 = end;
      return;
    case kPerfYDelta:
    case kPerfYRange:
      text1 = "1";
      text2 = start;
      text3 = end;
      return;
    case kPerfYLevel:
      text1 = "1";
      text2 = end;
      return;
    case kPerfPhaseMargin:
    case kPerfGainMargin:
      return;
    default:
      break;
  }
  // N, the number of the event wanted. It is set before the curve is examined, so it is offered
  // even when no curve or stored point can supply levels.
  text1 = "1";
  if (!document || curve < 0 || curve >= static_cast<int>(document->InUseRecords().size())) return;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  if (!StoredCurveExtents(*document, document->InUseRecords()[static_cast<std::size_t>(curve)], &xmin, &xmax, &ymin,
                    &ymax))
    return;
  switch (code) {
    case kPerfRiseTime:
    case kPerfFallTime:
    case kPerfXDelta:
    case kPerfXRange:
      // 20 % and 80 % of the Y span, measured from its minimum: a curve from 0 to 5 gives 1 and 4,
      // one from -5 to 5 gives -3 and 3.
      text2 = NumberText(ymin + 0.2 * (ymax - ymin));
      text3 = NumberText(ymin + 0.8 * (ymax - ymin));
      break;
    case kPerfWidth:
    case kPerfXLevel:
      text2 = NumberText(ymin + 0.5 * (ymax - ymin));
      break;
    case kPerfSlope:
      // Slope is taken at an X position, so this is the middle of the X extents, not of Y.
      text2 = NumberText(xmin + 0.5 * (xmax - xmin));
      break;
    default:
      break;
  }
}

int CompilePerformanceCondition(const PerformanceFunctionCall& call, CRPNHeader& compiled) {
  CCTDoc* circuit = CurrentAnalysis().circuitDocument;
  CThread* context = circuit ? GetDocThread(circuit) : nullptr;
  // Kept at zero or above because it is the shift count below, and a negative shift is undefined.
  const int kind = std::max(0, CurrentKind());
  CExpr e(context);
  e.Init(0, circuit, call.condition.empty() ? std::string_view("1") : std::string_view(call.condition), &compiled,
         1 << kind, kConditionContextFlags);
  int rc = e.setuprpn();
  // Runs before the return code is examined, so the compiler object is reset on failure too.
  e.Reset();
  if (rc) return rc;
  // The condition is evaluated over a finished run: its parts equal to a
  // plotted curve read that curve's stored points; a quantity only a run
  // has cannot be read and is refused.
  CG2DDoc* plot = CurrentAnalysis().plotDocument;
  AnalysisCurveTexts curves(plot, context, circuit);
  std::string name;
  rc = compiled.ReplaceCurveReferences(curves, kOpCurveRef, &name, -1, -1);
  if (rc == 0) return 0;
  const std::string condition = call.condition.empty() ? std::string("1") : call.condition;
  // Names the quantity that could not be replaced along with the whole condition. The code
  // returned next tells the caller that a message has already been given.
  ReportMessage(context, 0, "E", rc, name.c_str(), condition.c_str());
  return kErrAlreadyReported;
}

std::string FormatPerformanceResult(double value, const PlotWaveform* curve, int code, const FormatSpec& format) {
  // The value is read as a stored state word here, not as a number to be formatted.
  if (code == kPerfYLevel && curve && curve->digital) return std::string(1, StateLetterOf(value));
  return FormatNumber(value, format.digits, format.letter, kResultFormatFlags);
}

void SavePerformanceParameterTexts(CG2DDoc& plot, const PerformanceFunctionCall& call, const std::string* texts) {
  const PerformanceFunctionDef* row = PerformanceFunctionAt(call.code);
  // The row test also keeps the index below within the table's codes. texts must hold one entry
  // per parameter, up to three.
  if (!row || !texts) return;
  const int n = PerformanceFunctionParameterCount(*row);
  // Three slots per function code: code 2 uses entries 6 to 8.
  for (int i = 0; i < n && i < 3; ++i) plot.performanceTexts[3 * call.code + i] = texts[i];
}

namespace {
std::function<std::string(const CG2DDoc&)> g_firstPlottedRow;
}  // namespace

void SetFirstPlottedRowSource(std::function<std::string(const CG2DDoc&)> source) {
  g_firstPlottedRow = std::move(source);
}

std::string FirstPlottedRowExpression(const char* defaultText) {
  const CG2DDoc* plot = CurrentAnalysis().plotDocument;
  std::string text;
  // Tested first because calling an empty std::function throws.
  if (plot && g_firstPlottedRow) text = g_firstPlottedRow(*plot);
  return text.empty() ? std::string(defaultText ? defaultText : "") : text;
}

void SetCurrentPerformanceCurve() {
  const CG2DDoc* plot = CurrentAnalysis().plotDocument;
  PerformanceFunctionCall& call = CurrentPerformanceCall();
  if (plot && !plot->InUseRecords().empty()) {
    const auto curves = plot->InUseRecords();
    // A selection outside the list falls back to the first curve.
    const std::size_t active =
        plot->selectedCurve >= 0 && static_cast<std::size_t>(plot->selectedCurve) < curves.size()
            ? static_cast<std::size_t>(plot->selectedCurve)
            : 0;
    // Just the name changes; the call's curve index is left as it was.
    call.curveName = curves[active].expressionText[1];
  } else {
    call.curveName = FirstPlottedRowExpression("");
  }
}

std::string CurrentPerformanceCurveName() {
  const CG2DDoc* plot = CurrentAnalysis().plotDocument;
  if (!plot) return "?";
  const PerformanceFunctionCall& call = CurrentPerformanceCall();
  const auto curves = plot->InUseRecords();
  for (const PlotWaveform& w : curves)
    if (w.expressionText[1] == call.curveName) return call.curveName;
  if (!curves.empty()) return curves.front().expressionText[1];
  return FirstPlottedRowExpression("?");
}

bool SetDefaultPerformanceText(std::string& definitionText, int plotAnalysisKind) {
  if (plotAnalysisKind == kAnalysisHmDistortion || plotAnalysisKind == kAnalysisImDistortion) return false;
  if (!CurrentAnalysis().plotDocument) return false;
  // A copy, so replacing the function or the curve here does not change the shared call the
  // dialogs start from.
  PerformanceFunctionCall call = CurrentPerformanceCall();
  // The second test also replaces codes without a table row, since the definition needs a function
  // name.
  if (!PerformanceFunctionAllowed(plotAnalysisKind, call.code) || !PerformanceFunctionAt(call.code))
    call.code = kPerfPeakY;
  call.curveName = CurrentPerformanceCurveName();
  PerformanceFunctionCall::Format(call, definitionText);
  return true;
}

}  // namespace orvx
