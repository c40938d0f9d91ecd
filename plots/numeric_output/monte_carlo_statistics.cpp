/*
 * Turns the values of a Monte Carlo window into a text report and has it opened as a document.
 * MonteCarloStatistics drives the path: it derives the file name from the circuit, lets
 * ReplaceFileWith run WriteMonteCarloStatistics, and calls the registered opener only after that
 * succeeded. The statistics are computed from the values on each write and not kept. The opener is
 * the one piece of state held here, so it has to be set before a report can appear in a window.
 */
#include "plots/numeric_output/monte_carlo_statistics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/lists/doc_list.h"
#include "core/numbers/engineering_numbers.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"
#include "engine/analysis/documents/page_header.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/thread.h"
#include "plots/curves/branch_titles.h"

namespace orvx {
namespace {

// Built on first use, so it can be set or read whatever the order in which static objects are
// initialized. It starts as an empty function.
StatisticsDocumentOpener& Opener() {
  static StatisticsDocumentOpener opener;
  return opener;
}

std::string ValueText(const FormatSpec& format, double value) {
  return std::string(str_trim_blanks(FormatNumber(value, format.digits, format.letter, 0)));
}

// The texts put in place of the "%s" fields of a table string in turn
// ("%%" is a percent sign); the string is never used as a printf format, so
// a text with other fields cannot read past its arguments.
std::string FillFields(std::string_view format, std::initializer_list<std::string> texts) {
  // Inserted texts are not scanned again, so a percent sign inside one stays as it is. "%s/%s"
  // with "1" and "2" gives "1/2"; a "%s" beyond the last text gives nothing, and a lone "%" or
  // another field such as "%d" is copied unchanged.
  std::string out;
  auto next = texts.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == '%')) {
      if (format[i + 1] == '%')
        out += '%';
      else if (next != texts.end())
        out += *next++;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

// 120 goes 120, 12, 1, 0 and gives 3; zero gives 0.
int DecimalDigits(int n) {
  int digits = 0;
  for (; n > 0; n /= 10) ++digits;
  return digits;
}

std::string RunTitle(CG2DDoc& plot, int run) {
  BranchTitleState state;
  CThread* context = GetDocThread(plot.ownerDoc);
  FillTitleStateFromRun(plot, state, context);
  TitleExpansion options;
  // Runs count from 1 and branches from 0, so run 1 is branch 0. The state's branch is set after
  // the fill, so the requested run stands whatever the fill stored.
  options.branch = run - 1;
  state.currentBranch = run - 1;
  const std::optional<std::string> title = OutputBranchTitle(plot, state, nullptr, 0, options);
  return title ? std::string(str_trim_blanks(*title)) : std::string();
}

}  // namespace

MonteCarloSummary SummarizeMonteCarloValues(const std::vector<double>& values) {
  MonteCarloSummary s;
  // Leaving here keeps front() off an empty vector and avoids dividing by zero below.
  if (values.empty()) return s;
  // From the first value: data all beyond +-1e18 keep their true extremes.
  s.minimum = s.maximum = values.front();
  double sum = 0;
  for (double v : values) {
    s.minimum = std::min(s.minimum, v);
    s.maximum = std::max(s.maximum, v);
    sum += v;
  }
  const double n = static_cast<double>(values.size());
  s.mean = sum / n;
  double squares = 0;
  // A second pass, since the mean must be known first. The sum is divided by n, not n - 1: 1, 2, 3
  // have mean 2 and squares 2, giving sqrt(2/3), about 0.816; a single finite value gives 0.
  for (double v : values) squares += (s.mean - v) * (s.mean - v);
  s.deviation = std::sqrt(squares / n);
  return s;
}

void WriteStatisticsLine(const MonteCarloValues& values, CTextFile& file, std::string_view name) {
  // The precision bounds the read, because a string_view need not end in a null character.
  file.Printf(" %.*s\n", static_cast<int>(name.size()), name.data());
  const MonteCarloSummary s = SummarizeMonteCarloValues(values.values);
  const FormatSpec& f = values.format;
  const std::string line = FillFields(
      ProgramString(kStrMonteCarloStatistics),
      {ValueText(f, s.minimum), ValueText(f, s.mean), ValueText(f, s.maximum), ValueText(f, s.deviation)});
  file.WriteText(line.c_str());
  file.WriteText("\n");
}

int WriteMonteCarloStatistics(CG2DDoc& plot, const MonteCarloValues& values, CTextFile& file) {
  CThread* context = GetDocThread(plot.ownerDoc);
  const int width = context ? NumericOutputWidth(*context) : 80;
  const NumericOutputSettings& settings = plot.numericOut.settings;
  file.WriteText(PageHeaderText(PageHeader{settings.headerLeft, settings.headerCenter, settings.headerRight},
                                &plot, true, width, true)
                     .c_str());
  const int n = static_cast<int>(values.values.size());
  file.PrintfCentered(width, "%d Runs", n);
  file.WriteText("\n\n");
  file.PrintfCentered(width, "%s", "Summary");
  WriteStatisticsLine(values, file, values.functionName);
  file.WriteText("\n\n");
  file.PrintfCentered(width, "%s", std::string(ProgramString(kStrMonteCarloValues)).c_str());
  // The largest index sets the column width, so the separators line up: with 120 values, index 7
  // is padded to three characters.
  const int w = DecimalDigits(n);
  for (int i = 1; i <= n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    const std::string text = ValueText(values.format, values.values[at]);
    // The run list may be shorter than the values; a value without an entry takes its own position
    // as its run number.
    const int run = at < values.runs.size() ? values.runs[at] : i;
    const std::string title = RunTitle(plot, run);
    file.Printf(" %-*d%c%s %s\n", w, i, plot.separator, text.c_str(), title.c_str());
  }
  // This status becomes the writer's result inside ReplaceFileWith.
  return file.status;
}

void SetStatisticsDocumentOpener(StatisticsDocumentOpener opener) { Opener() = std::move(opener); }

CDoc* MonteCarloStatistics(CG2DDoc& plot, const MonteCarloValues& values, std::string* path) {
  CCTDoc* circuit = plot.ownerDoc;
  if (!circuit) return nullptr;
  const std::string name = BuildAnalysisFilePath(circuit, "MC", false);
  // Set before writing, so the caller has the name even when the write fails or nothing opens the
  // file; without a circuit it is left untouched.
  if (path) *path = name;
  CTextFile file;
  const int code = ReplaceFileWith(name, file, [&] { return WriteMonteCarloStatistics(plot, values, file); });
  if (code) {
    ReportNumericOutputFailure(code, name);
    return nullptr;
  }
  // Calling an empty std::function would throw. The report is already on disk at this point, so
  // null here does not mean that writing failed.
  if (!Opener()) return nullptr;
  CDoc* document = Opener()(name, kOpenStatisticsFlags);
  // Added to the flags the opener set, not put in their place.
  if (document) document->flags |= kStatisticsDocumentFlags;
  return document;
}

}  // namespace orvx
