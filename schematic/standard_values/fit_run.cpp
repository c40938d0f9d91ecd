/*
 * Turns the counters of a fit run into report text, namely a part-count table for one kind and the
 * boxed summary. Each table adds its total to the run and the summary prints that sum, so the
 * tables have to be made before the header text, although the header heads the report. The
 * command's settings are a single object made on first use.
 */
#include "schematic/standard_values/fit_run.h"

#include <algorithm>
#include <cstdio>

namespace orvx {

namespace {

// 38 characters of text and 4 on either side make 46, the length of the star rows; a longer text
// pushes the right star out.
void AppendBoxed(std::string& text, const std::string& line) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "*   %-*s   *\r\n", 38, line.c_str());
  text += buffer;
}

std::string Printed(const char* format, auto value) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

FitCommandSettings& FitSettings() {
  static FitCommandSettings settings;
  return settings;
}

void FitRun::PartCountText(std::string& text, int kind) {
  if (partList.Empty()) return;
  // 5 is the length of "Total", so the last row lines up even when the value texts are shorter.
  int width = 5;
  for (const PartCount& entry : partList.Entries()) width = std::max(width, static_cast<int>(entry.text.size()));
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s part count:\r\n", FitKindName(kind));
  text += buffer;
  int total = 0;
  for (const PartCount& entry : partList.Entries()) {
    std::snprintf(buffer, sizeof buffer, "%-*s %d\r\n", width, entry.text.c_str(), entry.count);
    text += buffer;
    total += entry.count;
  }
  std::snprintf(buffer, sizeof buffer, "%-*s %d\r\n\r\n", width, "Total", total);
  text += buffer;
  totalParts += total;
}

std::string FitRun::HeaderText() const {
  const std::string stars(46, '*');
  std::string text = stars + "\r\n";
  AppendBoxed(text, "Fit To Standard Values Command Results");
  AppendBoxed(text, Printed("Method = %s", useCombinations ? "Combinations" : "Single"));
  AppendBoxed(text, Printed("Matched parts = %d", matchedParts));
  if (unmatchedValues) AppendBoxed(text, Printed("Unmatched values = %d", unmatchedValues));
  AppendBoxed(text, Printed("Total parts required = %d", totalParts));
  AppendBoxed(text, Printed("Largest matching error = %.2g%%", largestError));
  text += stars + "\r\n";
  return text;
}

}  // namespace orvx
