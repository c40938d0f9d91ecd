/*
 * Support routines for a run: reporting its errors, formatting digital values, and splitting and
 * evaluating comma-separated text. Error reports funnel into ShowRunError, which builds a string
 * of code letters and a matching argument list and hands both to a replaceable sink. The list
 * routines share one scanner that ignores commas inside parentheses, so a call such as max(1,2)
 * stays one item. The sink and the optimizer hook are atomics shared by all threads, while the
 * marks for a first error and for short memory live in the plot document.
 */
#include "engine/run/run_utilities.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/text/char_class.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/point_store.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

int DefaultRunErrorSink(CThread* context, const char* codes, std::span<const ReportArg> args) {
  return ReportMessageArgs(context, 0, codes, args);
}
std::atomic<RunErrorSink> g_runErrorSink{nullptr};
std::atomic<void (*)()> g_restoreOptimizerLimits{nullptr};

// The sink is loaded once, so a change by another thread cannot come between the test and the
// call. A null sink means the default report.
int DeliverRunError(CThread* context, const char* codes, std::span<const ReportArg> args) {
  RunErrorSink sink = g_runErrorSink.load(std::memory_order_acquire);
  return (sink ? sink : DefaultRunErrorSink)(context, codes, args);
}

bool HasText(const char* text) { return text && *text; }

// The item ends at the first comma at parenthesis depth 0.
const char* ItemEnd(const char* p) {
  int depth = 0;
  for (; *p; ++p) {
    if (*p == '(')
      ++depth;
    else if (*p == ')' && depth > 0)
      --depth;
    else if (*p == ',' && depth == 0)
      break;
  }
  return p;
}

// There is always at least one item: "" gives one empty item, and "1,(2,3)," gives "1", "(2,3)"
// and "". Callers rely on this when they read the first item unasked.
std::vector<std::string> SplitTopLevel(const char* text) {
  std::vector<std::string> items;
  const char* p = text;
  for (;;) {
    const char* end = ItemEnd(p);
    items.emplace_back(p, end);
    if (!*end) break;
    p = end + 1;
  }
  return items;
}

bool IsBlankItem(const std::string& item) {
  for (char c : item)
    if (c != ' ' && c != '\t') return false;
  return true;
}

std::string MessageText(int code) {
  std::string text;
  ErrorCodeText(text, code, "", false);
  return text;
}

// Cuts the text to fit and always ends it with a zero: "12345" in a field of size 4 becomes "123".
// A null field or a size of 0 or less is skipped.
void CopyField(char* out, int size, const std::string& text) {
  if (!out || size <= 0) return;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// The letters follow the order in which ShowRunError adds its arguments: P the window, W the
// place, t the text, M a pair of strings, and last E a code with its context words or F a format
// with its text. In the limits view, a label and text without preformatted text give index 4 + 2 =
// 6, "PWtME".
const char* RunErrorCodeLetters(bool limitsView, bool label, bool text, bool formatted) {
  if (!limitsView) {
    static const char* const kPlain[4] = {"PE", "PF", "PtE", "PtF"};
    return kPlain[(text ? 2 : 0) + (formatted ? 1 : 0)];
  }
  static const char* const kLimits[8] = {"PWE", "PWF", "PWtE", "PWtF", "PWME", "PWMF", "PWtME", "PWtMF"};
  return kLimits[(label ? 4 : 0) + (text ? 2 : 0) + (formatted ? 1 : 0)];
}

// Translates a general field type into the number used in the AC alternative mode; variant 3 has
// its own set. Field type 2 becomes 6 for variant 3 and 9 for the others. Types not listed pass
// through.
int MapAcFieldType(int fieldType, int variant) {
  const bool first = variant == 3;
  switch (fieldType) {
    case 0:
      return first ? 5 : 8;
    case 2:
      return first ? 6 : 9;
    case 4:
      return first ? 1 : 3;
    case 5:
      return first ? 4 : 7;
    default:
      return fieldType;
  }
}

// Passing null brings back the default sink.
void SetRunErrorSink(RunErrorSink sink) { g_runErrorSink.store(sink, std::memory_order_release); }

void ShowRunError(CThread* context, int placeKind, int fieldType, int row, const char* text,
                  const char* formattedText, int code, const char* context1, const char* context2,
                  const char* context3, const char* context4) {
  IRunHost& host = GetRunHost();
  CG2DDoc* plot = context ? context->runPlotDocument : GetRunDocument();
  // Marked before any of the early returns below, so the shortage is recorded even when no message
  // is shown.
  if (code == kErrOutOfMemory && plot) plot->shortOfMemory = 1;

  const bool hasText = HasText(text);
  const bool formatted = formattedText != nullptr;
  // When this is true the plot is known to be non-null, which the limits branch relies on.
  const bool limitsView = !host.DynamicAnalysisActive() && plot && plot->HasLimitsView();
  std::vector<ReportArg> args;
  // A limit that a deck's statement gave names the statement's file and line.
  const bool statementPlace = placeKind == 1 && plot && !plot->statementFile.empty();
  // Declared outside the lambda so that its characters stay alive until the report has been
  // delivered.
  const std::string lineText = statementPlace ? std::to_string(plot->statementLine) : std::string();
  // The message itself closes the arguments: the preformatted text, or the
  // code and its context words.
  auto deliver = [&](const char* letters) {
    std::string codes = letters;
    if (statementPlace) {
      // The two pairs go in front of the final letter because the message arguments are added
      // last: "PtE" becomes "PtMME".
      codes.insert(codes.size() - 1, "MM");
      for (const char* value : {"File:", plot->statementFile.c_str(), "Line:", lineText.c_str()})
        args.emplace_back(value);
    }
    if (formatted) {
      args.emplace_back("%s");
      args.emplace_back(formattedText);
    } else {
      args.emplace_back(code);
      for (const char* c : {context1, context2, context3, context4})
        if (c) args.emplace_back(c);
    }
    DeliverRunError(context, codes.c_str(), args);
  };

  if (!limitsView) {
    args.emplace_back(Services::ReportHost().MainWindow());
    if (hasText) args.emplace_back(text);
  } else {
    const bool batch = host.BatchRun();
    // This return and the next come before the first-error mark is set, so an error that is not
    // shown does not use up the run's one report.
    if (context && context->documentKind == 10) return;
    if (!(plot->probeMode < 2 || batch)) return;
    // The exchange sets the mark and reads its old value in one step, so of several threads
    // failing together just one goes on.
    if (plot->firstErrorShown.exchange(1) != 0) return;  // only the first error of a run
    host.StopOptimization();
    if (void (*restore)() = g_restoreOptimizerLimits.load()) restore();
    if (!plot->OpenLimit() && !IsMainThread()) {
      // Off the main thread the dialog opens asynchronously: give it a moment.
      for (int i = 0; i < 10 && !plot->LimitsWindow(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Must come before the label, the place and the selection, which all use the translated field
    // type.
    if (plot->analysisKind == kAnalysisAC && plot->acAlternativeMode)
      fieldType = MapAcFieldType(fieldType, plot->acAlternativeVariant);
    // Only limit fields, place kind 1, have a label. An empty one leaves out both the M letter and
    // its pair of arguments, which keeps the two in step.
    std::string label = placeKind == 1 ? plot->LimitFieldLabel(fieldType, row) : std::string();
    // A curve row is named by its row with the field type as its column, a
    // limit field by its field type. The reserved word keeps the run's case.
    const bool curveRow = placeKind == kLimitsAreaCurveRow;
    SourcePos place =
        SourcePos::ForLimits(placeKind, curveRow ? row : fieldType, curveRow ? fieldType : -1, -1);
    place.column = context ? context->caseNumber : -1;
    CWnd* owner = plot->LimitsWindow() ? plot->LimitsWindow() : Services::ReportHost().MainWindow();
    args.emplace_back(owner);
    args.emplace_back(static_cast<const SourcePos*>(&place));
    if (hasText) args.emplace_back(text);
    if (!label.empty()) {
      args.emplace_back(label.c_str());
      args.emplace_back("");
    }
    deliver(RunErrorCodeLetters(true, !label.empty(), hasText, formatted));
    // Selecting the field follows the report, with row and field type exchanged for a curve row
    // just as in the place above.
    plot->SelectLimitField(placeKind, curveRow ? row : fieldType, curveRow ? fieldType : row);
    return;
  }
  deliver(RunErrorCodeLetters(false, false, hasText, formatted));
}

void SetOptimizerLimitsRestorer(void (*restore)()) { g_restoreOptimizerLimits.store(restore); }

// Takes the row before the field type, the reverse of ShowRunError and the other wrappers.
void ShowRunErrorCode(CThread* context, int placeKind, int row, int fieldType, const char* text, int code) {
  ShowRunError(context, placeKind, fieldType, row, text, nullptr, code);
}

void ShowRunErrorText(CThread* context, int placeKind, int fieldType, int row, const char* text,
                      const char* formattedText) {
  // A null text becomes "", because ShowRunError takes a null there to mean that the code should
  // be reported.
  ShowRunError(context, placeKind, fieldType, row, text, formattedText ? formattedText : "", 0);
}

void ShowRunErrorPlace(CThread* context, int placeKind, int fieldType, int row, const char* text, int code,
                       const char* context1, const char* context2) {
  ShowRunError(context, placeKind, fieldType, row, text, nullptr, code, context1, context2);
}

// Returns 0 when the count is within the limit, the limit itself included. Otherwise the message
// has already been shown, and the result tells the caller not to report again. A count that is not
// a number fails the comparison and is reported too.
int CheckSweepPointCount(CThread* context, int fieldType, const char* fieldText, double points) {
  if (points <= kMaxSweepPoints) return 0;
  char count[32], limit[32];
  // Three significant digits keep huge counts short: 12345678 is shown as 1.23e+07.
  std::snprintf(count, sizeof count, "%.3g", points);
  std::snprintf(limit, sizeof limit, "%.0f", kMaxSweepPoints);
  ShowRunErrorPlace(context, 1, fieldType, -1, fieldText, kMsgTooManySweepPoints, count, limit);
  return kErrAlreadyReported;
}

void ReportRunOutOfMemory() {
  CThread* context = GetCurrentThreadContext();
  CG2DDoc* plot = context ? context->runPlotDocument : GetRunDocument();
  // Once per run: the first report marks the run, later ones add nothing.
  if (plot && plot->shortOfMemory) return;
  // ShowRunError sets the mark tested above, which is what silences later calls. Without a plot
  // document there is no mark, and each call reports.
  ShowRunError(context, 0, 0, 0, nullptr, nullptr, kErrOutOfMemory);
}

void InstallRunMemoryReport() { SetShortOfMemoryReport(ReportRunOutOfMemory); }

void ShowAnalysisPrompt() {
  IRunHost& host = GetRunHost();
  if (!host.StatusDisplayOn()) return;
  host.UpdateModePane();
  CG2DDoc* plot = GetRunDocument();
  const int kind = plot ? plot->analysisKind : 0;
  // The analysis kind is an offset into a block of consecutive strings; without a run document the
  // first one is used.
  Services::Status().SetPrompt(Services::Strings().GetString(13991 + kind));
}

// Writes the value's integer part in the chosen radix and returns the stored length, which is
// shorter than the full text if the buffer is small. Values that are not finite are written as 0.
// With no radix flag set the text is empty.
int FormatBusValue(std::uint32_t displayFlags, char* buffer, int size, double value, int bitCount) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  const std::uint64_t v =
      std::isfinite(value) ? static_cast<std::uint64_t>(static_cast<std::int64_t>(value)) : 0;
  std::string text;
  auto inRadix = [&](unsigned radix, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string t;
    std::uint64_t x = v;
    // The loop body runs at least once, so 0 yields one digit before any padding.
    do {
      t.insert(t.begin(), kDigits[x % radix]);
      x /= radix;
    } while (x);
    if (static_cast<int>(t.size()) < digits)
      t.insert(t.begin(), static_cast<std::size_t>(digits) - t.size(), '0');
    text = t;
  };
  // Each set radix writes in turn, so the last one set wins.
  if (displayFlags & kRadixBinary) inRadix(2, bitCount);
  if (displayFlags & kRadixOctal) inRadix(8, (bitCount + 2) / 3);
  if (displayFlags & kRadixDecimal) inRadix(10, 0);
  if (displayFlags & kRadixHex) inRadix(16, (bitCount + 3) / 4);
  CopyField(buffer, size, text);
  return static_cast<int>(std::strlen(buffer));
}

// Any radix flag sends the value to FormatBusValue; otherwise it is one state letter.
int FormatDigitalValue(std::uint32_t displayFlags, char* buffer, int size, double value, int bitCount) {
  if (displayFlags & kRadixMask) return FormatBusValue(displayFlags, buffer, size, value, bitCount);
  if (!buffer || size <= 0) return 0;
  // Values outside 0 to 6 and values that are not finite take state 6; fractions are cut off, so
  // 2.7 is state 2.
  int state = (std::isfinite(value) && value >= 0 && value <= 6) ? static_cast<int>(value) : 6;
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  buffer[0] = kDigitalStateLetters[state];
  buffer[1] = '\0';
  return 1;
}

// Finds the largest constant that stands directly before a bus-index token; 0 means there is none.
// The scan starts at 1 because each index token looks back at its predecessor.
int DigitalBusWidth(std::span<const BusWidthToken> tokens) {
  int width = 0;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].code != kTokenBusIndex || !tokens[i - 1].integerConstant) continue;
    const double v = tokens[i - 1].value;
    // The upper bound keeps the conversion to int defined, and a value that is not a number fails
    // the first comparison.
    if (v > width && v <= 2147483647.0) width = static_cast<int>(v);
  }
  return width;
}

// A blank item counts as 0, so "5,,7" gives 5, 0, 7, and empty text gives a single 0. The first
// item that fails empties the result and leaves the count at 0; success leaves the error text
// empty.
std::vector<double> SplitCommaList(CThread* context, const char* text, int* count, std::string* error) {
  if (count) *count = 0;
  if (error) error->clear();
  std::vector<double> values;
  try {
    const std::vector<std::string> items = SplitTopLevel(text ? text : "");
    values.assign(items.size(), 0.0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (IsBlankItem(items[i])) continue;
      std::string itemError;
      values[i] = EvaluateTextWithResult(items[i].c_str(), &itemError, context, 0);
      if (!itemError.empty()) {
        if (error) *error = itemError;
        return {};
      }
    }
  } catch (const std::bad_alloc&) {
    if (error) *error = MessageText(kErrOutOfMemory);
    return {};
  }
  if (count) *count = static_cast<int>(values.size());
  return values;
}

// Fills exactly count values: items beyond that are ignored, and missing or blank ones are 0, or
// an error when strict. No text returned means success. After an error the earlier values remain,
// so callers must check the result before using them.
std::optional<std::string> EvaluateValueList(CThread* context, const char* text, double* values, int count,
                                             bool strict) {
  for (int i = 0; i < count; ++i) values[i] = 0;
  try {
    const std::vector<std::string> items = SplitTopLevel(text ? text : "");
    const int n = std::min(count, static_cast<int>(items.size()));
    for (int i = 0; i < n; ++i) {
      if (IsBlankItem(items[static_cast<std::size_t>(i)])) {
        if (strict) return MessageText(15040);
        continue;
      }
      std::string itemError;
      values[i] = EvaluateTextWithResult(items[static_cast<std::size_t>(i)].c_str(), &itemError, context, 0);
      if (!itemError.empty()) return itemError;
    }
    if (strict && static_cast<int>(items.size()) < count) return MessageText(15040);
  } catch (const std::bad_alloc&) {
    return MessageText(kErrOutOfMemory);
  }
  return std::nullopt;
}

std::optional<std::string> EvaluateValueListLoose(CThread* context, const char* text, double* values,
                                                  int count) {
  return EvaluateValueList(context, text, values, count, false);
}

// Evaluates the first item even when it is blank, but the second only when it has text; further
// items are ignored.
std::optional<std::string> EvaluateValuePair(CThread* context, const char* text, double* first,
                                             double* second, int* firstMark, int* secondMark) {
  *first = 0;
  *second = 0;
  if (firstMark) *firstMark = 0;
  if (secondMark) *secondMark = 0;
  try {
    const std::vector<std::string> items = SplitTopLevel(text ? text : "");
    auto evaluate = [&](const std::string& item, double* value, int* mark) -> std::optional<std::string> {
      std::string itemError;
      *value = EvaluateTextWithResult(item.c_str(), &itemError, context, 0);
      if (context) {
        if (mark) *mark = context->evaluationMark;
        // Cleared after each item, before the error is looked at, so the second item does not
        // inherit the first one's mark and a failure leaves none behind.
        context->evaluationMark = 0;
      }
      if (!itemError.empty()) return itemError;
      return std::nullopt;
    };
    if (auto e = evaluate(items[0], first, firstMark)) return e;
    if (items.size() > 1 && !IsBlankItem(items[1]))
      if (auto e = evaluate(items[1], second, secondMark)) return e;
  } catch (const std::bad_alloc&) {
    return MessageText(kErrOutOfMemory);
  }
  return std::nullopt;
}

// Cuts the text in place and returns the rest. Null means there was no comma, while "a," returns
// an empty string, so the two cases can be told apart.
char* SplitAtTopComma(char* text) {
  if (!text) return nullptr;
  char* end = const_cast<char*>(ItemEnd(text));
  if (!*end) return nullptr;
  *end = '\0';
  return end + 1;
}

void SplitTextTriple(const char* text, char* first, int firstSize, char* second, int secondSize, char* third,
                     int thirdSize) {
  // Null text empties the fields, whereas present text fills missing or empty ones with "0".
  if (!text) {
    CopyField(first, firstSize, "");
    CopyField(second, secondSize, "");
    CopyField(third, thirdSize, "");
    return;
  }
  // Splitting writes zeros into the text, so it works on a copy. "5,,7,9" gives "5", "0" and "7",
  // and "5" gives "5", "0" and "0".
  std::string copy(text);
  char* a = copy.data();
  char* b = SplitAtTopComma(a);
  char* c = b ? SplitAtTopComma(b) : nullptr;
  if (c) SplitAtTopComma(c);  // the third field ends at its own comma
  auto orZero = [](const char* field) { return std::string(field && *field ? field : "0"); };
  CopyField(first, firstSize, orZero(a));
  CopyField(second, secondSize, orZero(b));
  if (third) CopyField(third, thirdSize, orZero(c));
}

// Commas, blanks and tabs all separate, and a run of them counts as one, so "a, b" gives two words
// and no empty one. Parentheses have no meaning here, unlike in the list routines above.
int SplitWordList(const char* text, int* count, std::vector<std::string>* words) {
  if (count) *count = 0;
  try {
    words->clear();
    std::string word;
    for (const char* p = text ? text : "";; ++p) {
      // The terminating zero is handled as a separator so that the last word is stored before the
      // loop ends.
      if (*p == ',' || *p == ' ' || *p == '\t' || *p == '\0') {
        if (!word.empty()) words->push_back(word);
        word.clear();
        if (!*p) break;
      } else {
        word.push_back(*p);
      }
    }
  } catch (const std::bad_alloc&) {
    words->clear();
    return kErrOutOfMemory;
  }
  if (count) *count = static_cast<int>(words->size());
  return kOk;
}

// Equal means the same ranges in the same order, with the values compared exactly. Both lists must
// hold RangeNode elements, as the casts are unchecked.
int SameRangeList(const CNodeList& a, const CNodeList& b) {
  if (a.count != b.count) return 0;
  const CNode* x = a.head;
  const CNode* y = b.head;
  for (; x && y; x = x->next, y = y->next) {
    const auto* rx = static_cast<const RangeNode*>(x);
    const auto* ry = static_cast<const RangeNode*>(y);
    if (rx->kind != ry->kind || rx->values[0] != ry->values[0] || rx->values[1] != ry->values[1]) return 0;
  }
  // Both chains must end together, which also catches a count that does not match its chain.
  return x == nullptr && y == nullptr;
}

}  // namespace orvx
