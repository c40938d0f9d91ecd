// The expected results that follow the circuit file of an AutoRun "/WC" or
// "/OPTIMIZE" command, which make a batch a regression test: the option text
// is parsed into two program-wide lists that the worst-case and optimizer
// runs compare their results with. Syntax errors go to the AutoRun report,
// each line led by the circuit's name in a column of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// Where a parse stands: the option text, the position in it, and the label
// and label column width of the list being parsed.
struct OptionCursor {
  std::string_view text;
  std::size_t pos = 0;
  std::string label;
  int labelWidth = 0;
};

// Worst-case check methods and analysis numbers.
enum AutoRunWcMethod { kRssLow = 0, kRssHigh = 1, kEvaLow = 2, kEvaHigh = 3, kMcaLow = 4, kMcaHigh = 5 };

struct AutoRunWcCheck {
  double value = 0;     // the expected result
  double errorTol = 0;  // the allowed deviation
  int method = 0;
};

struct AutoRunWcOutput {
  std::string expression;  // at most 99 characters
  std::vector<AutoRunWcCheck> checks;
  // Appends a check with the method and reads its "/Value" and "/ErrorTol"
  // items (both required); 0 or 1 on a reported syntax error.
  int AddCheck(int method, OptionCursor& cursor);
};

struct AutoRunWcRun {
  std::vector<AutoRunWcOutput> outputs;
  int analysis = 0;  // 0 transient, 1 AC, 2 DC, 9 DC operating point
  // Appends the output and reads its method blocks (at least one).
  int AddOutput(std::string expression, OptionCursor& cursor);
};

struct AutoRunWcList {
  std::vector<AutoRunWcRun> runs;
  std::string label;  // the circuit's file name
  int labelWidth = 0;
};

struct AutoRunTarget {
  std::string name;  // the parameter of a /Find, the expression of a /That
  double optimized = 0;
  double errorTol = 0;
};

struct AutoRunOptimizeCheck {
  std::vector<AutoRunTarget> findTargets;
  std::vector<AutoRunTarget> thatTargets;
  double percentError = 0;
  int hasPercentError = 0;
  double percentErrorTol = 0;
  int analysis = 0;  // 0 transient, 1 AC, 2 DC, 6 dynamic AC, 7 dynamic DC
};

struct AutoRunOptimizeList {
  std::vector<AutoRunOptimizeCheck> checks;
  std::string label;
  int labelWidth = 0;
};

AutoRunWcList& AutoRunWcChecks();
AutoRunOptimizeList& AutoRunOptimizeChecks();
// Before each AutoRun command: both lists empty, both widths 0.
void ResetAutoRunCheckLists();

// Parse the options at pos of text into their list (whose label the runner
// has set): 0, or 1 after the first syntax error, which is reported into the
// AutoRun report; pos is left where parsing stopped.
int ParseWcOptions(std::string_view text, std::size_t& pos);
int ParseOptimizeOptions(std::string_view text, std::size_t& pos);

// Reads a number at the cursor: the characters up to white space, '/', a
// double quote, a parenthesis, ',', '=', a brace, '|' or the end (at most 99),
// evaluated with engineering suffixes and expressions. 0 with *result set;
// 1 when it does not evaluate (or is longer than 99 characters), with the
// line "label, the evaluator's error, " for ", message" in the report.
int ParseOptionNumber(double* result, OptionCursor& cursor, const std::string& message);

// Skips white space and an '=' with the white space after it: 0; without the
// '=' reports "Error missing '=' for <what>" and returns 1.
int ExpectEquals(OptionCursor& cursor, const std::string& what);

}  // namespace orvx
