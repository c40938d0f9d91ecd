/*
 * Keeps the one report state that the batch runner sets and clears, and drops text sent while no
 * report is open.
 */
#include "shell/services/autorun/autorun_report.h"

#include "core/files/text_file.h"

namespace orvx {

AutoRunReportState& AutoRunReport() {
  static AutoRunReportState report;
  return report;
}

void WriteAutoRunReport(const std::string& text) {
  AutoRunReportState& report = AutoRunReport();
  if (report.writing && report.file) report.file->WriteText(text.c_str());
}

std::string AutoRunAnalysisName(bool optimize, int analysis) {
  static const char* const kWords[] = {"T", "A", "D", "HD", "ID", "STABILITY", "DYAC", "DYDC", "", "DCOP"};
  std::string name = optimize ? "OPTIMIZE /" : "WC /";
  // Index 8 or one outside 0 to 9 leaves the bare prefix; (true, 3) gives "OPTIMIZE /HD".
  if (analysis >= 0 && analysis < 10) name += kWords[analysis];
  return name;
}

}  // namespace orvx
