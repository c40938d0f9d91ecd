/*
 * Builds the fixed text around the exported devices as lines on an ExportLineList or as strings
 * for the caller. The writers append in call order and read nothing back from the list, so the
 * caller decides the sequence: header first, closing lines last. The state carried between calls
 * is the step counter of WriteStepLines, which the caller owns and passes again for each analysis.
 * ModelHeadText and UsesPiWord leave the list alone; the netlist writer uses them for its .MODEL
 * lines and for its search for PI.
 */
#include "tools/spice_export/netlist_frame.h"

#include <cctype>

#include "catalog/analysis_kinds.h"
#include "circuit/spice_part_names.h"
#include "core/files/spice_dialect.h"
#include "core/profile/profile_names.h"

namespace orvx {

std::string AnalysisTitleText(const SpiceExportOptions& options) {
  if (options.MakeSubckt) return {};
  std::string text;
  // The table order is the order in the title, whatever order the switches were set in. With
  // Transient and DC on, the text is the two display names with a comma between them, then "
  // Analysis".
  const std::pair<int, int> analyses[] = {{options.Transient, kAnalysisTransient},
                                          {options.AC, kAnalysisAC},
                                          {options.DC, kAnalysisDC},
                                          {options.TF, kAnalysisTransferFunction}};
  for (const auto& [on, kind] : analyses) {
    if (!on) continue;
    if (!text.empty()) text += ",";
    text += LocalizedItemText(kind);
  }
  if (!text.empty()) text += " Analysis";
  return text;
}

void WriteExportHeader(ExportLineList& list, const SpiceExportOptions& options, const ExportHeader& header) {
  const std::string title = AnalysisTitleText(options);
  AppendExportLine(list, 1, "%s %s\n", options.sourcePath.c_str(), title.c_str());
  if (!header.company.empty() || !header.user.empty())
    AppendExportLine(list, 1, "* %s %s\n", header.company.c_str(), header.user.c_str());
  if (!header.dateStamp.empty()) AppendExportLine(list, 1, "* %s\n", header.dateStamp.substr(0, 100).c_str());
  // A dialect without a name gives a null pointer, which must not reach %s.
  const char* name = SpiceTypeName(options.SpiceType);
  AppendExportLine(list, 1, "* Converted From Orvane Source file to %s\n", name ? name : "");
  AppendExportLine(list, 1, "*\n");
  if (header.hasArrays) AppendExportLine(list, 1, "* Error: .Array is not supported by SPICE.\n");
}

void WriteStepLines(ExportLineList& list, int dialect, int analysis, const std::vector<std::string>& steps,
                    int& count) {
  if ((dialect != kPSpice && dialect != kOrvxSpice) || steps.empty()) return;
  const bool own = dialect == kOrvxSpice;
  // Any analysis other than AC and DC gets the transient condition. The steps bring their own line
  // ends, because the format below adds none.
  if (own)
    AppendExportLine(list, 1, ".if analysis=%s\n",
                     analysis == kAnalysisAC   ? "'_AC'"
                     : analysis == kAnalysisDC ? "'_DC'"
                                               : "'_TRANSIENT'");
  for (const std::string& step : steps) {
    // Only one stepping can be active in PSPICE: the first stays.
    AppendExportLine(list, 1, "%s%s", !own && count > 0 ? ";" : "", step.c_str());
    // The count goes up for commented rows too. With two steps for transient and one for AC in
    // PSPICE, it reads 0, 1 and 2 before the rows, so the second and third start with ";".
    ++count;
  }
  if (own) AppendExportLine(list, 1, ".endif\n");
}

void WriteTimePointLine(ExportLineList& list, const std::vector<std::pair<double, double>>& points) {
  if (points.empty()) return;
  ExportLine* line = AppendExportRecord(list, 1);
  *line->text = ".TR";
  // Each %g takes at most 13 characters ("-1.23457e-308"), so a pair needs 28 with its blanks and
  // fits.
  char buffer[64];
  for (const auto& [first, second] : points) {
    std::snprintf(buffer, sizeof buffer, " %g %g", second, first);
    *line->text += buffer;
  }
  *line->text += "\n";
}

void WriteClosingLines(ExportLineList& list, const SpiceExportOptions& options,
                       const std::vector<std::pair<std::string, int>>& partCounts) {
  const int d = options.SpiceType;
  if (!options.MakeSubckt && (d == kPSpice || d == kSpice3 || d == kHSpice))
    AppendExportText(list, ".PROBE\n");
  if (options.Report) {
    AppendExportText(list, "***  Parts Count\n");
    for (const auto& [name, n] : partCounts) {
      if (n == 0) continue;
      char buffer[64];
      // The name is padded or cut to exactly 16 characters, which keeps the counts in one column
      // and the line well inside the buffer.
      std::snprintf(buffer, sizeof buffer, "** %-16.16s %d\n", name.c_str(), n);
      AppendExportText(list, buffer);
    }
  }
  if (!options.MakeSubckt) AppendExportText(list, ".END\n");
}

std::string ModelHeadText(int dialect, const std::string& name, const std::string& akoBase,
                          std::string_view keyword) {
  std::string head = ".MODEL ";
  if (NeedsModelNamePrefix(dialect, name.c_str())) head += "_";
  head += name + " ";
  if (!akoBase.empty()) head += "AKO:" + akoBase + " ";
  head.append(keyword);
  head += " ";
  return head;
}

bool UsesPiWord(std::string_view text) {
  // Writing the bound as i + 1 < size keeps an empty text from wrapping the unsigned subtraction
  // that size - 1 would need.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != 'P' ||
        std::toupper(static_cast<unsigned char>(text[i + 1])) != 'I')
      continue;
    auto wordChar = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    return !(i > 0 && wordChar(text[i - 1])) && !(i + 2 < text.size() && wordChar(text[i + 2]));
  }
  return false;
}

}  // namespace orvx
