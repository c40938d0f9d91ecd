/*
 * Reads curve samples out of other files, either simulator text output or waveform and WAV files,
 * and gives them back as point tables that an expression can sample at a chosen X.
 * ScanWaveformReferences turns references in an expression into indexed ones and records the file
 * and curve each names. ReadImportText and ReadImportTargets then walk output text line by line as
 * a small state machine, from title to column header to data rows, while LoadReferenceFile fills
 * the same WaveformSource record from waveform files. ImportValueAt interpolates in that record
 * and keeps its search position there between calls, so a record has to be filled before it is
 * sampled and each lookup changes it.
 */
#include "plots/waveforms/waveform_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "engine/waveform_files/wav_file.h"
#include "expr/eval/digital_expressions.h"
#include "expr/compiler/expr_opcodes.h"

namespace orvx {
namespace {

struct ReferenceName {
  const char* name;
  int kind;
};
// Two spellings share one code for each curve axis. No name is the start of another, so the order
// of the entries does not affect which one FindImportReference reports.
constexpr ReferenceName kReferenceNames[] = {
    {"IMPORT", kOpImport}, {"WAVEFORMY", kOpCurveY}, {"WAVEFORMX", kOpCurveX},
    {"CURVEX", kOpCurveX}, {"CURVEY", kOpCurveY},    {"BUFFER", kOpBuffer},
};

// The cast matters: passing a negative char to the ctype functions is undefined behaviour, and
// characters above 127 can be negative where char is signed.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Splits at spaces and tabs only. Header, units and data lines are all cut this way, so a column
// is identified by its word index, not by its character position.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && IsBlank(line[p])) ++p;
    const std::size_t start = p;
    while (p < line.size() && !IsBlank(line[p])) ++p;
    // Trailing blanks leave p equal to start at the end of the line; without this test they would
    // add an empty word.
    if (p > start) words.emplace_back(line.substr(start, p - start));
  }
  return words;
}

// Returns s.size() when nothing but blanks follow, so callers compare the result with the size
// before they index.
std::size_t SkipBlanks(std::string_view s, std::size_t p) {
  while (p < s.size() && IsBlank(s[p])) ++p;
  return p;
}

// A double-quoted text at p (after blanks): its contents, p past it.
bool QuotedText(std::string_view s, std::size_t* p, std::string* out) {
  // Works on a copy of the position: on failure neither *p nor *out has been changed. There is no
  // escape for a quote inside the text; the next quote ends it.
  std::size_t q = SkipBlanks(s, *p);
  if (q >= s.size() || s[q] != '"') return false;
  const std::size_t end = s.find('"', q + 1);
  if (end == std::string_view::npos) return false;
  *out = std::string(s.substr(q + 1, end - q - 1));
  *p = end + 1;
  return true;
}

// Decibels and phase (degrees) of a value, and back.
void ToDbPhase(const ComplexValue& v, double* db, double* phase) {
  // The floor of 1e-300 keeps the logarithm finite, so a magnitude of 0 becomes -6000 dB instead
  // of minus infinity.
  const double m = std::hypot(v.re, v.im);
  *db = 20.0 * std::log10(std::max(m, 1e-300));
  *phase = std::atan2(v.im, v.re) * 180.0 / M_PI;
}
// Inverse of ToDbPhase: 20 dB at 90 degrees gives a magnitude of 10 and so roughly {0, 10}.
ComplexValue FromDbPhase(double db, double phase) {
  const double m = std::pow(10.0, db / 20.0);
  const double a = phase * M_PI / 180.0;
  return {m * std::cos(a), m * std::sin(a)};
}

// The tolerance is relative, so 0 equals nothing but 0. The direct comparison also lets two equal
// infinities match, whose difference would be NaN.
bool SameValue(double a, double b) {
  return a == b || std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

// The value of a word with its suffix, 0 for none.
double WordValue(const std::string& word, bool* ok) {
  // Callers have to test ok, since a returned 0 may also be a word that really reads 0.
  int error = 0;
  const double v = ParseNumber(word.c_str(), &error);
  *ok = error == 0;
  return v;
}

// A units text "(uS)": "(" read as 1 with its suffix; an upper-case M is
// mega.
double UnitFactor(const std::string& word) {
  // Needs the word in its original case, because upper-casing would turn milli into mega. "(uS)"
  // is cut to "(uS" and parsed as "1uS"; without a closing parenthesis the rest of the word is
  // used. A missing "(", a parse error or a factor that is not positive gives 1, which leaves the
  // column unscaled.
  const std::size_t open = word.find('(');
  if (open == std::string::npos) return 1.0;
  std::string text = word.substr(open, word.find(')', open) - open);
  text[0] = '1';
  if (text.find('M') != std::string::npos && text.find("MEG") == std::string::npos) return 1e6;
  int error = 0;
  const double v = ParseNumber(text.c_str(), &error);
  return error || !(v > 0) ? 1.0 : v;
}

// The title's temperature qualifier: "TEMPERATURE" or "TEMP" as a word,
// "=" and a value: 2 with the line's rest when it equals the run's, 1 for
// another temperature's title, 0 for a line that is no title.
int TitleMatches(const std::string& upper, double temperature, std::string* rest) {
  // Both names are tested as whole words, so "TEMP" does not match inside "TEMPERATURE". The first
  // occurrence followed by "=" decides the result. For "TEMP=27 CASE=2" at 27 the rest is "
  // CASE=2", which goes on to MatchBranchQualifiers.
  for (const char* name : {"TEMPERATURE", "TEMP"}) {
    std::size_t at = 0;
    while ((at = upper.find(name, at)) != std::string::npos) {
      const std::size_t end = at + std::strlen(name);
      const bool word = (at == 0 || !IsNameChar(upper[at - 1])) && (end >= upper.size() || !IsNameChar(upper[end]));
      std::size_t p = SkipBlanks(upper, end);
      if (!word || p >= upper.size() || upper[p] != '=') {
        at = end;
        continue;
      }
      p = SkipBlanks(upper, p + 1);
      std::size_t q = p;
      while (q < upper.size() && !IsBlank(upper[q])) ++q;
      bool ok = false;
      const double v = WordValue(upper.substr(p, q - p), &ok);
      if (!ok || !SameValue(v, temperature)) return 1;
      *rest = upper.substr(0, at) + upper.substr(q);
      return 2;
    }
  }
  return 0;
}

// Qualifiers left in a title ("NAME=value" words) that no branch value
// matches here; a title that begins with "*" matches every branch.
std::string UnmatchedQualifiers(const std::string& rest) {
  // Takes what MatchBranchQualifiers left over. A word counts when "=" stands after its first
  // character: "RUN=3" is reported, a bare "=" is not.
  const std::string t = Trim(rest);
  if (!t.empty() && t[0] == '*') return {};
  std::string left;
  for (const std::string& w : Words(t))
    if (w.find('=') != std::string::npos && w.find('=') > 0) left += (left.empty() ? "" : " ") + w;
  return left;
}

// The qualifier name at a word position of the title: its value word's
// range after blanks or "=".
bool FindQualifier(const std::string& t, const std::string& name, std::size_t* start, std::size_t* valueAt,
                   std::size_t* end) {
  // In "R1 = 5K" the name R1 gives start 0, valueAt 5 and end 7, so erasing from start to end
  // removes name and value together. Names must not be empty, and since the search is
  // case-sensitive callers pass both texts in upper case.
  for (std::size_t at = t.find(name); at != std::string::npos; at = t.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if ((at > 0 && IsNameChar(t[at - 1])) || (after < t.size() && IsNameChar(t[after]))) continue;
    std::size_t p = SkipBlanks(t, after);
    if (p < t.size() && t[p] == '=') p = SkipBlanks(t, p + 1);
    // p equal to after means that neither a blank nor "=" follows the name, as in "R1(", so there
    // is no value here and the search goes on.
    if (p >= t.size() || p == after) continue;
    std::size_t q = p;
    while (q < t.size() && !IsBlank(t[q])) ++q;
    *start = at;
    *valueAt = p;
    *end = q;
    return true;
  }
  return false;
}

// A title's value matches the branch's in the windows' short form, as
// "%g" text, or to a relative 1e-14.
bool ValueMatches(const std::string& word, double value) {
  // The text comparison comes first because a title may hold a rounded number: 1234567 prints as
  // "1.23457e+06", which the numeric tolerance would reject. Case is ignored since the title was
  // upper-cased, exponent letter included.
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  if (str_equal_nocase(word, text) || str_equal_nocase(word, Trim(FormatValueTrim(value)))) return true;
  bool ok = false;
  const double v = WordValue(word, &ok);
  return ok && SameValue(v, value);
}

bool QualifierValueMatches(const std::string& word, const BranchQualifier& q) {
  // A qualifier that has a text is compared as text alone; its numeric value is then not looked
  // at.
  if (!q.text.empty()) return str_equal_nocase(word, q.text);
  return ValueMatches(word, q.value);
}

// Collect mode: the position of the word among the qualifier's values, -1
// for none.
int QualifierPosition(const std::string& word, const BranchQualifier& q) {
  // Texts are tried before numbers and the first match wins, so with duplicates the lowest
  // position is returned.
  for (std::size_t i = 0; i < q.texts.size(); ++i)
    if (str_equal_nocase(word, q.texts[i])) return static_cast<int>(i);
  for (std::size_t i = 0; i < q.values.size(); ++i)
    if (ValueMatches(word, q.values[i])) return static_cast<int>(i);
  return -1;
}

// Whether a qualifier name of q stands in the title as a word with a value.
bool NamesQualifier(const std::string& upper, const BranchQualifier& q) {
  // Only the fact that a name was found matters here; the ranges are discarded and the value is
  // not compared.
  std::size_t start = 0, valueAt = 0, end = 0;
  for (const std::string& name : q.names)
    if (!name.empty() && FindQualifier(upper, Upper(name), &start, &valueAt, &end)) return true;
  return false;
}

}  // namespace

// Works in two modes. Without positions, each qualifier named in the title must have the branch's
// value. With positions, the value is looked up in the qualifier's lists and its index stored, -1
// standing for a qualifier the title does not name. In both modes a qualifier missing from the
// title is no mismatch. On success rest holds the title without the parts that were recognised; on
// failure it is empty.
bool MatchBranchQualifiers(const std::string& title, const std::vector<BranchQualifier>& qualifiers,
                           int monteCarloCase, std::string* rest, std::vector<int>* positions) {
  std::string t = Upper(Trim(title));
  *rest = {};
  if (positions) positions->assign(qualifiers.size(), -1);
  // The numeric output frames its titles in "***"; a lone "*" is the
  // title that fits every branch.
  if (t.rfind("**", 0) == 0) t = Trim(t.substr(std::min(t.size(), t.find_first_not_of('*'))));
  // After both frames are removed "*** R1=5 ***" becomes "R1=5". This has to precede the test for
  // a leading "*", or each framed title would count as one that fits every branch.
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "**") == 0) t = Trim(t.substr(0, t.find_last_not_of('*') + 1));
  if (!t.empty() && t[0] == '*') return true;
  std::vector<BranchQualifier> all = qualifiers;
  const bool collect = positions != nullptr;
  // The case number is checked like any other qualifier. It is left out in collect mode, where
  // positions has one entry per caller's qualifier and an extra one would be written past its end.
  if (monteCarloCase > 0 && !collect) {
    BranchQualifier caseNumber;
    caseNumber.names = {"CASE"};
    caseNumber.value = monteCarloCase;
    all.push_back(std::move(caseNumber));
  }
  bool caseSeen = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const BranchQualifier& q = all[i];
    for (const std::string& name : q.names) {
      std::size_t start = 0, valueAt = 0, end = 0;
      if (name.empty() || !FindQualifier(t, Upper(name), &start, &valueAt, &end)) continue;
      if (name == "CASE" && monteCarloCase > 0) caseSeen = true;
      const std::string word = t.substr(valueAt, end - valueAt);
      if (collect) {
        const int at = QualifierPosition(word, q);
        if (at < 0) return false;
        (*positions)[i] = at;
      } else if (!QualifierValueMatches(word, q)) {
        return false;
      }
      // Removing the matched text keeps later qualifiers from finding it again and leaves in t
      // just what nobody claimed. The break then stops the search through this qualifier's other
      // names.
      t.erase(start, end - start);
      break;
    }
  }
  // A title without CASE is accepted for case 1 but not for later ones: with monteCarloCase 3,
  // "R1=5" fails and "R1=5 CASE=3" passes.
  if (!collect && monteCarloCase > 1 && !caseSeen) return false;
  *rest = Trim(t);
  return true;
}

// Returns the earliest position at which any table name stands, or npos, and writes length and
// kind only on a find; both may be null. The search is case-sensitive. With withParen a "(" must
// follow, blanks allowed between; otherwise the name just has to end there.
std::size_t FindImportReference(std::string_view text, bool withParen, std::size_t* length, int* kind) {
  std::size_t best = std::string_view::npos;
  for (const ReferenceName& r : kReferenceNames) {
    const std::size_t n = std::strlen(r.name);
    for (std::size_t at = text.find(r.name); at != std::string_view::npos; at = text.find(r.name, at + 1)) {
      // A letter or underscore before the name makes it part of a longer one, as in "MYBUFFER". A
      // digit does not, so "2IMPORT" still contains a reference.
      if (at > 0 && (std::isalpha(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
      if (withParen) {
        const std::size_t p = SkipBlanks(text, at + n);
        if (p >= text.size() || text[p] != '(') continue;
      } else if (at + n < text.size() && IsNameChar(text[at + n])) {
        continue;
      }
      if (at < best) {
        best = at;
        if (length) *length = n;
        if (kind) *kind = r.kind;
      }
      // Later occurrences of the same name cannot be earlier in the text, so the next name is
      // tried.
      break;
    }
  }
  return best;
}

// Brings an expression to the form in which it is compared with column headers: upper case and
// without blanks, except in quoted parts, which stay as they are. "v(1, 2)" becomes "V(1,2)",
// while "a and b" becomes "A AND B" because the words would otherwise merge.
std::string NormalizeImportExpression(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && IsBlank(c)) {
      // A blank between two name characters separates them.
      std::size_t j = i;
      while (j < text.size() && IsBlank(text[j])) ++j;
      if (!out.empty() && IsNameChar(out.back()) && j < text.size() && IsNameChar(text[j])) out += ' ';
      // Stops on the last blank, since the loop's own increment then moves to the character after
      // the run.
      i = j - 1;
      continue;
    }
    out += quoted ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// Replaces each reference's arguments by "[curve][n]", where n is the reference's index in
// references: for curve 2, "IMPORT(a.txt,V(1))" becomes "IMPORT[2][0]". Returns 0 or the message
// code. A failure empties references, but rewritten may already hold some replacements and should
// not be used then.
int ScanWaveformReferences(const std::string& text, int curve, std::string* rewritten,
                           std::vector<WaveformReference>* references, ReferenceError* error) {
  references->clear();
  *rewritten = text;
  const auto fail = [&](int message, std::string argument) {
    error->message = message;
    error->argument = std::move(argument);
    references->clear();
    return message;
  };
  std::string& s = *rewritten;
  std::size_t from = 0;
  for (;;) {
    std::size_t length = 0;
    int kind = 0;
    const std::size_t rel = FindImportReference(std::string_view(s).substr(from), false, &length, &kind);
    if (rel == std::string_view::npos) break;
    const std::size_t at = from + rel;
    const std::size_t open = SkipBlanks(s, at + length);
    if (open >= s.size() || s[open] != '(') return fail(kMsgReferenceWithoutParen, text);
    WaveformReference ref;
    ref.kind = kind;
    std::size_t close = 0;
    std::string first, second;
    bool haveSecond = false;
    if (kind == kOpImport) {
      // Counts nesting so that the parentheses of an expression such as V(1) do not end the
      // reference; the one that brings the depth back to 0 does.
      int depth = 0;
      std::size_t p = open;
      for (; p < s.size(); ++p) {
        if (s[p] == '(') ++depth;
        if (s[p] == ')' && --depth == 0) break;
      }
      if (p >= s.size()) return fail(kMsgReferenceMissingClose, ")");
      close = p;
      const std::string arguments = s.substr(open + 1, close - open - 1);
      if (arguments.size() > kMaxReferenceArguments) return fail(kMsgReferenceMissingClose, ")");
      // Splits at the first comma only. "IMPORT(out.txt,V(1,2))" gives the file "out.txt" and the
      // expression "V(1,2)", whose own comma survives.
      const std::size_t comma = arguments.find(',');
      first = Trim(arguments.substr(0, comma));
      if (comma != std::string::npos) {
        second = NormalizeImportExpression(Trim(arguments.substr(comma + 1)));
        haveSecond = !second.empty();
      }
    } else {
      std::size_t p = open + 1;
      // These kinds take quoted arguments, so a file name here may contain commas and parentheses.
      // Unlike the IMPORT expression, the second text keeps its case and inner blanks.
      if (!QuotedText(s, &p, &first)) return fail(kMsgReferenceMissingChar, "\"");
      first = Trim(first);
      if (kind != kOpBuffer) {
        p = SkipBlanks(s, p);
        if (p >= s.size() || s[p] != ',') return fail(kMsgReferenceMissingChar, ",");
        ++p;
        if (!QuotedText(s, &p, &second)) return fail(kMsgReferenceMissingChar, "\"");
        second = Trim(second);
        haveSecond = !second.empty();
      }
      p = SkipBlanks(s, p);
      if (p >= s.size() || s[p] != ')') return fail(kMsgReferenceMissingClose, ")");
      close = p;
      if (close - open - 1 > kMaxReferenceArguments) return fail(kMsgReferenceMissingClose, ")");
    }
    // BUFFER takes one argument; the other kinds are useless without the second, and an empty one
    // counts as missing.
    if (kind != kOpBuffer && !haveSecond) return fail(kMsgReferenceWithoutSecond, text);
    // The original wording must be copied before the replacement below overwrites it in s.
    ref.text = s.substr(at, close + 1 - at);
    ref.file = first;
    ref.second = second;
    char index[32];
    std::snprintf(index, sizeof index, "[%d][%d]", curve, static_cast<int>(references->size()));
    s.replace(at + length, close + 1 - (at + length), index);
    // The name itself stays in the text, so the search has to resume behind the inserted index.
    // Starting earlier would find the same name again, now without its parenthesis, and report an
    // error.
    from = at + length + std::strlen(index);
    references->push_back(std::move(ref));
  }
  return 0;
}

namespace {

// Whether a word is one of the run's main-X names; a header line counts only
// the first headerNames of them.
bool IsMainXName(const ImportRequest& request, const std::string& word, bool header) {
  // The comparison is exact and the words come from upper-cased lines, so mainXNames must be in
  // upper case. The second loop bound covers a headerNames larger than the list.
  const std::size_t n = header ? request.headerNames : request.mainXNames.size();
  for (std::size_t i = 0; i < n && i < request.mainXNames.size(); ++i)
    if (word == request.mainXNames[i]) return true;
  return false;
}

}  // namespace

// Fills record with the first block that fits the run's temperature, qualifiers and expression.
// Returns 0, a message code also stored in failure, or the code of a failed allocation, for which
// failure is not set. Points are collected in vectors first because their number is not known
// until the block ends.
int ReadImportText(std::string_view text, const ImportRequest& request, WaveformSource& record,
                   ImportFailure* failure) {
  enum class Phase { kTitle, kHeader, kData };
  Phase phase = Phase::kTitle;
  // otherTitle stays set once another run's title has been met: from then on a header without a
  // matching title is no longer accepted. titleMatched selects the message when no data is found.
  bool titleMatched = false, unitsSeen = false, inData = false, otherTitle = false;
  int xWord = -1, yWord = -1;
  double xFactor = 1.0, yFactor = 1.0;
  std::vector<double> xs, ys;
  bool monotonic = true;
  std::string unmatched;
  const auto isMainX = [&](const std::string& w, bool header) { return IsMainXName(request, w, header); };
  // Accepts a line that has one of the header names and the expression as a complete word, then
  // fixes the column numbers. The state changes only on success. The factors go back to 1, so
  // units of an earlier table do not carry over.
  const auto tryHeader = [&](const std::string& upper) {
    const std::vector<std::string> words = Words(upper);
    bool hasName = false;
    int x = -1, y = -1;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (isMainX(words[i], true)) hasName = true;
      if (x < 0 && isMainX(words[i], false)) x = static_cast<int>(i);
      if (y < 0 && words[i] == request.expression) y = static_cast<int>(i);
    }
    if (!hasName || x < 0 || y < 0) return false;
    xWord = x;
    yWord = y;
    xFactor = yFactor = 1.0;
    unitsSeen = false;
    return true;
  };

  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t end = text.find('\n', p);
    if (end == std::string_view::npos) end = text.size();
    // An overlong line is cut, but p has its next value taken from the real line end, so the
    // remainder is dropped and not read as a new line.
    std::string line(text.substr(p, std::min(end - p, kMaxImportLine)));
    p = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string::npos) {
      // Blank lines may separate title, header and data, but after the first data row one ends the
      // table.
      if (inData) break;
      continue;
    }
    const std::string trimmed = line.substr(lead);
    const std::string upper = Upper(trimmed);
    if (phase == Phase::kTitle) {
      std::string rest;
      int title = TitleMatches(upper, request.temperature, &rest);
      std::string left;
      // With a second sweep every line is examined: one that names the
      // sweep source is a title of its own.
      if (title == 0 && request.secondSweepQualifier >= 0 &&
          request.secondSweepQualifier < static_cast<int>(request.qualifiers.size()) &&
          NamesQualifier(upper, request.qualifiers[static_cast<std::size_t>(request.secondSweepQualifier)])) {
        title = 2;
        rest = upper;
      }
      // The right temperature is not enough: a title whose qualifiers belong to another branch is
      // treated like one for another temperature.
      if (title == 2 && !MatchBranchQualifiers(rest, request.qualifiers, request.monteCarloCase, &left)) title = 1;
      if (title == 2) {
        // Qualifiers that nobody claimed do not stop the reading; they are reported after the data
        // has been found.
        unmatched = UnmatchedQualifiers(left);
        titleMatched = true;
        phase = Phase::kHeader;
        continue;
      }
      // The block of another temperature is passed over up to the next
      // title; a header without any title before it stands for every run.
      if (title == 1) otherTitle = true;
      if (!request.requireTitle && !otherTitle && upper.find(request.expression) != std::string::npos &&
          tryHeader(upper))
        phase = Phase::kData;
      continue;
    }
    if (phase == Phase::kHeader) {
      // The substring search is a cheap filter that spares most lines the splitting into words.
      // Text between title and header is passed over.
      if (upper.find(request.expression) != std::string::npos && tryHeader(upper)) phase = Phase::kData;
      continue;
    }
    // Data phase.
    const char c = trimmed[0];
    const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    // Ruling lines must be skipped before the numeric test counts, because their leading "-" would
    // pass for a sign and start the data.
    if (trimmed.rfind("--", 0) == 0) continue;
    // The units row is recognised by a parenthesis and only before the first data row. It is split
    // from trimmed, not upper, since UnitFactor tells M from m.
    if (!inData && trimmed.find('(') != std::string::npos) {
      const std::vector<std::string> words = Words(trimmed);
      if (xWord < static_cast<int>(words.size())) xFactor = UnitFactor(words[static_cast<std::size_t>(xWord)]);
      if (yWord < static_cast<int>(words.size())) yFactor = UnitFactor(words[static_cast<std::size_t>(yWord)]);
      unitsSeen = true;
      continue;
    }
    if (!numeric) {
      if (inData) break;
      if (std::isalpha(static_cast<unsigned char>(c)) && upper.rfind("N/A", 0) != 0) {
        // Another block: back to looking for its title.
        phase = Phase::kTitle;
        titleMatched = false;
        // The line that ended the previous block may itself be the header of an untitled one, so
        // it is tested at once instead of being lost.
        if (!request.requireTitle && !otherTitle && upper.find(request.expression) != std::string::npos &&
            tryHeader(upper))
          phase = Phase::kData;
      }
      continue;
    }
    inData = true;
    const std::vector<std::string> words = Words(trimmed);
    const bool hasX = xWord < static_cast<int>(words.size());
    const bool hasY = yWord < static_cast<int>(words.size());
    if (!hasX || !hasY) {
      xs.clear();
      ys.clear();
      // A row that reaches just one of the two columns is an error, and failure names the column
      // that is missing. A row that reaches neither discards the points collected so far and
      // reading goes on.
      if (hasX != hasY) {
        failure->message = kMsgImportPartialLine;
        failure->column = hasX ? request.expression : request.mainXNames.empty() ? "" : request.mainXNames[0];
        record.AllocData(0, false);
        return kMsgImportPartialLine;
      }
      continue;
    }
    bool okX = false, okY = false;
    const double x = WordValue(words[static_cast<std::size_t>(xWord)], &okX) * xFactor;
    double y = 0;
    if (request.digital) {
      // The state letter ("0", "1", "X", "Z", "R", "F"); no state reads 0.
      y = std::max(0, DigitalStateFromChar(words[static_cast<std::size_t>(yWord)][0]));
      okY = true;
    } else {
      y = WordValue(words[static_cast<std::size_t>(yWord)], &okY) * yFactor;
    }
    // An unreadable number ends the table; the points before it are kept.
    if (!okX || !okY) break;
    // A digital signal keeps one state per X, the last one: rows "1 0" and "1 1" leave a single
    // point with state 1.
    if (request.digital && !xs.empty() && xs.back() == x) {
      ys.back() = y;
      continue;
    }
    // Equal X values still count as monotonic; only a step back clears the flag.
    if (!xs.empty() && x < xs.back()) monotonic = false;
    xs.push_back(x);
    ys.push_back(y);
  }
  (void)unitsSeen;
  if (xs.empty()) {
    record.AllocData(0, false);
    failure->message = titleMatched ? kMsgImportNoDataTitle : kMsgImportNoData;
    return failure->message;
  }
  // Tested after the empty case, so a title with unknown qualifiers but no data is reported as
  // missing data. The record is emptied so that no points of a doubtful branch remain.
  if (!unmatched.empty()) {
    record.AllocData(0, false);
    failure->message = kMsgImportUnmatchedTitle;
    failure->unmatched = unmatched;
    return kMsgImportUnmatchedTitle;
  }
  if (const int code = record.AllocData(static_cast<int>(xs.size()), false)) return code;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    record.x[i] = xs[i];
    // Each entry of y is a pair, not a complex number: re holds X and im the value, which is how
    // GetImportPair picks a component.
    record.y[i] = {xs[i], ys[i]};
  }
  record.monotonic = monotonic ? 1 : 0;
  // ImportValueAt uses these as its starting point; values left from an earlier table could index
  // past the new one.
  record.searchIndex = 0;
  record.lastX = 0;
  record.xFactor = xFactor;
  record.yFactor = yFactor;
  return 0;
}

namespace {

// A units text kept for a target: empty for 1, "1e6" for mega, else the
// "(...)" text with "(" read as 1.
std::string UnitFactorText(const std::string& word) {
  // Gives the factor as text for a goal formula: "(uS)" becomes "1uS". A word without "(" has
  // factor 1 and returns here, so the search for it below cannot fail.
  const double factor = UnitFactor(word);
  if (factor == 1.0) return {};
  if (factor == 1e6) return "1e6";
  const std::size_t open = word.find('(');
  std::string text = word.substr(open, word.find(')', open) - open);
  text[0] = '1';
  return text;
}

// The temperature of a title line ("TEMPERATURE" or "TEMP" as a word, "="
// and a value): true with the value's word and the line without it.
bool TitleTemperature(const std::string& upper, std::string* word, std::string* rest) {
  // Unlike TitleMatches this does not compare the temperature but hands its word back, so that the
  // caller can look it up among several.
  for (const char* name : {"TEMPERATURE", "TEMP"}) {
    for (std::size_t at = upper.find(name); at != std::string::npos; at = upper.find(name, at + 1)) {
      const std::size_t end = at + std::strlen(name);
      if ((at > 0 && IsNameChar(upper[at - 1])) || (end < upper.size() && IsNameChar(upper[end]))) continue;
      std::size_t p = SkipBlanks(upper, end);
      if (p >= upper.size() || upper[p] != '=') continue;
      p = SkipBlanks(upper, p + 1);
      std::size_t q = p;
      while (q < upper.size() && !IsBlank(upper[q])) ++q;
      *word = upper.substr(p, q - p);
      *rest = upper.substr(0, at) + upper.substr(q);
      return true;
    }
  }
  return false;
}

}  // namespace

// Reads every fitting block of the text, not just the first, and passes each row to the sink as a
// goal or a point. Returns 0 after at least one target, kMsgImportNoTargets without any, or the
// sink's own code as soon as it refuses one; targets added before that stay in the sink. When only
// column names are wanted, the first header line ends the call.
int ReadImportTargets(std::string_view text, const ImportTargetRequest& request, ImportTargetSink& sink) {
  const ImportRequest& r = request.read;
  enum class Phase { kTitle, kHeader, kData };
  Phase phase = Phase::kTitle;
  bool titled = false, inData = false, cleared = false;
  int xWord = -1, yWord = -1, temperatureIndex = -1, targets = 0;
  std::string xUnit, yUnit;
  double xFactor = 1, yFactor = 1;
  std::vector<int> positions;
  const auto isMainX = [&](const std::string& w, bool header) { return IsMainXName(r, w, header); };
  // A header: a main-X name and the expression (any line naming a main-X
  // name when the expression is empty). 1 header, 2 columns listed.
  const auto header = [&](const std::string& upper) {
    // With an empty expression no word can match the value column, so such a request yields column
    // names or nothing.
    if (!r.expression.empty() && upper.find(r.expression) == std::string::npos) return 0;
    const std::vector<std::string> words = Words(upper);
    bool named = false;
    int x = -1, y = -1;
    for (std::size_t i = 0; i < words.size(); ++i) {
      named = named || isMainX(words[i], true);
      if (x < 0 && isMainX(words[i], false)) x = static_cast<int>(i);
      if (y < 0 && words[i] == r.expression) y = static_cast<int>(i);
    }
    if (!named) return 0;
    if (request.listColumns && r.expression.empty()) {
      for (const std::string& w : words) sink.AddColumnName(w);
      return 2;
    }
    if (x < 0 || y < 0) return 0;
    xWord = x;
    yWord = y;
    xFactor = yFactor = 1;
    xUnit.clear();
    yUnit.clear();
    return 1;
  };

  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t end = text.find('\n', p);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(p, std::min(end - p, kMaxImportLine)));
    p = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string::npos) {
      // A blank line after data sends the search back to titles, whereas ReadImportText stops
      // there.
      if (inData) phase = Phase::kTitle, inData = false;
      continue;
    }
    const std::string trimmed = line.substr(lead);
    const std::string upper = Upper(trimmed);
    if (phase != Phase::kData) {
      std::string word, rest, left;
      if (TitleTemperature(upper, &word, &rest)) {
        // Any temperature; its position in the run's list, as "%g" text.
        temperatureIndex = -1;
        for (std::size_t i = 0; i < request.temperatures.size(); ++i) {
          // The title's word must be written just as "%g" prints the value: "27" finds 27, "27.0"
          // leaves the index at -1.
          char t[40];
          std::snprintf(t, sizeof t, "%g", request.temperatures[i]);
          if (word == t) temperatureIndex = static_cast<int>(i);
        }
        // Passing positions selects collect mode, so the title may name any value of the sweeps,
        // and the goals from this block carry its positions in the lists. Case number 0 turns the
        // case check off.
        titled = MatchBranchQualifiers(rest, r.qualifiers, 0, &left, &positions);
        phase = titled ? Phase::kHeader : Phase::kTitle;
        continue;
      }
      if (phase == Phase::kTitle && r.requireTitle) continue;
      const int h = header(upper);
      if (h == 2) return 0;
      if (h == 1) {
        // A table without a title belongs to no particular sweep value, so the positions of an
        // earlier block must not remain.
        if (phase == Phase::kTitle) positions.assign(r.qualifiers.size(), -1);
        phase = Phase::kData;
      }
      continue;
    }
    if (trimmed.rfind("--", 0) == 0) continue;
    const char c = trimmed[0];
    const bool numeric = std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    if (!inData && trimmed.find('(') != std::string::npos) {
      const std::vector<std::string> words = Words(trimmed);
      // Both forms of the unit are kept: the text goes into goal formulas, the number scales
      // optimisation points.
      if (xWord < static_cast<int>(words.size())) {
        xUnit = UnitFactorText(words[static_cast<std::size_t>(xWord)]);
        xFactor = UnitFactor(words[static_cast<std::size_t>(xWord)]);
      }
      if (yWord < static_cast<int>(words.size())) {
        yUnit = UnitFactorText(words[static_cast<std::size_t>(yWord)]);
        yFactor = UnitFactor(words[static_cast<std::size_t>(yWord)]);
      }
      continue;
    }
    if (!numeric) {
      // The block ends; the next one may follow.
      if (inData || std::isalpha(static_cast<unsigned char>(c))) {
        phase = Phase::kTitle;
        inData = false;
      }
      continue;
    }
    inData = true;
    const std::vector<std::string> words = Words(trimmed);
    // A line without both columns gives no target.
    if (xWord >= static_cast<int>(words.size()) || yWord >= static_cast<int>(words.size())) continue;
    const std::string& xs = words[static_cast<std::size_t>(xWord)];
    const std::string& ys = words[static_cast<std::size_t>(yWord)];
    bool okX = false, okY = false;
    const double x = WordValue(xs, &okX), y = WordValue(ys, &okY);
    if (!okX || !okY) continue;
    // Old targets are removed just before the first new one is added, so text without a usable row
    // leaves them untouched.
    if (!cleared && !request.append) sink.ClearTargets();
    cleared = true;
    int code = 0;
    if (request.goals) {
      // The numbers are inserted as written in the file, with the unit as a product. For V(OUT), X
      // "2" and unit "1e6" the formula is "Y_Level(V(OUT),1,1,2*1e6)".
      const std::string formula = "Y_Level(" + r.expression + ",1,1," + xs + (xUnit.empty() ? "" : "*" + xUnit) + ")";
      const std::string target = yUnit.empty() ? ys : ys + "*" + yUnit;
      code = sink.AddGoal(2, formula, target, temperatureIndex, positions);
    } else {
      code = sink.AddPoint(x * xFactor, y * yFactor);
    }
    if (code) return code;
    ++targets;
  }
  return targets ? 0 : kMsgImportNoTargets;
}

// Picks the reader by file extension: ".WAV" in any case is read as audio, with label as the
// channel number, and other files as waveform text in which label names the curve. Returns 0 or a
// code; the record is usable only after 0.
int LoadReferenceFile(CThread* context, const std::string& path, const std::string& label, const std::string& mainX,
                      bool acRun, WaveformSource& record) {
  record.monotonic = 1;
  record.searchIndex = 0;
  record.xFactor = record.yFactor = 1.0;
  // The length test comes first because size() - 4 would wrap around for a shorter path and substr
  // would throw.
  const bool wav = path.size() >= 4 && str_equal_nocase(std::string_view(path).substr(path.size() - 4), ".WAV");
  if (wav) {
    WavFileReader reader;
    int code = reader.Open(path);
    if (!code) code = reader.ReadHeader();
    if (!code) code = reader.ReadData();
    // Both values are divisors below, so a header with 0 in either is rejected here.
    if (!code && (reader.channels == 0 || reader.sampleRate == 0)) code = kErrBadWavFile;
    if (code) return code;
    const std::int64_t frames = reader.SampleCount() / reader.channels;
    // Point counts are int in the record, so a longer file must be refused before the cast.
    if (frames > INT32_MAX) return kErrOutOfMemory;
    if (const int c = record.AllocData(static_cast<int>(frames), false)) return c;
    // atoi gives 0 for text that is no number, and a channel the file does not have also falls
    // back to the first.
    int channel = std::atoi(label.c_str());
    if (channel < 0 || channel >= reader.channels) channel = 0;
    const double step = 1.0 / reader.sampleRate, full = reader.FullScale();
    double time = 0;
    for (std::int64_t k = 0; k < frames; ++k) {
      if (k > 0) time += step;
      const std::size_t i = static_cast<std::size_t>(k);
      record.x[i] = time;
      // Samples of all channels are interleaved: with 2 channels, frame 3 of channel 1 is sample
      // 7. Dividing by full scale makes the value relative to it.
      record.y[i] = {time, reader.Sample(k * reader.channels + channel) / full};
    }
    return 0;
  }
  CTextFile file;
  if (const int code = file.OpenInputText(path.c_str())) return code;
  UserWaveformRequest request;
  request.label = label;
  request.mainX = mainX;
  request.acType = acRun;
  request.singleValue = false;
  UserWaveformData data;
  const int code = ReadUserWaveform(file, context, request, data);
  // Closed before the code is tested, so the file is released on failure too.
  file.Close();
  if (code) return code;
  if (!data.found) return kMsgWaveformNotFound;
  bool complex = false;
  // data.y alternates real and imaginary parts. One nonzero imaginary part makes the whole curve
  // complex, which decides whether z is allocated.
  for (int i = 0; i < data.count; ++i) complex = complex || data.y[2 * static_cast<std::size_t>(i) + 1] != 0;
  if (const int c = record.AllocData(data.count, complex)) return c;
  for (int i = 0; i < data.count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    record.x[k] = data.mainX[k];
    record.y[k] = {data.mainX[k], data.y[2 * k]};
    if (complex) record.z[k] = {0, data.y[2 * k + 1]};
    // One step back in X is enough to make ImportValueAt use its general segment search.
    if (k > 0 && record.x[k] < record.x[k - 1]) record.monotonic = 0;
  }
  return 0;
}

// Component 0 is the point's X, any other its value. Real parts come from y and imaginary parts
// from z, if present. The index is not checked, so point must lie in 0 to pointCount - 1.
ComplexValue GetImportPair(const WaveformSource& record, int point, int component) {
  const std::size_t k = static_cast<std::size_t>(point);
  const ComplexValue& r = record.y[k];
  ComplexValue v{component ? r.im : r.re, 0};
  if (record.z) v.im = component ? record.z[k].im : record.z[k].re;
  return v;
}

// Returns the curve at x and also stores it in record.current. Successive calls are expected to
// move mostly in one direction, so the search resumes near the last hit. Real curves are
// interpolated linearly, complex ones in decibels and phase over log X, and digital monotonic ones
// hold their last state.
ComplexValue ImportValueAt(WaveformSource& record, double x, int component, bool digital) {
  const int n = record.pointCount;
  if (n <= 0 || !record.x) return record.current = ComplexValue{};
  const bool mono = record.monotonic != 0;
  // The stored position helps only while x moves along the curve. A monotonic curve is restarted
  // when x goes down, others when it goes up.
  if ((mono && x < record.lastX) || (!mono && x > record.lastX)) record.searchIndex = 0;
  record.lastX = x;
  const double* xs = record.x;
  // Outside its range a monotonic curve keeps its end value; nothing is extrapolated. These two
  // tests also settle a curve with a single point.
  if (mono && x >= xs[n - 1]) return record.current = GetImportPair(record, n - 1, component);
  if (mono && x <= xs[0]) return record.current = GetImportPair(record, 0, component);
  if (digital && mono) {
    // Finds the first point at or after x, then steps back unless x is that point. With X values
    // 0, 1, 2, a lookup at 1.5 stops at index 2 and returns point 1; at 1 it returns point 1
    // directly.
    int i = std::max(0, record.searchIndex - 1);
    while (i < n && xs[i] < x) ++i;
    if (i >= n) i = n - 1;
    record.searchIndex = i;
    // The point before x unless x is that point's X.
    const int k = SameValue(xs[i], x) || i == 0 ? i : i - 1;
    return record.current = GetImportPair(record, k, component);
  }
  // The first pass starts at the remembered segment and the second at the beginning, so a segment
  // before the remembered one is still found. Both directions are tested because X may fall within
  // a segment.
  int segment = -1;
  for (int pass = 0; pass < 2 && segment < 0; ++pass) {
    for (int i = pass == 0 ? std::max(0, record.searchIndex - 1) : 0; i + 1 < n; ++i) {
      if ((xs[i] <= x && x <= xs[i + 1]) || (xs[i + 1] <= x && x <= xs[i])) {
        segment = i;
        break;
      }
    }
  }
  // An x that no segment covers gives the point at the current search position.
  if (segment < 0) return record.current = GetImportPair(record, record.searchIndex, component);
  record.searchIndex = segment;
  const ComplexValue a = GetImportPair(record, segment, component);
  const ComplexValue b = GetImportPair(record, segment + 1, component);
  const double x1 = xs[segment], x2 = xs[segment + 1];
  // A vertical step has no width to divide by, so its first point is taken.
  if (x1 == x2) return record.current = a;
  if (complex_is_real(a) && complex_is_real(b)) {
    const double f = (x - x1) / (x2 - x1);
    return record.current = ComplexValue{a.re + f * (b.re - a.re), 0};
  }
  // The floor keeps the logarithm defined for X at or below 0. If both ends fall on it, l2 equals
  // l1 and the fraction becomes 0, which selects the first point.
  const auto logOf = [](double v) { return std::log10(std::max(v, 1e-100)); };
  const double l1 = logOf(x1), l2 = logOf(x2), l = logOf(x);
  const double f = l2 == l1 ? 0 : (l - l1) / (l2 - l1);
  double db1, ph1, db2, ph2;
  ToDbPhase(a, &db1, &ph1);
  ToDbPhase(b, &db2, &ph2);
  // Halfway in log X between 10 and 1000 is 100: magnitudes 1 and 0.01, or 0 and -40 dB, give -20
  // dB there and so 0.1.
  return record.current = FromDbPhase(db1 + f * (db2 - db1), ph1 + f * (ph2 - ph1));
}

}  // namespace orvx
