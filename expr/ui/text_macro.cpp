/*
 * Turns a text with formulas into its result text: plain expressions, string expressions built
 * from literals, if() and str(), and free text with formulas between delimiters. TextMacroEvaluate
 * starts a MacroEvaluation, whose Evaluate picks one of these forms. Nested parts and delimited
 * formulas each run in a fresh MacroEvaluation one level deeper, while numeric work ends in Plain,
 * which compiles into a CRPNHeader and runs it. Failures travel as a result code, usually with the
 * message in the result text. Definitions, dollar macros and contexts come from the registered
 * host, shared by the whole process.
 */
#include "expr/ui/text_macro.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <new>

#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/digital_expressions.h"

namespace orvx {
namespace {

ITextMacroHost g_defaultHost;
// Null means g_defaultHost. The host is not owned, so it must outlive its registration.
std::atomic<ITextMacroHost*> g_host{nullptr};

constexpr uint64_t kFeatureCursorUse = 0x1000000000000ULL;
constexpr uint64_t kFeatureDigital = 0x400000ULL;

// A fixed set instead of isspace, which depends on the locale and is undefined for negative char
// values.
bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

// Tests a prefix in any case, not a whole word: "iffy" matches "if", so callers check for the "("
// themselves. i must not exceed s.size(), or the unsigned subtraction wraps.
bool StartsWithWord(std::string_view s, size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  return strncasecmp(s.data() + i, word.data(), word.size()) == 0;
}

std::string Trimmed(std::string s) {
  const auto notBlank = [](char c) { return !IsBlank(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notBlank));
  // base() of the reverse iterator is the position just past the last non-blank. An all-blank
  // string is already empty here, and nothing more is erased.
  s.erase(std::find_if(s.rbegin(), s.rend(), notBlank).base(), s.end());
  return s;
}

std::string FormatPart(double value, const FormatSpec& format) {
  return Trimmed(FormatNumber(value, format.digits, format.letter, 2));
}

// The position of the first "," at bracket depth 0 from i, or npos.
size_t CommaAtDepthZero(std::string_view s, size_t i) {
  // In "max(a,b),1" from 0 the comma at 5 is at depth 1 and passed over, and 8 is returned. Depth
  // goes negative past an unmatched ")", so a later "(" can bring it back to 0.
  int depth = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '(')
      ++depth;
    else if (s[i] == ')')
      --depth;
    else if (s[i] == ',' && depth == 0)
      return i;
  }
  return std::string_view::npos;
}

// The ")" that closes a bracket already open at i (depth 1), or npos.
size_t ClosingBracket(std::string_view s, size_t i) {
  // The caller starts just behind the "(". In "f(x))+1" from 0 the ")" at 3 brings depth from 2 to
  // 1, and the one at 4 is returned.
  int depth = 1;
  for (; i < s.size(); ++i) {
    if (s[i] == '(')
      ++depth;
    else if (s[i] == ')' && --depth == 0)
      return i;
  }
  return std::string_view::npos;
}

// One evaluation at one nesting level. It works on its own copy of the arguments, so an inner
// evaluation can switch settings off without changing the outer one, but pointers such as
// resultValue still lead to the caller's variables.
class MacroEvaluation {
 public:
  // resultSize is one more than the longest result: 550 allows 549 characters. Zero or a negative
  // size gives a limit of 0.
  explicit MacroEvaluation(const TextMacroArgs& args) : a_(args), limit_(std::max(args.resultSize - 1, 0)) {}

  int Evaluate(std::string_view text, bool delimited, std::string* result, int depth) {
    result->clear();
    // Each if part, str argument and delimited formula adds one level, which bounds the recursion
    // when substituted text keeps producing more nested parts.
    if (depth > kTextMacroMaxDepth) {
      *result = Cut("Nesting too deep");
      return kErrAlreadyReported;
    }
    if (delimited) return Delimited(text, result, depth);
    // A quote anywhere makes the text a string expression. Without one only a leading str( does,
    // so if(x,1,2) goes to the expression compiler as a whole.
    bool isString = text.find('"') != std::string_view::npos;
    size_t p = SkipBlanks(text, 0);
    if (!isString && StartsWithWord(text, p, "str")) {
      size_t q = SkipBlanks(text, p + 3);
      if (q < text.size() && text[q] == '(') isString = true;
    }
    const std::string_view rest = text.substr(p);
    const std::string expanded =
        TextMacroHost().ExpandDollarMacros(rest, TextMacroHost().FirstContext(a_.document));
    // A text changed by macro expansion is the final result and is not evaluated, so the hyphens
    // of an expanded date do not become subtractions. A change in letter case alone does not
    // count, and resultValue stays untouched.
    if (expanded.size() != rest.size() || strncasecmp(expanded.data(), rest.data(), rest.size()) != 0) {
      *result = Cut(expanded);
      return 0;
    }
    if (isString) return StringExpression(text, result, depth);
    return Plain(text, result, true);
  }

 private:
  std::string Cut(std::string_view s) const {
    return std::string(s.substr(0, std::min(s.size(), static_cast<size_t>(limit_))));
  }

  // Compiles and evaluates once; on failure the message becomes *result.
  int Plain(std::string_view text, std::string* result, bool storeValue) {
    result->clear();
    CRPNHeader header;
    header.caseIndex = a_.caseIndex;
    int rc = CompileMacroExpression(a_.document, &header, text, a_.window, a_.report, a_.exprMode,
                                    a_.errorWordMode, a_.names);
    // The flag is only raised here, never cleared, so it accumulates over several formulas and the
    // caller must zero it first.
    if (a_.cursorUse && rc == 0 && (header.featureFlags & kFeatureCursorUse)) *a_.cursorUse = 1;
    ComplexValue value;
    if (rc == 0) {
      header.caseIndex = a_.caseIndex;
      rc = header.gettotal(GetThreadRecord(), &value);
    }
    if (rc == 0) {
      // Kept even when storeValue is false, because the if handling reads the condition's value
      // from here.
      lastValue_ = value.re;
      if (storeValue && a_.resultValue) *a_.resultValue = value.re;
      if (header.featureFlags & kFeatureDigital) {
        *result = Cut(DigitalValueText(header.displayKind, value.re));
      } else {
        std::string s = FormatPart(value.re, a_.format);
        // A negative imaginary part brings its own sign, so only the others need a "+": 3 and 2
        // give "3+2*i", 3 and -2 give "3-2*i".
        if (value.im != 0) {
          if (value.im >= 0) s += '+';
          s += FormatPart(value.im, a_.format);
          s += "*i";
        }
        *result = Cut(s);
      }
    } else if (rc != kErrAlreadyReported) {
      // The compiler's own marked text is preferred over the general text for the code. With
      // kErrAlreadyReported this branch is skipped and the result stays empty.
      std::string message = header.errorText.empty() ? LoadStringAlloc(rc) : header.errorText;
      PrefixErrorWordStr(message, a_.errorWordMode != 0);
      *result = Cut(message);
    }
    header.Clear();
    return rc;
  }

  // The chosen part of an if, or the argument of a str: definitions
  // expanded, then evaluated on its own.
  int Nested(std::string_view part, std::string* out, int depth) {
    std::string substituted(part);
    // Any failure of the substitution falls back to the unexpanded part, so the evaluation itself
    // decides whether the text is usable.
    if (a_.document)
      if (TextMacroHost().Substitute(a_.document, a_.scope, a_.section, part, a_.report == 0, &substituted))
        substituted = std::string(part);
    MacroEvaluation inner(a_);
    inner.a_.delimiters = nullptr;
    inner.a_.pieces = nullptr;
    inner.a_.cursorUse = nullptr;
    inner.limit_ = limit_;
    return inner.Evaluate(substituted, false, out, depth + 1);
  }

  int Fail(std::string* result, std::string_view message) {
    *result = Cut(message);
    return kErrAlreadyReported;
  }

  int StringExpression(std::string_view s, std::string* result, int depth) {
    size_t i = 0;
    // Stops once the result is full. What follows is then neither evaluated nor checked for
    // errors.
    while (i < s.size() && result->size() < static_cast<size_t>(limit_)) {
      i = SkipBlanks(s, i);
      if (i >= s.size()) break;
      if (s[i] == '(' || s[i] == ')') {
        i = SkipBlanks(s, i + 1);
        if (i >= s.size()) break;
      }
      const char c = s[i];
      if (c == '"') {
        const size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos) return Fail(result, "Missing '\"'");
        const std::string_view literal = s.substr(i + 1, close - i - 1);
        // A literal that cannot fit before its closing quote is not closed.
        if (result->size() + literal.size() > static_cast<size_t>(limit_))
          return Fail(result, "Missing '\"'");
        result->append(literal);
        i = close + 1;
      } else if (c == '+') {
        // The plus is only stepped over: pieces are joined in reading order, and two literals side
        // by side join without it.
        ++i;
      } else if (StartsWithWord(s, i, "if")) {
        size_t p = SkipBlanks(s, i + 2);
        if (p >= s.size() || s[p] != '(') return Fail(result, "Missing '(' after if");
        const size_t condStart = p + 1;
        const size_t comma = CommaAtDepthZero(s, condStart);
        if (comma == std::string_view::npos) return Fail(result, "Missing ',' for if");
        std::string condition;
        // A separate evaluation keeps the condition's text out of *result, and storeValue false
        // keeps its value out of the caller's resultValue.
        MacroEvaluation probe(a_);
        probe.limit_ = limit_;
        int rc = probe.Plain(s.substr(condStart, comma - condStart), &condition, false);
        if (rc) {
          result->append(condition);
          *result = Cut(*result);
          // The message is already in *result, so the original code is replaced to stop callers
          // from adding another.
          return kErrAlreadyReported;
        }
        const size_t thenEnd = CommaAtDepthZero(s, comma + 1);
        const size_t close = ClosingBracket(s, comma + 1);
        // The second comma must lie inside this if. In if(1,2)+str(3,4) the scan leaves the if at
        // depth -1, returns to 0 at str( and finds the comma there, behind the closing bracket, so
        // the if is rejected.
        if (thenEnd == std::string_view::npos || close == std::string_view::npos || thenEnd > close)
          return Fail(result, "Missing ')' for if");
        // Any nonzero real part picks the first alternative: if(2,"a","b") gives a. The other one
        // is never evaluated, so an error in it goes unnoticed.
        const std::string_view chosen = probe.lastValue_ != 0 ? s.substr(comma + 1, thenEnd - comma - 1)
                                                              : s.substr(thenEnd + 1, close - thenEnd - 1);
        if (int code = AppendNested(chosen, result, depth)) return code;
        i = close + 1;
      } else if (StartsWithWord(s, i, "str")) {
        size_t p = SkipBlanks(s, i + 3);
        if (p >= s.size() || s[p] != '(') return Fail(result, "Missing '(' after str");
        const size_t close = ClosingBracket(s, p + 1);
        if (close == std::string_view::npos) return Fail(result, "Missing ')' for str");
        if (int code = AppendNested(s.substr(p + 1, close - p - 1), result, depth)) return code;
        i = close + 1;
      } else {
        char message[16];
        std::snprintf(message, sizeof message, "Unknown '%c'", c);
        return Fail(result, message);
      }
    }
    return 0;
  }

  int AppendNested(std::string_view part, std::string* result, int depth) {
    std::string piece;
    const int code = Nested(part, &piece, depth);
    // Appended on failure too, since the piece then holds the error message.
    result->append(piece);
    *result = Cut(*result);
    return code;
  }

  int Delimited(std::string_view s, std::string* result, int depth) {
    const char open = a_.delimiters[0];
    // A single delimiter character both opens and closes a formula; with two, the first opens and
    // the second closes.
    const char close = a_.delimiters[1] ? a_.delimiters[1] : open;
    size_t i = 0;
    while (i < s.size() && result->size() < static_cast<size_t>(limit_)) {
      const size_t start = s.find(open, i);
      if (start == std::string_view::npos) {
        result->append(s.substr(i));
        break;
      }
      result->append(s.substr(i, start - i));
      // The first closing character ends the formula, so delimiters do not nest. In "a{1+2}b"
      // start is 1 and end is 5, the formula is "1+2", and scanning resumes at 6 with "b".
      const size_t end = s.find(close, start + 1);
      if (end == std::string_view::npos) {
        char message[32];
        std::snprintf(message, sizeof message, "Missing ending '%c'.", close);
        return Fail(result, message);
      }
      const std::string_view formula = s.substr(start + 1, end - start - 1);
      std::string text(formula);
      if (a_.document) {
        int rc =
            TextMacroHost().Substitute(a_.document, a_.scope, a_.section, formula, a_.report == 0, &text);
        // An already reported failure falls back to the formula as written; any other code ends
        // the whole evaluation.
        if (rc == kErrAlreadyReported)
          text = std::string(formula);
        else if (rc)
          return rc;
      }
      MacroEvaluation inner(a_);
      inner.a_.delimiters = nullptr;
      inner.a_.pieces = nullptr;
      // The formula gets only the room that is left: a limit of 549 with 500 characters used
      // leaves 49. The inner min keeps the unsigned subtraction from wrapping when copied text has
      // already passed the limit.
      inner.limit_ = static_cast<int>(std::max<size_t>(limit_ - std::min(result->size(), size_t(limit_)), 0));
      inner.a_.resultSize = inner.limit_ + 1;
      std::string piece;
      const int code = inner.Evaluate(text, false, &piece, depth + 1);
      result->append(piece);
      // One entry per evaluated formula in text order, including a failing one, whose entry is its
      // message. Inner evaluations have pieces set to null, so nested parts add none.
      if (a_.pieces) a_.pieces->push_back(piece);
      if (code) {
        *result = Cut(*result);
        return code;
      }
      i = end + 1;
    }
    *result = Cut(*result);
    return 0;
  }

  TextMacroArgs a_;
  int limit_;
  double lastValue_ = 0;
};

}  // namespace

std::string ITextMacroHost::ExpandDollarMacros(std::string_view text, CThread*) {
  return ExpandDateTimeMacros(text);
}

ITextMacroHost& TextMacroHost() {
  ITextMacroHost* host = g_host.load(std::memory_order_acquire);
  return host ? *host : g_defaultHost;
}

// Null brings back the default host. The release store pairs with the acquire load in
// TextMacroHost, so a thread that sees the pointer also sees the host as it was set up before.
void SetTextMacroHost(ITextMacroHost* host) { g_host.store(host, std::memory_order_release); }

std::string ExpandDateTimeMacros(std::string_view text) {
  std::string out;
  // The clock is read once, so a date and a time in the same text belong to the same moment.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '$' && StartsWithWord(text, i + 1, "date")) {
      char buffer[16];
      std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
      out += buffer;
      // Skips the "$" and four letters. Whatever follows is copied, so "$dates" becomes the date
      // and an "s".
      i += 5;
    } else if (text[i] == '$' && StartsWithWord(text, i + 1, "time")) {
      char buffer[16];
      std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
      out += buffer;
      i += 5;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string DigitalValueText(int displayKind, double value) {
  // If several display bits are set, the first in this order wins: binary, octal, decimal,
  // hexadecimal.
  const int radix = (displayKind & kDisplayBin)   ? 2
                    : (displayKind & kDisplayOct) ? 8
                    : (displayKind & kDisplayDec) ? 10
                    : (displayKind & kDisplayHex) ? 16
                                                  : 0;
  if (!radix) {
    // Without a radix the value is a state index, truncated: 2.9 gives index 2. Values outside 0
    // to 6, and NaN, use index 6.
    const int state = (value >= 0 && value <= 6) ? static_cast<int>(value) : 6;
    return std::string(1, kDigitalStateLetters[state]);
  }
  // Converting a double outside the range of long long is undefined, so such values stop here. NaN
  // fails both comparisons and also gives "?".
  if (!(value > -9.2e18 && value < 9.2e18)) return "?";
  long long n = static_cast<long long>(value);
  const bool negative = n < 0;
  unsigned long long u =
      negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string digits;
  // Remainders come lowest digit first and are therefore put in front: 10 in binary yields 0, 1,
  // 0, 1 and reads "1010". The loop runs at least once, so 0 gives "0"; -10 in hexadecimal gives
  // "-A".
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[u % radix]);
    u /= radix;
  } while (u);
  return negative ? "-" + digits : digits;
}

MacroCompileMasks MacroCompileMasksFor(bool hasSolution, bool hasNodeStates, int analysisType) {
  MacroCompileMasks m;
  m.modeFlags = hasSolution ? (AnalysisBit(analysisType) | 0x40) : 0x100;
  // The mask with node states contains the 0x800 of the other one, so having them only adds bits.
  m.contextMask = hasNodeStates ? 0x3c840 : 0x800;
  return m;
}

int CompileMacroExpression(CDoc* document, CRPNHeader* target, std::string_view text, CWnd* window,
                           int report, int exprMode, int /*errorWordMode*/, ExprNameTable* names) {
  // The error word is put in front of the message by the caller
  // (PrefixErrorWord); the compile itself keeps its marked text.
  target->mode = exprMode;
  ITextMacroHost& host = TextMacroHost();
  CThread* context = host.FirstContext(document);
  const int analysis = CurrentAnalysisType();
  // A null context counts as having neither a solution nor node states, and the host is not asked
  // about it.
  const bool hasSolution = context && CircuitOfContext(context).HasSolution();
  const MacroCompileMasks masks =
      MacroCompileMasksFor(hasSolution, context && host.HasNodeStates(context), analysis);
  int rc = 0;
  try {
    CExpr e(context);
    e.Init(0, document, text, target, masks.modeFlags, masks.contextMask);
    e.ownerWnd = window;
    if (void* plot = host.ViewPlotDocument(window)) {
      e.plotDoc = plot;
      // The header needs the plot document as well, because it is evaluated after e is gone.
      target->callerRef = plot;
    }
    e.quiet = report == 0;
    e.energyFlags = 2;
    e.acType = analysis == 1 || analysis == 5;
    e.SetNameTable(names);
    rc = e.setuprpn();
    e.Reset();
  } catch (const std::bad_alloc&) {
    rc = kErrOutOfMemory;
  }
  return rc;
}

int TextMacroEvaluate(const TextMacroArgs& args, std::string* result) {
  result->clear();
  // A null text fails with an empty result, so the caller has no message to show.
  if (!args.text) return kErrAlreadyReported;
  try {
    MacroEvaluation evaluation(args);
    const bool delimited = args.delimiters && args.delimiters[0];
    return evaluation.Evaluate(args.text, delimited, result, 0);
  } catch (const std::bad_alloc&) {
    // Partial text is dropped, so an out-of-memory failure caught here leaves an empty result
    // beside its code.
    result->clear();
    return kErrOutOfMemory;
  }
}

}  // namespace orvx
