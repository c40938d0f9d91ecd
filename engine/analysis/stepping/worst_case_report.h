// The worst-case report: each row's texts for an output, the row order, the
// text report with its tables and result blocks, the status texts, the
// report file's name, the message sink of a calculation and the result
// check of a batch run. Without a spreadsheet program the report goes on
// without its workbook mirror (7500).
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/stepping/worst_case_calc.h"

namespace orvx {

// Labels of the result lines.
inline constexpr int kStrEvaLow = 16940;
inline constexpr int kStrEvaHigh = 16941;
inline constexpr int kStrRssLow = 16942;
inline constexpr int kStrRssHigh = 16943;
inline constexpr int kStrMcaLow = 16944;
inline constexpr int kStrMcaHigh = 16945;
inline constexpr int kStrNominalHeading = 16946;
inline constexpr int kStrToleranceHeading = 16932;
inline constexpr int kStrSensitivityHeading = 16934;
inline constexpr int kStrLowHeading = 16956;
inline constexpr int kStrHighHeading = 16957;
inline constexpr int kStrNoTolerances = 16961;
inline constexpr int kMsgNoSpreadsheet = 7500;

// The spreadsheet mirror of the report: labels left-aligned, values
// right-aligned, spanning headings centred with a medium border, and the
// application made visible (dispatch id 1210) at the end. This platform
// has no spreadsheet program to drive, so the workbook never opens: the
// report says so once (7500) and goes on without it.
inline constexpr int kXlLeft = -4131;
inline constexpr int kXlRight = -4152;
inline constexpr int kXlCenter = -4108;
inline constexpr int kXlMedium = -4138;
inline constexpr int kXlVisibleDispatchId = 1210;
// A new workbook with its sheet named; false when none can be made.
bool OpenWorstCaseWorkbook(const std::string& sheet);

// "Histogram for %s not found", "Histogram has no data", "User hit Esc",
// "Error"; empty for 0.
std::string WorstCaseStatusText(int code, const std::string& output);

// "%s%*s%*s": three blanks, then text centred in width (counted with them).
std::string PrintCentered(const std::string& text, int width);
// Widens a column pair under a heading of span characters.
void WidenPair(int span, int* left, int* right);

// The report file: the document's path with OWC (operating point), TWC,
// AWC or DWC (analysis kinds 0, 1, 2); OUT when the path already has it.
std::string WorstCaseReportPath(const std::string& documentPath, bool operatingPoint, int analysisKind);

// The names listed by the sensitivity warning and the two notes.
struct SensitivityWarnings {
  std::string names;
  bool outputZero = false;
  bool inputZero = false;
  void Add(const std::string& name);
};

// One row's texts for output o.
void BuildRowTexts(const WorstCaseCalculation& calc, int o, WorstCaseRow& row, SensitivityWarnings& warnings);
// Orders the rows by the settings' sort column, ties by display name.
void SortRows(std::vector<WorstCaseRow>& rows, int sortColumn);

struct WorstCaseReportInfo {
  std::string targetName;  // "DC OP" or the analysis kind's name
  std::string date, time;
  std::string temperature;
  bool batchMode = false;  // no workbook in batch runs
};
// The title's target ("DC OP", "Transient", "AC" or "DC"), today's date in
// the short form of the user's locale, the time, and the temperature.
WorstCaseReportInfo CurrentWorstCaseReportInfo(bool operatingPoint, int analysisKind, double temperature);
// The report text (everything before the run time line). Computes the RSS
// and MCA results of every output; the rows are left sorted.
std::string WriteWorstCaseReport(WorstCaseCalculation& calc, const WorstCaseReportInfo& info);
// The run time line.
std::string WorstCaseRunTimeLine(double seconds);
// Writes text and the run time line through a temporary file: 0 or a code.
int SaveWorstCaseReport(const std::string& path, const std::string& text);

// The message sink: a reported message as it goes into the report.
std::string WorstCaseSinkLine(const WorstCaseCalculation* calc, const std::string& caption,
                              const std::string& text);

// An expected result of a batch entry.
struct WorstCaseExpected {
  std::string output;
  struct Target {
    int kind = 0;  // 0 RSS_LOW .. 5 MCA_HIGH
    double value = 0;
    double tolerance = 0;
  };
  std::vector<Target> targets;
};
// The batch check's error lines, each with prefix padded to width.
std::vector<std::string> CheckWorstCaseResults(const WorstCaseCalculation& calc,
                                               const std::vector<WorstCaseExpected>& expected,
                                               const std::string& prefix, int width);

}  // namespace orvx
