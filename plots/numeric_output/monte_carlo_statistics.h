// The statistics summary of a Monte Carlo window: the number of runs, the
// minimum, mean, maximum and standard deviation of the performance values,
// then every value with the title of its run, written to the circuit's
// analysis file with the letters "MC" and opened as a text document.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile/number_format.h"

namespace orvx {

class CDoc;
class CG2DDoc;
class CTextFile;

inline constexpr int kStrMonteCarloValues = 13951;
inline constexpr int kStrMonteCarloStatistics = 13956;
inline constexpr int kOpenStatisticsFlags = 18;
inline constexpr int kStatisticsDocumentFlags = 0x34;

// What a Monte Carlo window holds: one value per run of its performance
// function (index 0 is the first value), the run each came from.
struct MonteCarloValues {
  std::string functionName;
  std::vector<double> values;
  std::vector<int> runs;
  // Where a performance function took each value (X positions; may be
  // empty).
  std::vector<double> x1, x2;
  // Why the function could not be evaluated (set by sources that say).
  std::string error;
  FormatSpec format;
};

// Population statistics; all four 0 without values.
struct MonteCarloSummary {
  double minimum = 0, mean = 0, maximum = 0, deviation = 0;
};
MonteCarloSummary SummarizeMonteCarloValues(const std::vector<double>& values);

// " name" and the line of string 13956 with the four statistics.
void WriteStatisticsLine(const MonteCarloValues& values, CTextFile& file, std::string_view name);

// The whole report for the active plot document into file: the page header,
// the counts, the statistics and one line per value (" %-*d%c%s %s").
int WriteMonteCarloStatistics(CG2DDoc& plot, const MonteCarloValues& values, CTextFile& file);

// The document layer opens the written file (flags 18) as a text window;
// headless nothing is opened.
using StatisticsDocumentOpener = std::function<CDoc*(const std::string& path, int openFlags)>;
void SetStatisticsDocumentOpener(StatisticsDocumentOpener opener);

// Writes the report beside the circuit of the plot document and opens it:
// the opened document (flags 0x34), or null when there is no circuit, the
// file could not be written (the failure is reported) or nothing opens it.
// *path receives the file's name when given.
CDoc* MonteCarloStatistics(CG2DDoc& plot, const MonteCarloValues& values, std::string* path = nullptr);

}  // namespace orvx
