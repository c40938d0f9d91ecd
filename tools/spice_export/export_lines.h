// The line list of an exported netlist: every section appends records, the
// device lines of each group are sorted, and the list is written in one
// pass at the end, long lines folded for the dialect.
#pragma once

#include <cstdarg>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

struct ExportLine {
  std::unique_ptr<std::string> text;  // null only by fault
  int group = 0;                      // 0 literal text, 1 top level, 2.. macro instances
  bool sortable = true;
};

struct ExportLineList {
  std::list<ExportLine> lines;
  int highestGroup = 1;
  bool powerFunctionUsed = false;
  // Model entries whose op-amp subcircuit is written (each once an export).
  std::vector<int> writtenOpAmpModels;
};

// New empty record, sortable.
ExportLine* AppendExportRecord(ExportLineList& list, int group);
// New record holding a copy of text, group 0.
ExportLine* AppendExportText(ExportLineList& list, std::string_view text);
// New record formatted printf-style.
ExportLine* AppendExportLine(ExportLineList& list, int group, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void FreeExportLines(ExportLineList& list);

// Within each group 0 to the highest, the sortable records starting with a
// letter are put in natural order (C1, R2, R10); every other record keeps
// its place.
void SortExportLines(ExportLineList& list);

// Appends text to out folded to width: pieces after the first begin
// "\n+ " ("\n* " on comment lines). SPICE2G text is upper-cased first.
void FoldExportLine(std::string& out, int dialect, std::string_view text, int width);

// The whole text of the list: the first record as it stands ("\n***\n"
// when it has none), the power function when the list used it, the rest
// folded (the groups verbatim says so are copied unchanged) and, with the
// trailer, ";$SpiceType=<dialect>".
std::string ExportListText(ExportLineList& list, int dialect, int width, bool trailer,
                           const std::function<bool(int group)>& verbatim = {});

// Writes the list's text to path through a temporary file and one rename;
// a failure is reported with the path and its code returned.
int WriteExportFile(ExportLineList& list, const std::string& path, int dialect, int width,
                    const std::function<bool(int group)>& verbatim = {});

class CTextFile;
// Writes the list's text, without the trailer, into an open sink (a library
// file that receives several subcircuits): the sink's write result.
int WriteExportFile(ExportLineList& list, CTextFile& sink, int dialect, int width,
                    const std::function<bool(int group)>& verbatim = {});

// One .FUNC or .PARAM line of a definition for the dialect; head is the
// name, with its argument list for a function.
std::string DefinitionLineText(int dialect, std::string_view head, std::string_view value, bool function);

}  // namespace orvx
