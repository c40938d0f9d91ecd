/*
 * Turns a typed expression into a value, a curve, a surface or a derivative. Calculate picks the
 * page from the free letters x and y, and the page's method runs Evaluate once or once per point;
 * Evaluate borrows a document from the host and releases it after reading the error text.
 * Calculations that succeed enter one shared recent list, which LoadRecent replays and ReadWrite
 * keeps in a profile file. The host, the derivative routine and the active document source are
 * process-wide pointers with a fallback while none is set.
 */
#include "expr/ui/calculator.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/profile_file.h"
#include "expr/compiler/cexpr.h"
#include "expr/ui/text_macro.h"

namespace orvx {
namespace {

// The first number is the page, the last the point count; ranges run low, high for x, y and z. An
// empty z text leaves that limit to the data. An even count over a symmetric range has no point at
// zero: with 400 points from -40 to 40, zero would need i = 199.5, so Sin(x)/x never divides by
// zero. kCalcSampleCount must match the entries, because a missing one would have a null name that
// CalcSampleLabel cannot turn into a string.
constexpr CalcSample kSamples[kCalcSampleCount] = {
    {0, "Sin", "Sin(PI)", nullptr, {}, 10},
    {1, "Sin(x)", "Sin(x)", nullptr, {".01", "10*PI"}, 400},
    {1, "Sinc 2D", "Sin(x)/x", nullptr, {"-40", "40"}, 400},
    {3, "Differentiate Sin(x)", "Sin(x)", "x", {"-2", "2"}, 40},
    {2,
     "Hat",
     "100-3/(sqrt(x^2+y^2))+sin(sqrt(x^2+y^2))+sqrt(200-(x^2+y^2)+10*sin(x)+10*sin(y))/1000",
     nullptr,
     {"-15", "15", "-15", "15", "", ""},
     40},
    {2,
     "Black Hole",
     "100-3/(sqrt(x^2+y^2))+sin(sqrt(x^2+y^2))",
     nullptr,
     {"-1", "1", "-1", "1", "", ""},
     40},
    {2, "Sinc 3D", "sin(x)/x*sin(y)/y", nullptr, {"-15", "15", "-15", "15", "", ""}, 60},
    {2, "Bowl1", "sqrt(x*x+y*y)+3*cos(sqrt(x*x+y*y))+5", nullptr, {"-15", "15", "-15", "15", "", ""}, 60},
    {2, "Bowl2", "sin(x^2+y^2)/(abs(x*y)+1)", nullptr, {"-2.5", "2.5", "-2.5", "2.5", "", ""}, 60},
    {2,
     "Flying Harts",
     "sqrt(cos(3*x))*cos(100*y)+1.5*sqrt(abs(x)) + 0.8",
     nullptr,
     {"-1", "1", "-1", "1", "", ""},
     60},
    {2, "Drop", "EXP(-ABS(X^2+Y^2)/3)*SIN(X^2+Y^2)", nullptr, {"-4", "4", "-4", "4", "", ""}, 80},
    {2, "Bed", "X^4*COS(X)+Y^4*SIN(Y)", nullptr, {"-10", "10", "-10", "10", "", ""}, 40},
    {2, "Pockets", "-x*y*e^(-x^2-y^2)", nullptr, {"-2", "2", "-2", "2", "-.1", ".1"}, 40},
    {2, "Camel", "(x^2+3*y^2)*e^(-x^2-y^2)", nullptr, {"-2", "2", "-2", "2", "", ""}, 40},
    {2, "Cubic", "x*y^3-y*x^3", nullptr, {"-2", "2", "-2", "2", "", ""}, 40},
    {2,
     "Ripple",
     "sin(sqrt(x^2+y^2))/sqrt(x^2+y^2)",
     nullptr,
     {"-6*PI", "6*PI", "-6*PI", "6*PI", "", ""},
     40},
};

// The order is that of the ranges arrays. ReadWrite writes with these names and reads with its own
// prefix list, so a changed name has to change in both.
constexpr const char* kRangeKeys[kCalcRangeCount] = {"XLOW_", "XHIGH_", "YLOW_", "YHIGH_", "ZLOW_", "ZHIGH_"};

ICalculatorHost g_defaultHost;
// Not owned: a host that is set must stay alive until it is replaced. Null selects g_defaultHost.
std::atomic<ICalculatorHost*> g_host{nullptr};

// Decides where a name ends: the x in max or x1 has a name character beside it and is therefore
// not the variable x.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Cut(std::string s, size_t size) {
  if (s.size() > size) s.resize(size);
  return s;
}

// Lone line feeds become CR LF, as the result controls expect.
std::string WithCrLf(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An existing CR LF pair is left alone, so a second pass changes nothing. Testing i == 0 first
    // keeps s[i - 1] inside the string.
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

std::string Trim(std::string s) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// Sixteen digits show 0.1 as 0.1, where seventeen would show 0.10000000000000001. The longest
// result, with sign and a three-digit exponent, is well under 40 characters.
std::string G16(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.16g", v);
  return buffer;
}

// Reads one range text: an empty one gets its default written back first;
// after a failure the later texts are not evaluated.
struct RangeReader {
  bool failed = false;
  std::string error;
  double Read(std::string& text, const char* defaultText) {
    // Comes before the failure test, so the page shows its defaults even when an earlier range was
    // wrong. A null default leaves the text empty.
    if (text.empty() && defaultText) text = defaultText;
    if (failed) return 0;
    std::string message;
    const double v = EvaluateTextWithResult(text.c_str(), &message, nullptr, 0);
    // The message is the sign of failure. The returned 0 is also a valid range value, so callers
    // test failed and not the number.
    if (!message.empty()) {
      failed = true;
      PrefixErrorWordStr(message, false);
      error = message;
      return 0;
    }
    return v;
  }
};

// |value| truncated and held to lo..hi; the text shows a changed count.
int ClampPoints(double value, int lo, int hi, std::string& text) {
  const double a = std::fabs(value);
  // Values from 1e9 up, infinity and NaN fail the comparison and take hi, so the cast never meets
  // a number that an int cannot hold. The fraction is dropped: -40.9 counts as 40.
  int n = (a < 1e9) ? static_cast<int>(a) : hi;
  if (n > hi) {
    n = hi;
    text = std::to_string(hi);
  } else if (n < lo) {
    n = lo;
    text = std::to_string(lo);
  }
  return n;
}

// XHIGH equal to XLOW: 1.1 times it, else one more.
void SeparateEqualLimits(double low, double& high, std::string& highText) {
  // Equal limits would put the points on one x. 5 becomes 5 to 5.5; 0 stays 0 after the product
  // and so becomes 0 to 1; -2 becomes -2 to -2.2, a descending range, which the sampling loops
  // accept.
  if (low != high) return;
  high = 1.1 * low;
  if (high == low) high += 1;
  highText = G16(high);
}

std::atomic<CalcDerivativeRoutine> g_derivative{nullptr};

}  // namespace

void SetCalculatorDerivative(CalcDerivativeRoutine routine) { g_derivative.store(routine); }

// The message goes to out, so the code says that the failure is already reported and the caller
// need not look up a text.
int ICalculatorHost::Differentiate(CalcDocument& document, std::string_view text, std::string_view variable,
                                   std::string* out) {
  const CalcDerivativeRoutine routine = g_derivative.load();
  if (!routine) {
    *out = "Symbolic derivatives are not available.";
    return kErrAlreadyReported;
  }
  // x and y are the calculator's own variables.
  double x = 0, y = 0;
  // The three lists run in parallel, one position per name. The addresses are those of locals, so
  // the routine must not keep the table after it returns.
  ExprNameTable names;
  names.names = {"X", "Y"};
  names.classMasks = {0x800, 0x800};
  names.addresses = {&x, &y};
  return routine(document.context, text, variable, document.exprMode, &names, out);
}

// Returns null instead of throwing; CalculateSurface turns that into an out-of-memory result. The
// numbers are not initialised, which is why the page keeps a separate valid grid.
double* ICalculatorHost::AllocateRow(int n) { return new (std::nothrow) double[static_cast<size_t>(n)]; }
// Has to accept null, as delete[] does: after a failed allocation FreeRows also passes on the
// slots that were never filled.
void ICalculatorHost::FreeRow(double* row) { delete[] row; }

ICalculatorHost& CalculatorHost() {
  ICalculatorHost* host = g_host.load(std::memory_order_acquire);
  return host ? *host : g_defaultHost;
}
// Null brings back the default host. Rows are released through the host that is current at that
// moment, so change hosts only while no surface page holds rows.
void SetCalculatorHost(ICalculatorHost* host) { g_host.store(host, std::memory_order_release); }

namespace {
std::atomic<CalcActiveDocumentSource> g_activeDocument{nullptr};
}
void SetCalculatorActiveDocument(CalcActiveDocumentSource source) {
  g_activeDocument.store(source, std::memory_order_release);
}
// The source is asked on each call and nothing is stored here, so null means either no source or
// no document from it.
CDoc* CalculatorActiveDocument() {
  const CalcActiveDocumentSource source = g_activeDocument.load(std::memory_order_acquire);
  return source ? source() : nullptr;
}

std::span<const CalcSample> CalcSamples() { return kSamples; }

// An index outside the list is held to the nearest end: -1 reads the first sample, a large one the
// last.
const CalcSample& CalcSampleAt(int index) { return kSamples[std::clamp(index, 0, kCalcSampleCount - 1)]; }

std::string CalcSampleLabel(int index) {
  const CalcSample& s = CalcSampleAt(index);
  return std::string(s.name) + ": " + s.expression;
}

// ---- recent list -------------------------------------------------------------

CCalcRecentList& CalcRecentList() {
  static CCalcRecentList list;
  return list;
}

// Moves or inserts the expression at the front without changing count. With A, B, C, adding B
// gives B, A, C, while adding D drops C and gives D, A, B. Case is ignored in the search, and the
// new spelling replaces the old one.
void CCalcRecentList::Add(std::string_view expression, int kind, std::string_view derivative,
                          const std::string* ranges, int points) {
  int position = -1;
  for (int k = 0; k < count; ++k) {
    const std::string& e = entries[k].expression;
    if (e.size() == expression.size() && strncasecmp(e.data(), expression.data(), e.size()) == 0) {
      position = k;
      break;
    }
  }
  if (position < 0) position = std::max(count - 1, 0);
  // Moves the strings before expression is copied, so the arguments must not point into the list
  // itself.
  for (int k = position; k > 0; --k) entries[k] = std::move(entries[k - 1]);
  CalcRecentEntry& e = entries[0];
  // The slot still holds what is left of a moved entry, so it is reset before the new fields go
  // in; without ranges, for instance, the entry then has none.
  e = CalcRecentEntry();
  e.expression = std::string(expression);
  e.derivative = std::string(derivative);
  e.kind = kind;
  if (ranges)
    for (int i = 0; i < kCalcRangeCount; ++i) e.ranges[i] = ranges[i];
  e.points = points;
}

void CCalcRecentList::Clear() {
  for (CalcRecentEntry& e : entries) e = CalcRecentEntry();
  count = kInitialCount;
}

// Mode 1 writes the list and stops at the first error; any other mode reads. Keys end in the entry
// number counted from 1, so the first entry is stored as EXPRESSION_1 if kKeyPrefix matches the
// reader's first prefix.
int CCalcRecentList::ReadWrite(CProfileFile& file) {
  char key[40];
  if (file.mode == 1) {
    int rc = file.WriteInt("Max", count);
    for (int i = 0; i < count && rc == 0; ++i) {
      const CalcRecentEntry& e = entries[i];
      // A skipped slot still uses up its number, so the other entries return to the same places.
      if (e.expression.empty()) continue;
      const int n = i + 1;
      auto write = [&](const char* prefix, const std::string& value) {
        if (rc) return;
        std::snprintf(key, sizeof key, "%s%d", prefix, n);
        rc = file.WriteValue(key, value.c_str());
      };
      write(kKeyPrefix, e.expression);
      if (e.kind == kCalcDifferentiate && !e.derivative.empty()) write("DERIVATIVE_", e.derivative);
      if (e.kind == kCalcGraph2D) write("GRAPH_", "2");
      if (e.kind == kCalcGraph3D) write("GRAPH_", "3");
      if (e.kind == kCalcDifferentiate) write("GRAPH_", "D");
      if (e.kind == kCalcGraph2D || e.kind == kCalcGraph3D) {
        const int ranges = e.kind == kCalcGraph2D ? 2 : kCalcRangeCount;
        for (int r = 0; r < ranges; ++r) write(kRangeKeys[r], e.ranges[r]);
        write("POINTS_", std::to_string(e.points));
      }
    }
    return rc;
  }
  while (file.NextEntry()) {
    char *k = nullptr, *v = nullptr;
    file.SplitCurrentLine(&k, &v);
    if (!k) continue;
    if (!v) v = const_cast<char*>("");
    if (strcasecmp(k, "MAX") == 0) {
      const long wanted = std::strtol(v, nullptr, 10);
      if (wanted <= 0 || wanted == count) continue;
      // Capped at kMaximum. When the list shrinks, the slots beyond the new end are cleared, so
      // old entries cannot reappear if it grows again.
      const int n = static_cast<int>(std::min<long>(wanted, kMaximum));
      for (int i = n; i < count; ++i) entries[i] = CalcRecentEntry();
      count = n;
      continue;
    }
    // The position is the case number in the switch below, and 2 to 7 map to ranges by subtracting
    // 2: XHIGH_ is 3 and fills ranges[1]. Reordering the list therefore breaks the switch.
    static constexpr const char* kPrefixes[] = {"EXPRESSION_", "DERIVATIVE_", "XLOW_",  "XHIGH_",  "YLOW_",
                                                "YHIGH_",      "ZLOW_",       "ZHIGH_", "POINTS_", "GRAPH_"};
    int which = -1;
    size_t length = 0;
    for (int p = 0; p < 10; ++p) {
      length = std::strlen(kPrefixes[p]);
      if (strncasecmp(k, kPrefixes[p], length) == 0) {
        which = p;
        break;
      }
    }
    if (which < 0) continue;
    char* end = nullptr;
    const long n = std::strtol(k + length, &end, 10);
    // The rest of the key must be a whole number from 1 up; a key such as XLOW_3a is ignored.
    if (end == k + length || *end || n < 1) continue;
    // An entry number above count extends the list up to kMaximum, so entries load even if Max is
    // absent or comes later. Numbers beyond the maximum are dropped.
    if (n > count) count = static_cast<int>(std::min<long>(n, kMaximum));
    if (n > count) continue;
    CalcRecentEntry& e = entries[n - 1];
    bool text = true;
    switch (which) {
      case 0:
        e.expression = v;
        break;
      case 1:
        e.derivative = v;
        break;
      case 8:
        e.points = static_cast<int>(std::strtol(v, nullptr, 10));
        text = false;
        break;
      case 9:
        // The stored digit is the kind plus one, so 2 reads as 1 and 3 as 2. Text that is no
        // number gives 0 - 1 = -1, the mark for a kind not yet known.
        e.kind = (v[0] == 'D' || v[0] == 'd') ? kCalcDifferentiate
                                              : static_cast<int>(std::strtol(v, nullptr, 10)) - 1;
        text = false;
        break;
      default:
        e.ranges[which - 2] = v;
        break;
    }
    // Value entries are written without a GRAPH_ line, so a text field sets that kind if none is
    // known. A GRAPH_ line may come before or after: earlier it is kept, later it overwrites this
    // guess.
    if (text && e.kind == -1) e.kind = kCalcValue;
  }
  return file.status;
}

// ---- texts -------------------------------------------------------------------

std::string SubstituteVariable(std::string_view text, char letter, double value) {
  const std::string replacement = "(" + G16(value) + ")";
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool match = std::tolower(static_cast<unsigned char>(c)) == lower;
    // The ends of the text count as '+', which is no name character, so a letter at either end can
    // match.
    const char before = i == 0 ? '+' : text[i - 1];
    const char after = i + 1 < text.size() ? text[i + 1] : '+';
    if (match && !IsNameChar(before) && !IsNameChar(after))
      out += replacement;
    else
      out += c;
  }
  return out;
}

// Uses the same neighbour rule as SubstituteVariable, so a letter that selects the graph page is
// one that will really be replaced. In exp(y) just y is free.
FreeLetters FindFreeLetters(std::string_view text) {
  FreeLetters f;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (c != 'x' && c != 'y') continue;
    if (i > 0 && IsNameChar(text[i - 1])) continue;
    if (i + 1 < text.size() && IsNameChar(text[i + 1])) continue;
    (c == 'x' ? f.x : f.y) = true;
  }
  return f;
}

// Avoids showing the error word twice: word "Error", error "Error: bad name" and title "T" give
// "Error bad name", then "in T" on the next line. If nothing remains after the word, the text is
// "Error in T".
std::string CalcErrorText(std::string_view word, std::string_view error, std::string_view title) {
  std::string e(error);
  if (!word.empty() && e.compare(0, word.size(), word) == 0) {
    e.erase(0, word.size());
    while (!e.empty() && (e[0] == ':' || e[0] == ' ')) e.erase(0, 1);
  }
  if (e.empty()) return std::string(word) + " in " + std::string(title);
  return std::string(word) + " " + e + "\nin " + std::string(title);
}

// ---- pages -------------------------------------------------------------------

CalcSurfacePage::~CalcSurfacePage() { FreeRows(); }

// The drawn surface points into rows, so after this call it must be reset or rebuilt, as
// CalculateSurface does on both of its ways out.
void CalcSurfacePage::FreeRows() {
  for (double* row : rows) CalculatorHost().FreeRow(row);
  rows.clear();
  rowsAllocated = 0;
}

// Runs one expression in a document borrowed from the host. A non-empty derivative names the
// variable to differentiate by; otherwise the text is evaluated and valueOut, if given, receives
// the number, or 0 from the start if nothing is reached. On failure result holds the message.
int CalculatorLogic::Evaluate(std::string* result, double* valueOut, std::string_view text,
                              std::string_view derivative, ExprNameTable* names) {
  result->clear();
  if (valueOut) *valueOut = 0;
  ICalculatorHost& host = CalculatorHost();
  CalcDocument doc;
  // Returns without a release, so a host that answers false must not leave a document held.
  if (!host.ChooseDocument(&doc)) return kErrOutOfMemory;
  std::string substituted(text);
  if (doc.document &&
      TextMacroHost().Substitute(doc.document, doc.scope, doc.section, text, true, &substituted) != 0)
    substituted = std::string(text);
  int rc = 0;
  if (!derivative.empty()) {
    rc = host.Differentiate(doc, substituted, derivative, result);
  } else {
    TextMacroArgs a;
    a.document = doc.document;
    a.scope = doc.scope;
    a.section = doc.section;
    a.format = *format_;
    a.resultSize = kCalcResultSize;
    a.resultValue = valueOut;
    a.text = substituted.c_str();
    a.report = 0;
    a.exprMode = doc.exprMode;
    a.names = names;
    rc = TextMacroEvaluate(a, result);
  }
  if (rc) {
    // Has to be read before the document is released below. If the context has a text, it replaces
    // the result and the code becomes "already reported"; otherwise both stay as the evaluation
    // left them.
    const std::string error = host.ContextErrorText(doc);
    if (!error.empty()) {
      *result = CalcErrorText(ErrorWord(), error, doc.title);
      rc = kErrAlreadyReported;
    }
  }
  *result = Cut(*result, kCalcResultSize - 1);
  host.ReleaseDocument(doc);
  return rc;
}

void CalculatorLogic::ClearShownFlags() { value.shown = graph.shown = surface.shown = diff.shown = false; }

int CalculatorLogic::Calculate() {
  // A calculation's compile is given no plot document, so it adds no
  // curves, stored waveforms or measurement instances to one: there is
  // nothing of a plot to put back afterwards.
  expression = Cut(expression, kCalcExpressionSize);
  // Tests the tab as it was before the letters select a new one, so a value shown earlier does not
  // survive a calculation started from another page.
  if (tab != kCalcValue) value.result.clear();
  const FreeLetters f = FindFreeLetters(expression);
  // x and y give a surface, x alone a graph, neither a value: x*y, sin(x) and 2+3. With y alone
  // the current page stays. The derivative page is never left, since letters there are what it
  // differentiates.
  if (tab != kCalcDifferentiate) {
    if (f.x && f.y)
      tab = kCalcGraph3D;
    else if (f.x)
      tab = kCalcGraph2D;
    else if (!f.y)
      tab = kCalcValue;
  }
  int rc = 0;
  // An empty expression is no error: it clears the old result, adds nothing to the recent list and
  // returns 0.
  if (expression.empty()) {
    if (tab == kCalcValue) value.result.clear();
    if (tab == kCalcDifferentiate) diff.result.clear();
  } else {
    switch (tab) {
      case kCalcValue:
        rc = CalculateValue();
        break;
      case kCalcGraph2D:
        rc = CalculateGraph();
        break;
      case kCalcGraph3D:
        rc = CalculateSurface();
        break;
      default:
        rc = CalculateDerivative();
        break;
    }
  }
  return rc;
}

// Failed expressions stay out of the recent list, but their message is shown in the same field as
// a result would be.
int CalculatorLogic::CalculateValue() {
  std::string result;
  const int rc = Evaluate(&result, nullptr, expression, {}, nullptr);
  if (rc == 0) CalcRecentList().Add(expression, kCalcValue, {}, nullptr, 0);
  failed = rc != 0;
  value.result = WithCrLf(result);
  value.shown = true;
  return rc;
}

// Puts x into the text as a number for each point, so no name table is needed, but the expression
// is evaluated from its text each time.
int CalculatorLogic::CalculateGraph() {
  RangeReader reader;
  const double xlow = reader.Read(graph.xlow, "2");
  double xhigh = reader.Read(graph.xhigh, "-2");
  const double points = reader.Read(graph.points, "40");
  if (reader.failed) {
    graph.error = reader.error;
    graph.shown = true;
    failed = true;
    return kErrAlreadyReported;
  }
  // The step below divides by n - 1, so kCalcMinPoints has to be at least 2.
  const int n = ClampPoints(points, kCalcMinPoints, kCalcMaxPoints2D, graph.points);
  SeparateEqualLimits(xlow, xhigh, graph.xhigh);
  graph.error.clear();
  graph.n = n;
  graph.x.assign(static_cast<size_t>(n), 0.0);
  graph.y.assign(static_cast<size_t>(n), 0.0);
  int rc = 0;
  for (int i = 0; i < n; ++i) {
    // Computed from i and not by adding steps, so rounding errors do not pile up. From 2 to -2
    // with 41 points, i = 10 gives 10 * -4 / 40 + 2 = 1, and i = 40 gives -2.
    const double x = i * (xhigh - xlow) / (n - 1) + xlow;
    graph.x[static_cast<size_t>(i)] = x;
    std::string result;
    double y = 0;
    rc = Evaluate(&result, &y, SubstituteVariable(expression, 'x', x), {}, nullptr);
    if (rc) {
      // The first failing point ends the curve; the points behind it keep the zeros assigned
      // above.
      graph.error = result;
      break;
    }
    graph.y[static_cast<size_t>(i)] = y;
  }
  graph.shown = true;
  if (graph.error.empty()) {
    // Stores the texts and not the numbers, so a limit typed as 10*PI comes back in that form. The
    // y and z ranges stay empty.
    const std::string ranges[kCalcRangeCount] = {graph.xlow, graph.xhigh};
    CalcRecentList().Add(expression, kCalcGraph2D, {}, ranges, n);
    failed = false;
  } else {
    failed = true;
  }
  return rc;
}

int CalculatorLogic::CalculateSurface() {
  CalcSurfacePage& s = surface;
  RangeReader reader;
  static constexpr const char* kDefaults[kCalcRangeCount] = {"-2", "2", "-2", "2", nullptr, nullptr};
  double r[kCalcRangeCount] = {};
  for (int i = 0; i < 4; ++i) r[i] = reader.Read(s.ranges[i], kDefaults[i]);
  // An empty z limit means "take it from the data", so it is remembered as not given instead of
  // being filled with a default.
  s.zlowGiven = !s.ranges[4].empty();
  s.zhighGiven = !s.ranges[5].empty();
  r[4] = s.zlowGiven ? reader.Read(s.ranges[4], nullptr) : 0;
  r[5] = s.zhighGiven ? reader.Read(s.ranges[5], nullptr) : 0;
  const double points = reader.Read(s.points, "40");
  if (reader.failed) {
    s.error = reader.error;
    s.shown = true;
    failed = true;
    return kErrAlreadyReported;
  }
  // Text and number are swapped together, so the page shows the limits that are used. x and y may
  // run downwards and are left alone.
  if (s.zlowGiven && s.zhighGiven && r[5] < r[4]) {
    std::swap(s.ranges[4], s.ranges[5]);
    std::swap(r[4], r[5]);
  }
  const int n = ClampPoints(points, kCalcMinPoints, kCalcMaxPoints3D, s.points);
  SeparateEqualLimits(r[0], r[1], s.ranges[1]);
  SeparateEqualLimits(r[2], r[3], s.ranges[3]);
  s.error.clear();

  ICalculatorHost& host = CalculatorHost();
  // rowsAllocated is the number of rows and also their length. After 60 points, a run with 40
  // reuses the rows; one with 80 frees them and allocates 80 rows of 80, since the old ones would
  // be too short.
  if (n > s.rowsAllocated) s.FreeRows();
  s.rows.resize(static_cast<size_t>(std::max(n, s.rowsAllocated)), nullptr);
  for (int j = s.rowsAllocated; j < n; ++j) {
    double* row = host.AllocateRow(n);
    if (!row) {
      // Without every row there is no surface at all.
      s.FreeRows();
      s.surface = CalcSurface();
      s.error = LoadStringAlloc(kErrOutOfMemory);
      s.shown = true;
      failed = true;
      return kErrOutOfMemory;
    }
    s.rows[static_cast<size_t>(j)] = row;
    // Counted row by row, so the number is right at any point where the loop might be left.
    s.rowsAllocated = j + 1;
  }
  // Reused rows still hold earlier values and new ones hold nothing defined, so a cell counts only
  // after its flag is set below.
  s.valid.assign(static_cast<size_t>(n), std::vector<std::uint8_t>(static_cast<size_t>(n), 0));
  s.n = n;
  s.x.assign(static_cast<size_t>(n), 0.0);
  s.y.assign(static_cast<size_t>(n), 0.0);
  s.zlow = r[4];
  s.zhigh = r[5];

  // The expression reads x and y through these addresses: assigning xv and yv is enough to move to
  // the next point, with no text substitution. Both must outlive the Evaluate calls.
  double xv = 0, yv = 0;
  ExprNameTable names;
  names.names = {"X", "Y"};
  names.classMasks = {0x800, 0x800};
  names.addresses = {&xv, &yv};
  int rc = 0;
  // The inner break leaves just the row loop; the error test in this condition then ends the outer
  // one.
  for (int i = 0; i < n && s.error.empty(); ++i) {
    xv = i * (r[1] - r[0]) / (n - 1) + r[0];
    s.x[static_cast<size_t>(i)] = xv;
    for (int j = 0; j < n; ++j) {
      yv = j * (r[3] - r[2]) / (n - 1) + r[2];
      s.y[static_cast<size_t>(j)] = yv;
      std::string result;
      double z = 0;
      rc = Evaluate(&result, &z, expression, {}, &names);
      if (rc) {
        s.error = result;
        break;
      }
      // Rows run along y and columns along x, so the first index is j. ShowSurface reads them in
      // the same order.
      s.rows[static_cast<size_t>(j)][i] = z;
      s.valid[static_cast<size_t>(j)][static_cast<size_t>(i)] = 1;
    }
  }
  s.shown = true;
  // Called after an error too: the cells computed so far are shown next to the message.
  ShowSurface(Cut(expression, 200));
  if (s.error.empty()) {
    CalcRecentList().Add(expression, kCalcGraph3D, {}, s.ranges, n);
    failed = false;
  } else {
    failed = true;
  }
  return rc;
}

int CalculatorLogic::CalculateDerivative() {
  // The cleaned name is written back, so the page shows the variable that was really used.
  diff.variable = Trim(Cut(diff.variable, kCalcVariableSize));
  std::string result;
  const int rc = Evaluate(&result, nullptr, expression, diff.variable, nullptr);
  if (rc == 0) CalcRecentList().Add(expression, kCalcDifferentiate, diff.variable, nullptr, 0);
  failed = rc != 0;
  diff.result = WithCrLf(result);
  diff.shown = true;
  return rc;
}

// Fills the drawing description from the page. It holds pointers to the page's arrays, not copies,
// and is valid until the next calculation changes or frees them.
void CalculatorLogic::ShowSurface(std::string_view title) {
  CalcSurfacePage& s = surface;
  CalcSurface& out = s.surface;
  out = CalcSurface();
  // A surface needs two points each way and a full set of rows; otherwise the description stays at
  // its defaults.
  if (s.n < 2 || s.rowsAllocated < s.n) return;
  bool any = false;
  double zmin = 0, zmax = 0;
  for (int j = 0; j < s.n; ++j)
    for (int i = 0; i < s.n; ++i) {
      if (!s.valid[static_cast<size_t>(j)][static_cast<size_t>(i)]) continue;
      const double z = s.rows[static_cast<size_t>(j)][i];
      // The first valid value starts both ends, so data from 5 to 8 gives that range and not 0 to
      // 8. With no valid cell both stay 0.
      if (!any) {
        zmin = zmax = z;
        any = true;
      }
      zmin = std::min(zmin, z);
      zmax = std::max(zmax, z);
    }
  // Given limits can narrow the range but not widen it: for data from -0.5 up, a low limit of -0.1
  // is used and one of -1 is not.
  if (s.zlowGiven && s.zlow > zmin) zmin = s.zlow;
  if (s.zhighGiven && s.zhigh < zmax) zmax = s.zhigh;
  out.present = true;
  out.x = s.x.data();
  out.y = s.y.data();
  out.z = s.rows.data();
  out.valid = &s.valid;
  // Counts cells, not points: 40 points make 39 cells.
  out.gridX = out.gridY = s.n - 1;
  out.xmin = s.x.front();
  out.xmax = s.x.back();
  out.ymin = s.y.front();
  out.ymax = s.y.back();
  out.zmin = zmin;
  out.zmax = zmax;
  out.title = std::string(title);
  out.option = s.option;
}

int CalculatorLogic::LoadSample(int index) {
  const CalcSample& sample = CalcSampleAt(index);
  expression = sample.expression;
  tab = sample.page;
  // Unused ranges and variables in the samples are null, which std::string cannot be built from.
  // As empty texts they also clear z limits left from an earlier surface.
  auto text = [](const char* t) { return std::string(t ? t : ""); };
  if (tab == kCalcGraph2D) {
    graph.xlow = text(sample.ranges[0]);
    graph.xhigh = text(sample.ranges[1]);
    graph.points = std::to_string(sample.points);
  } else if (tab == kCalcGraph3D) {
    for (int i = 0; i < kCalcRangeCount; ++i) surface.ranges[i] = text(sample.ranges[i]);
    surface.points = std::to_string(sample.points);
  } else if (tab == kCalcDifferentiate) {
    diff.variable = text(sample.variable);
  }
  // Clears the flags on the four pages, so an older result elsewhere does not look current;
  // Calculate then sets the flag of the page it fills.
  ClearShownFlags();
  return Calculate();
}

int CalculatorLogic::LoadRecent(int index) {
  // An index outside the list does nothing and returns 0, as a success would.
  if (index < 0 || index >= CalcRecentList().count) return 0;
  const CalcRecentEntry e = CalcRecentList().entries[index];
  expression = e.expression;
  // Covers an entry whose kind was never set, which is -1, or a kind read from a file that matches
  // no page.
  tab = (e.kind >= 0 && e.kind <= 3) ? e.kind : kCalcValue;
  if (tab == kCalcGraph2D) {
    graph.xlow = e.ranges[0];
    graph.xhigh = e.ranges[1];
    graph.points = std::to_string(e.points);
  } else if (tab == kCalcGraph3D) {
    for (int i = 0; i < kCalcRangeCount; ++i) surface.ranges[i] = e.ranges[i];
    surface.points = std::to_string(e.points);
  } else if (tab == kCalcDifferentiate) {
    diff.variable = e.derivative;
  }
  ClearShownFlags();
  return Calculate();
}

// Empty slots are left out, so a position here equals the index LoadRecent expects only while no
// empty slot comes before it.
std::vector<std::string> CalculatorLogic::RecentExpressions() const {
  std::vector<std::string> out;
  const CCalcRecentList& list = CalcRecentList();
  for (int i = 0; i < list.count; ++i)
    if (!list.entries[i].expression.empty()) out.push_back(list.entries[i].expression);
  return out;
}

// Scales the curve to the rectangle, x from its first to its last value and y from its smallest to
// its largest finite value. Fewer than two points give an empty line.
std::vector<GraphPoint> GraphPolyline(const CalcGraphPage& page, int left, int top, int right, int bottom) {
  std::vector<GraphPoint> out;
  const int n = std::min<int>(page.n, static_cast<int>(std::min(page.x.size(), page.y.size())));
  if (n < 2) return out;
  double ymin = 0, ymax = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const double y = page.y[static_cast<size_t>(i)];
    // Infinity or NaN would ruin the scale for the other points, so such values do not take part
    // in it.
    if (!std::isfinite(y)) continue;
    if (!any) ymin = ymax = y, any = true;
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  // A flat curve would divide by zero below. At 5 the range becomes 5 to 5.5; at 0 the product
  // changes nothing, so it becomes -1 to 1; at -2 it gives -2.2 as the upper end, which the swap
  // below puts right.
  if (ymax == ymin) {
    ymax = 1.1 * ymin;
    if (ymax == ymin) {
      ymax += 1;
      ymin -= 1;
    }
  }
  if (ymax < ymin) std::swap(ymax, ymin);
  const double x0 = page.x.front(), x1 = page.x[static_cast<size_t>(n - 1)];
  // Pixels stay in a range any drawing context takes, whatever the values.
  auto pixel = [](double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6, 1e6)) : 0; };
  for (int i = 0; i < n; ++i) {
    const double y = page.y[static_cast<size_t>(i)];
    // Measured from the first x, so a descending range also starts at the left edge.
    const double fx = x1 != x0 ? (page.x[static_cast<size_t>(i)] - x0) / (x1 - x0) : 0;
    // A value that is not finite is drawn at the bottom edge, so the line keeps one point per
    // sample.
    const double fy = std::isfinite(y) ? (y - ymin) / (ymax - ymin) : 0;
    // Pixel rows count downwards, so y is subtracted from bottom: the largest value lands on top.
    out.push_back(
        {pixel(std::round(left + fx * (right - left))), pixel(std::round(bottom - fy * (bottom - top)))});
  }
  return out;
}

}  // namespace orvx
