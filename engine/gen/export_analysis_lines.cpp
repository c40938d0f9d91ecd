/*
 * Turns a circuit's analysis limits into SPICE dot statements. Each statement formatter returns
 * one complete line ended by a line feed, or an empty string when a field it needs is missing or
 * its feature is off, so results can be joined without testing them. Limits mostly pass through as
 * the text they were typed in; they are parsed only where a step, a point density or a comparison
 * is derived. The functions share no state and can be called in any order.
 */
#include "engine/gen/export_analysis_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/files/spice_dialect.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/gen/spice_names.h"

namespace orvx {

namespace {

// Text that ParseNumber rejects counts as 0, so a comparison made on it takes its ordinary branch
// and the export goes on.
double NumberOf(const std::string& text) {
  int error = 0;
  const double v = ParseNumber(text.c_str(), &error);
  return error ? 0.0 : v;
}

std::string Formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// Any kind other than AC and DC, an unknown number included, gives TRAN.
const char* ExportAnalysisKeyword(int analysis) {
  return analysis == kAnalysisAC ? "AC" : analysis == kAnalysisDC ? "DC" : "TRAN";
}

// Commas become blanks, so "27,50" gives ".TEMP 27 50". The kSpice2G dialect gets the first entry
// alone, parsed and rewritten with %g, here ".TEMP 27".
std::string ExportTemperatureLine(const ExportAnalysisLimits& limits, int dialect) {
  std::string list = limits.temperature;
  std::replace(list.begin(), list.end(), ',', ' ');
  const std::size_t first = list.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  if (dialect == kSpice2G) {
    // With a single temperature end is npos; the oversized length is then cut by substr at the end
    // of the text.
    const std::size_t end = list.find(' ', first);
    return ".TEMP " + Formatted("%g", NumberOf(list.substr(first, end - first))) + "\n";
  }
  return ".TEMP " + list.substr(first) + "\n";
}

std::string ExportTranLine(const ExportAnalysisLimits& limits) {
  if (limits.stop.empty()) return {};
  const double stop = NumberOf(limits.stop);
  const double start = limits.start.empty() ? 0.0 : NumberOf(limits.start);
  std::string line = ".TRAN ";
  if (stop > start) {
    // A point count of 0 or less counts as 51. The step comes from the stop time alone: 51 points
    // up to 1m give 1m / 50 = 2e-05, while 10 points or fewer give a tenth of the stop time.
    const int points = limits.points > 0 ? limits.points : 51;
    const double step = points < 11 ? stop / 10 : stop / (points - 1);
    line += Formatted("%g ", step);
  } else {
    line += "0 ";
  }
  // The fields are positional, so an empty start must still be written as 0; otherwise the maximum
  // step after it would be read as the start time.
  line += limits.stop + " " + (limits.start.empty() ? std::string("0") : limits.start) + " ";
  if (!limits.maxStep.empty() && NumberOf(limits.maxStep) > 0) line += limits.maxStep + " ";
  if (!limits.operatingPoint) line += "UIC";
  return line + "\n";
}

std::string ExportAcLine(const ExportAnalysisLimits& limits) {
  if (limits.stop.empty() || limits.start.empty()) return {};
  // Two points are the least a sweep is written with. LIN takes this total as it is; DEC needs a
  // density, worked out below.
  int points = std::max(limits.points, 2);
  if (limits.logarithmic) {
    const double stop = NumberOf(limits.stop), start = NumberOf(limits.start);
    // A range that has no usable logarithm (start not above 0, or stop not above start) counts as
    // one decade.
    const double decades = start > 0 && stop > start ? std::log10(stop / start) : 1.0;
    // Converts total points to points per decade: 61 points from 1 to 1e6 are 60 intervals over 6
    // decades, hence 10. Two points over the same range would round 1/6 down to 0, which the outer
    // max lifts to 1.
    points = std::max(1, static_cast<int>(std::lround((points - 1) / std::max(decades, 1e-9))));
  }
  char buffer[500];
  std::snprintf(buffer, sizeof buffer, ".AC %s %d %s %s\n", limits.logarithmic ? "DEC" : "LIN", points,
                limits.start.c_str(), limits.stop.c_str());
  return buffer;
}

// Writes at most two sweeps, the first being required. An unnamed second sweep ends the line.
std::string ExportDcLine(const ExportAnalysisLimits& limits) {
  if (limits.sweeps.empty() || limits.sweeps[0].source.empty()) return {};
  std::string line = ".DC";
  for (std::size_t i = 0; i < limits.sweeps.size() && i < 2; ++i) {
    const ExportAnalysisLimits::Sweep& s = limits.sweeps[i];
    if (s.source.empty()) break;
    line += " " + s.source + " " + s.start + " " + s.stop + " " + s.step;
  }
  return line + "\n";
}

// Curves switched off don't count: only the Y expressions of enabled rows are handed to
// AcNoiseLineNeeded, which decides.
bool AcNoiseRequested(const ExportAnalysisLimits& limits, CThread* context, int dialect) {
  std::vector<std::string> texts;
  for (const ExportCurveRow& row : limits.curves)
    if (row.enabled) texts.push_back(row.yExpression);
  return AcNoiseLineNeeded(context, dialect, texts);
}

std::string ExportNoiseLine(const ExportAnalysisLimits& limits) {
  if (limits.noiseOutput.empty() || limits.noiseInput.empty()) return {};
  // The reference node brings its own comma, giving V(out,ref) with one and V(out) without.
  const std::string reference = limits.noiseReference.empty() ? "" : "," + limits.noiseReference;
  char buffer[100];
  const int n = std::snprintf(buffer, sizeof buffer, ".NOISE V(%s%s) %s 10\n", limits.noiseOutput.c_str(),
                              reference.c_str(), limits.noiseInput.c_str());
  if (n < 0 || n >= static_cast<int>(sizeof buffer)) return {};  // does not fit: left out
  return buffer;
}

// Written for three dialects only. An empty run count becomes 1, and a seed that is empty or
// exactly "0" is left off.
std::string ExportMonteCarloLine(const ExportAnalysisLimits& limits, int analysis, int dialect) {
  if (!limits.monteCarlo || (dialect != kPSpice && dialect != kOrvxSpice && dialect != kAmbiguousSpice))
    return {};
  std::string line = ".MC " + (limits.monteCarloRuns.empty() ? std::string("1") : limits.monteCarloRuns) + " " +
                     ExportAnalysisKeyword(analysis) + " V(1) YMAX";
  if (!limits.monteCarloSeed.empty() && limits.monteCarloSeed != "0") line += " SEED=" + limits.monteCarloSeed;
  return line + "\n";
}

std::string ExportPrintPlotLine(const ExportAnalysisLimits& limits, int analysis, int plotGroup, bool print) {
  std::string items;
  for (const ExportCurveRow& row : limits.curves)
    if (row.enabled && row.plotGroup == plotGroup && !row.yExpression.empty()) items += " " + row.yExpression;
  if (items.empty()) return {};
  return std::string(print ? ".PRINT " : ".PLOT ") + ExportAnalysisKeyword(analysis) + items + "\n";
}

std::string ExportStepLine(const ExportStepRow& row) {
  if (!row.enabled || row.name.empty()) return {};
  // A parameter, or a row without an attribute, steps as "PARAM name"; otherwise name Q1 with
  // attribute BF gives "Q1(BF)".
  const std::string what = row.parameter || row.attribute.empty() ? "PARAM " + row.name
                                                                   : row.name + "(" + row.attribute + ")";
  // In list mode the from field holds the whole list, so "1,2,5" becomes "LIST 1 2 5"; to, step
  // and the logarithmic flag are ignored.
  if (row.list) {
    std::string values = row.from;
    std::replace(values.begin(), values.end(), ',', ' ');
    return ".STEP " + what + " LIST " + values + "\n";
  }
  return ".STEP " + std::string(row.logarithmic ? "DEC " : "LIN ") + what + " " + row.from + " " + row.to + " " +
         row.step + "\n";
}

std::string ExportWatchLine(const ExportAnalysisLimits& limits, int analysis) {
  std::string items;
  for (const std::string& w : limits.watch)
    if (!w.empty()) items += (items.empty() ? "" : " ") + w;
  if (items.empty()) return {};
  return std::string(".WATCH ") + ExportAnalysisKeyword(analysis) + " " + items + "\n";
}

std::string ExportPssLine(const ExportAnalysisLimits& limits) {
  if (!limits.pss) return {};
  return ".PSS N=" + limits.pssPeriods + " I=" + limits.pssIterations + " E=" + limits.pssError + "\n";
}

}  // namespace orvx
