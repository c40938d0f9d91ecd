// The frame of an exported netlist around the device lines: the title and
// header comments, the stepping rows of each analysis, the time-point line,
// the closing lines and the .MODEL head. Each appends to the line list.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_options.h"

namespace orvx {

// The analyses switched on (Transient, AC, DC, TF) by their display names,
// joined with commas, and " Analysis"; empty with Make SUBCKT on.
std::string AnalysisTitleText(const SpiceExportOptions& options);

struct ExportHeader {
  std::string company;
  std::string user;
  std::string dateStamp;   // empty leaves the stamp out
  bool hasArrays = false;  // the section holds .Array statements
};
// Title line (group 1), company and user, date stamp, the conversion note,
// "*" and the .Array error comment.
void WriteExportHeader(ExportLineList& list, const SpiceExportOptions& options, const ExportHeader& header);

// The .STEP lines of one analysis (PSPICE and the program's own dialect
// only): every line after the first written one of the export (count runs
// over the analyses) is commented out in PSPICE; the program's own dialect
// wraps the analysis's rows in ".if analysis=..." / ".endif".
void WriteStepLines(ExportLineList& list, int dialect, int analysis, const std::vector<std::string>& steps,
                    int& count);

// ".TR" and " %g %g" per pair, the second number first; nothing when empty.
void WriteTimePointLine(ExportLineList& list, const std::vector<std::pair<double, double>>& points);

// ".PROBE" (not for Make SUBCKT; PSPICE, SPICE3, HSPICE), the parts count
// with Report on (type name and count), ".END" (not for Make SUBCKT).
void WriteClosingLines(ExportLineList& list, const SpiceExportOptions& options,
                       const std::vector<std::pair<std::string, int>>& partCounts);

// ".MODEL [_]name [AKO:base ]KEYWORD " for the dialect.
std::string ModelHeadText(int dialect, const std::string& name, const std::string& akoBase,
                          std::string_view keyword);

// True when the first occurrence of "PI" (any case) in the text stands as a
// whole word (neither neighbour a letter or "_").
bool UsesPiWord(std::string_view text);
inline constexpr const char* kPiValueText = "3.14159265358979323846";

}  // namespace orvx
