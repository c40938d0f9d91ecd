// The AutoRun report as the option parsers and checks see it: the report
// file, whether it is being written, and whether a syntax error was already
// reported for the current command (the runner then adds no second, generic
// message). The runner opens and closes the file.
#pragma once

#include <string>

namespace orvx {

class CTextFile;

struct AutoRunReportState {
  CTextFile* file = nullptr;  // not owned
  bool writing = false;
  bool syntaxErrorReported = false;
};
AutoRunReportState& AutoRunReport();

// Writes text when the report is being written.
void WriteAutoRunReport(const std::string& text);

// "WC /" or "OPTIMIZE /" and the analysis word: 0 "T", 1 "A", 2 "D", 3 "HD",
// 4 "ID", 5 "STABILITY", 6 "DYAC", 7 "DYDC", 9 "DCOP".
std::string AutoRunAnalysisName(bool optimize, int analysis);

}  // namespace orvx
