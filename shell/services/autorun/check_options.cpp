/*
 * Turns the expected results on a worst-case or optimizer command line into two process-wide
 * lists. Each entry point builds a cursor from its list, and a shared loop reads one analysis
 * block after another, passing each to the list's own block parser. One cursor goes through all of
 * them: a parser that meets a switch it does not know sets the position back to the '/' and
 * returns, so the level above can try it. Failures return 1 after one report line, and the lists
 * then keep the entries read so far. The label must be set before parsing starts.
 */
#include "shell/services/autorun/check_options.h"

#include <algorithm>

#include "core/errors/fp_guard.h"
#include "core/folders/command_switches.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "shell/services/autorun/autorun_report.h"

namespace orvx {
namespace {

// Quoted texts and numbers are at most this long; a longer one is an error,
// never cut, so a check never compares something other than what was written.
constexpr std::size_t kMaxOptionText = 99;

bool IsWhite(char c) { return HasClass(c, CC_BLANK); }

// With equal sizes the prefix test covers both texts entirely, so "out" does not match "Output"
// while "OUTPUT" does.
bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && str_starts_nocase(a, b);
}

void SkipWhite(OptionCursor& c) {
  while (c.pos < c.text.size() && IsWhite(c.text[c.pos])) ++c.pos;
}

// Every report line: the label in its column, then the message.
int ReportSyntaxError(const OptionCursor& c, const std::string& message) {
  std::string line = c.label;
  // Pads with spaces up to the column and never cuts: a 7-character label in a width of 12 gets 5
  // spaces. The cast needs the max, since a negative width would turn into a huge size.
  if (line.size() < static_cast<std::size_t>(std::max(c.labelWidth, 0))) line.resize(c.labelWidth, ' ');
  WriteAutoRunReport(line + message);
  // Tells the caller in the run-line parser that the error already has its line, so it adds no
  // second one.
  AutoRunReport().syntaxErrorReported = true;
  return 1;
}

// The next item when it is '/' and a word: true with the word, pos after it
// and *slash at the '/'; false (pos unchanged) otherwise.
bool ReadSwitchWord(OptionCursor& c, std::string* word, std::size_t* slash) {
  const std::size_t start = c.pos;
  SkipWhite(c);
  if (c.pos >= c.text.size() || c.text[c.pos] != '/') {
    c.pos = start;
    return false;
  }
  *slash = c.pos++;
  *word = CopyIdentifier(c.text, c.pos, kMaxOptionText);
  return true;
}

// The text between double quotes after "=": what names the item in messages.
int ReadQuotedValue(OptionCursor& c, const std::string& what, std::string* value) {
  if (ExpectEquals(c, what)) return 1;
  if (c.pos >= c.text.size() || c.text[c.pos] != '"')
    return ReportSyntaxError(c, "Error missing Quote for " + what + "\n");
  const std::size_t close = c.text.find('"', c.pos + 1);
  if (close == std::string_view::npos)
    return ReportSyntaxError(c, "Error missing ending Quote for " + what + "\n");
  // Counts only the text between the quotes: opening at 8 and closing at 108 gives 108 - 8 - 1 =
  // 99, still accepted.
  if (close - c.pos - 1 > kMaxOptionText)
    return ReportSyntaxError(c, "Error text longer than 99 characters for " + what + "\n");
  *value = std::string(c.text.substr(c.pos + 1, close - c.pos - 1));
  c.pos = close + 1;
  return 0;
}

struct AnalysisWord {
  std::string_view word;
  int number;
};

// Reads the analysis blocks of either list.
template <class ParseBlock>
int ParseAnalysisBlocks(OptionCursor& c, const AnalysisWord* words, std::size_t count, const char* types,
                        ParseBlock parseBlock) {
  MathGuardScope guard(GetThreadRecord());
  while (true) {
    SkipWhite(c);
    // The one successful end. Text with no blocks succeeds too and leaves the list empty, which
    // the run-line parser checks for itself.
    if (c.pos >= c.text.size()) return 0;
    if (c.text[c.pos] != '/') {
      const std::size_t start = c.pos;
      // Collects the stray word just to quote it in the message; it stays empty when the text here
      // starts with '=' or a double quote.
      while (c.pos < c.text.size() && !IsWhite(c.text[c.pos]) && c.text[c.pos] != '/' &&
             c.text[c.pos] != '=' && c.text[c.pos] != '"')
        ++c.pos;
      const std::string word(c.text.substr(start, c.pos - start));
      if (word.empty())
        return ReportSyntaxError(c, std::string("Error missing Analysis type ") + types + "\n");
      return ReportSyntaxError(c, "Error unexpected " + word + ". Missing Analysis type " + types + "\n");
    }
    ++c.pos;
    const std::string word = CopyIdentifier(c.text, c.pos, kMaxOptionText);
    const AnalysisWord* found = nullptr;
    for (std::size_t i = 0; i < count; ++i)
      if (SameWord(word, words[i].word)) found = &words[i];
    if (!found)
      return ReportSyntaxError(c, "Error unexpected /" + word + ". Missing Analysis type " + types + "\n");
    // A block has to stop either at the end or before something it did not take, as the loop reads
    // on from there as the start of another analysis.
    if (parseBlock(found->number)) return 1;
  }
}

int ParseWcAnalysis(int analysis, OptionCursor& c) {
  AutoRunWcList& list = AutoRunWcChecks();
  list.runs.emplace_back();
  list.runs.back().analysis = analysis;
  std::string word;
  std::size_t slash = 0;
  while (ReadSwitchWord(c, &word, &slash)) {
    if (!SameWord(word, "Output")) {
      // Anything but /Output closes this analysis; with the '/' given back, a following /A is read
      // as the next block.
      c.pos = slash;
      break;
    }
    std::string expression;
    if (ReadQuotedValue(c, "/Output Value", &expression)) return 1;
    if (list.runs.back().AddOutput(std::move(expression), c)) return 1;
  }
  if (list.runs.back().outputs.empty())
    return ReportSyntaxError(c, "Error missing /Output for /" + AutoRunAnalysisName(false, analysis) + "\n");
  return 0;
}

// Reads "/<name>" and "/ErrorTol" items, each "=" and a number, in any order
// and number (a later one wins); any other item ends them. Both are required.
int ReadValueAndTolerance(OptionCursor& c, std::string_view name, double* value, double* tolerance) {
  // Separate flags, since 0 is a possible expected value and cannot mark an item as absent.
  bool haveValue = false, haveTolerance = false;
  std::string word;
  std::size_t slash = 0;
  while (ReadSwitchWord(c, &word, &slash)) {
    const bool isValue = SameWord(word, name);
    if (!isValue && !SameWord(word, "ErrorTol")) {
      c.pos = slash;
      break;
    }
    if (ExpectEquals(c, "/" + word + " Value")) return 1;
    if (ParseOptionNumber(isValue ? value : tolerance, c, "/" + word)) return 1;
    (isValue ? haveValue : haveTolerance) = true;
  }
  if (!haveValue) return ReportSyntaxError(c, "Error missing /" + std::string(name) + "=<value>\n");
  if (!haveTolerance) return ReportSyntaxError(c, "Error missing /ErrorTol=<value>\n");
  return 0;
}

int ParseTargetValues(AutoRunTarget& target, OptionCursor& c) {
  return ReadValueAndTolerance(c, "Optimized", &target.optimized, &target.errorTol);
}

int ParseOptimizeAnalysis(int analysis, OptionCursor& c) {
  AutoRunOptimizeList& list = AutoRunOptimizeChecks();
  list.checks.emplace_back();
  AutoRunOptimizeCheck& check = list.checks.back();
  check.analysis = analysis;
  std::string word;
  std::size_t slash = 0;
  while (ReadSwitchWord(c, &word, &slash)) {
    const bool find = SameWord(word, "Find");
    if (find || SameWord(word, "That")) {
      AutoRunTarget target;
      if (ReadQuotedValue(c, "/" + word + " Value", &target.name)) return 1;
      std::vector<AutoRunTarget>& targets = find ? check.findTargets : check.thatTargets;
      // Added before its numbers are read, so they land in the stored element.
      targets.push_back(std::move(target));
      const std::size_t after = c.pos;
      SkipWhite(c);
      // Only a look ahead. A '/' after the name commits to /Optimized and /ErrorTol, both
      // required; a name with no '/' after it keeps 0 for both.
      const bool valuesFollow = c.pos < c.text.size() && c.text[c.pos] == '/';
      c.pos = after;
      if (valuesFollow && ParseTargetValues(targets.back(), c)) return 1;
    } else if (SameWord(word, "PercentError")) {
      if (ExpectEquals(c, "/PercentError Value")) return 1;
      if (ParseOptionNumber(&check.percentError, c, "/PercentError")) return 1;
      check.hasPercentError = 1;
      SkipWhite(c);
      if (c.pos < c.text.size() && c.text[c.pos] == '/') ++c.pos;  // "/" before ErrorTol is optional
      if (!SameWord(CopyIdentifier(c.text, c.pos, kMaxOptionText), "ErrorTol"))
        return ReportSyntaxError(c, "Error missing /ErrorTol for /PercentError\n");
      if (ExpectEquals(c, "/ErrorTol Value")) return 1;
      if (ParseOptionNumber(&check.percentErrorTol, c, "/ErrorTol")) return 1;
    } else {
      c.pos = slash;
      break;
    }
  }
  if (check.findTargets.empty() && check.thatTargets.empty() && !check.hasPercentError)
    return ReportSyntaxError(c, "Error need at least one /Find, /That or /PercentError for /" +
                                    AutoRunAnalysisName(true, analysis) + "\n");
  return 0;
}

// The cursor of a list: its label, and its width raised to fit the label.
template <class List>
OptionCursor StartList(List& list, std::string_view text, std::size_t pos) {
  // A label of 7 characters needs a width of 10; a width that is already larger stays.
  list.labelWidth = std::max(list.labelWidth, static_cast<int>(list.label.size()) + 3);
  // The cursor keeps a view of the text, so the caller's string must outlive the parse and stay
  // unchanged.
  return OptionCursor{text, pos, list.label, list.labelWidth};
}

}  // namespace

AutoRunWcList& AutoRunWcChecks() {
  static AutoRunWcList list;
  return list;
}

AutoRunOptimizeList& AutoRunOptimizeChecks() {
  static AutoRunOptimizeList list;
  return list;
}

void ResetAutoRunCheckLists() {
  AutoRunWcChecks().runs.clear();
  AutoRunWcChecks().labelWidth = 0;
  AutoRunOptimizeChecks().checks.clear();
  AutoRunOptimizeChecks().labelWidth = 0;
}

int AutoRunWcOutput::AddCheck(int method, OptionCursor& c) {
  // Stored first, so the addresses passed below point at the element in the vector; nothing is
  // appended while they are in use.
  checks.push_back(AutoRunWcCheck{0, 0, method});
  return ReadValueAndTolerance(c, "Value", &checks.back().value, &checks.back().errorTol);
}

int AutoRunWcRun::AddOutput(std::string expression, OptionCursor& c) {
  // The position is the method number: "EVA_HIGH" at index 3 is kEvaHigh. Reordering one without
  // the other would file checks under the wrong method.
  static constexpr std::string_view kMethods[] = {"RSS_LOW",  "RSS_HIGH", "EVA_LOW",
                                                  "EVA_HIGH", "MCA_LOW",  "MCA_HIGH"};
  outputs.push_back(AutoRunWcOutput{std::move(expression), {}});
  std::string word;
  std::size_t slash = 0;
  while (ReadSwitchWord(c, &word, &slash)) {
    int method = -1;
    for (int m = 0; m < 6; ++m)
      if (SameWord(word, kMethods[m])) method = m;
    if (method < 0) {
      c.pos = slash;
      break;
    }
    if (outputs.back().AddCheck(method, c)) return 1;
  }
  if (outputs.back().checks.empty())
    return ReportSyntaxError(c, "Error following an /Output=\"" + outputs.back().expression +
                                    "\" there must be one of the following: "
                                    "/RSS_LOW,/RSS_HIGH,/EVA_LOW,/EVA_HIGH,/MCA_LOW, or /MCA_HIGH\n");
  return 0;
}

int ParseWcOptions(std::string_view text, std::size_t& pos) {
  static constexpr AnalysisWord kWords[] = {{"T", 0}, {"A", 1}, {"D", 2}, {"DCOP", 9}};
  OptionCursor c = StartList(AutoRunWcChecks(), text, pos);
  const int rc = ParseAnalysisBlocks(c, kWords, std::size(kWords), "/T,/A,/D or /DCOP",
                                     [&c](int analysis) { return ParseWcAnalysis(analysis, c); });
  // Handed back after a failure too, so the caller can tell what text was left.
  pos = c.pos;
  return rc;
}

int ParseOptimizeOptions(std::string_view text, std::size_t& pos) {
  static constexpr AnalysisWord kWords[] = {{"T", 0}, {"A", 1}, {"D", 2}, {"DYAC", 6}, {"DYDC", 7}};
  OptionCursor c = StartList(AutoRunOptimizeChecks(), text, pos);
  const int rc = ParseAnalysisBlocks(c, kWords, std::size(kWords), "/T,/A,/D,/DYAC or /DYDC",
                                     [&c](int analysis) { return ParseOptimizeAnalysis(analysis, c); });
  pos = c.pos;
  return rc;
}

int ParseOptionNumber(double* result, OptionCursor& c, const std::string& message) {
  static constexpr std::string_view kStops = "/\"(),={|}";
  const std::size_t start = c.pos;
  // The stop characters are never part of a number: "1k/ErrorTol=5" yields "1k" and leaves the
  // cursor on '/'. An expression here therefore cannot contain a division or parentheses.
  while (c.pos < c.text.size() && !IsWhite(c.text[c.pos]) &&
         kStops.find(c.text[c.pos]) == std::string_view::npos)
    ++c.pos;
  const std::string word(c.text.substr(start, c.pos - start));
  std::string error;
  double value = 0;
  if (word.size() > kMaxOptionText)
    error = "Error: longer than 99 characters";
  else
    value = EvaluateTextDefault(word.c_str(), &error);
  // *result is written on success alone; after an error the caller's field keeps its old value.
  if (error.empty()) {
    *result = value;
    return 0;
  }
  // An evaluator text that already begins with "Error" is not given a second one.
  if (!str_starts_nocase(error, "Error")) error = "Error: " + error;
  return ReportSyntaxError(c, error + " for " + message + "\n");
}

int ExpectEquals(OptionCursor& c, const std::string& what) {
  SkipWhite(c);
  if (c.pos < c.text.size() && c.text[c.pos] == '=') {
    ++c.pos;
    // Leaves the cursor on the first character of the value, which the callers test or read
    // without skipping.
    SkipWhite(c);
    return 0;
  }
  return ReportSyntaxError(c, "Error missing '=' for " + what + "\n");
}

}  // namespace orvx
