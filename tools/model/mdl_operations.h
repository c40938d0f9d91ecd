// Document-level operations of the model program window that need no
// window: sorting, deleting and re-typing parts, editing a graph's data
// rows, unit and polarity changes, flag copies, the template list, the
// fill sweeps, the graph order, the delimited-text splitter with the special
// paste, and the data export to a text file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "tools/model/mdl_document.h"
#include "tools/model/mdl_limits.h"

namespace orvx {

inline constexpr int kErrMdlTooManyFillPoints = 7406;
inline constexpr int kErrMdlTooManyPasteColumns = 7421;
inline constexpr int kErrMdlFillStep = 13281;
inline constexpr int kErrMdlFillFrom = 13282;
inline constexpr int kErrMdlFillTo = 13283;
inline constexpr int kErrMdlFillList = 13287;
inline constexpr int kMdlMaxFillPoints = 1000;
inline constexpr double kOerstedToAmperePerMetre = 79.57747154594767;  // 1000 / (4 pi)

// ---------------------------------------------------------------- parts

// Name order of the sort: names split into leading digits, letters, digits
// and the rest; digit pieces compare as numbers (an empty one as
// 2147483647), the others without case; unnamed parts last.
int CompareMdlPartNames(const std::string& a, const std::string& b);
// Sorts the parts by name and makes the first current; marks modified.
void SortMdlParts(CMDLDoc& doc);
// Removes the current part: the one after it becomes current, else the new
// last one, else none.
void DeleteCurrentMdlPart(CMDLDoc& doc);
// N and P type swap for bipolar, MOSFET and JFET parts; false for others.
bool ChangeMdlPolarity(CMDLDoc& doc, MdlPart& part);
// Converts the core part's current graph between Gauss-Oersted and
// Tesla-A/M and inverts its unit flag; false for other parts.
bool ChangeMdlCoreUnits(CMDLDoc& doc, MdlPart& part);
// The current graph's local-settings (logFlag false) or log-error flag to
// every graph of every part (all) or to the graph of the same index in
// every part of the current part's type.
void CopyMdlGraphFlag(CMDLDoc& doc, bool logFlag, bool all);
// Adds (part name, document path) to the template list unless an entry
// with both equal (without case) is there; true when added. The caller
// writes the limits file.
bool AddMdlPartToTemplates(const MdlPart& part, const std::string& documentPath);

// Reads another model program file and appends its parts; the first part
// becomes current when none was. Read into a document of its own, so a
// failing read leaves this one as it was. 0, or the reader's code reported
// with the file; success reports message 15416 with both paths.
int MergeMdlFile(CMDLDoc& doc, const std::string& path, const std::string& documentPath);
inline constexpr int kMsgMdlMerged = 15416;

// The template dialog's edits of the program-wide template list: entries
// are deleted from the list at once, Cancel puts back the list as it was
// when the dialog opened, OK keeps it (the caller writes the limits file).
class MdlTemplateListEdit {
 public:
  MdlTemplateListEdit();
  bool Delete(int index);
  void Cancel();
  // OK: in pick mode (0) a selected entry makes a new part of doc from that
  // template; 0 or LoadTemplatePart's code.
  int Ok(int mode, int selected, CMDLDoc& doc);

 private:
  std::vector<MdlTemplate> saved_;
};

// ---------------------------------------------------------------- graphs

// Deletes data row r of the graph (0 <= r < count); false otherwise.
bool DeleteMdlDataRow(MdlGraph& graph, int row);
// Graph entry g toggled in the window's graph menu.
void ToggleMdlGraphShown(CMDLDoc& doc, int graph);
// Rearranges the graphs: the graph with old index i goes to map[i]; false
// when map is not a permutation of the graph indices.
bool ApplyMdlGraphOrder(MdlPart& part, const std::vector<int>& map);
// The order map after the list shows the old indices in listOrder.
std::vector<int> MdlGraphOrderMap(const std::vector<int>& listOrder);

// One group of the fill dialog: kind 0 log, 1 linear, 2 list.
struct MdlFillGroup {
  int kind = 1;
  std::string from, to, step, list;
};
// The values of a group: 0 or the code of the first fault.
int BuildMdlFillSweep(const MdlFillGroup& group, std::vector<double>& values);
// Fills the graph: first-column values, for three columns repeated for each
// third-column value; 0 or the code (the graph unchanged on a code).
int FillMdlGraphData(CMDLDoc& doc, MdlGraph& graph, const MdlFillGroup& first, const MdlFillGroup& third);

// After the settings dialog on the program-wide record: normalise it and
// size every graph's method results of the documents to its settings.
void ApplyGlobalMdlSettings(const std::vector<CMDLDoc*>& documents);
// The same after the dialog on a graph's own record.
void ApplyLocalMdlSettings(MdlGraph& graph);

// ---------------------------------------------------------------- text

struct DelimitedTextSettings {
  bool tab = false, semicolon = false, comma = false, blank = false;
  char other = 0;      // 0: none
  bool merge = false;  // consecutive separators count as one
  bool skip = false;   // separators at the start of a line are skipped
  int startRow = 1;    // first row whose separators split cells, from 1
};
using DelimitedCell = std::function<void(int column, int row, const std::string& cell)>;
inline constexpr int kMaxDelimitedCell = 199;
// Splits text into cells (at most 199 characters each); a last line
// without a line end gives no cell.
void ParseDelimitedText(const std::string& text, const DelimitedTextSettings& settings, const DelimitedCell& cell);
// The number of data columns of the text: the widest row at or after the
// start row.
int CountDelimitedColumns(const std::string& text, const DelimitedTextSettings& settings);
// Pastes the text into the graph's columns: 0, or 7421 when it has more
// columns than the graph (nothing changed).
int PasteMdlGraphText(CMDLDoc& doc, MdlGraph& graph, std::string text, const DelimitedTextSettings& settings);

// What the window shows next to the part's data, for the export.
struct MdlExportTexts {
  std::string documentPath;
  std::string typeText;
  std::string headerCaptions[4];  // name, source, memo, author
  std::string analysisCaption, analysisName, circuitCaption;
  std::string parameterCaption;
  std::string conditionCaption;
  std::string conditionLabels[3];
  std::string conditionTexts[3];
  std::vector<std::string> parameterNames, parameterTexts;
};
// The export's rows in order (an empty row is a line end alone); a cell is
// a text, or a data value as a number.
struct MdlExportCell {
  std::string text;
  bool number = false;
  double value = 0;
};
using MdlExportRow = std::vector<MdlExportCell>;
std::vector<MdlExportRow> MdlExportRows(const MdlPart& part, const MdlGraph& graph,
                                        const MdlExportTexts& texts);
// The export file name a separator implies: ".csv" for ",", a ".csv" name
// becomes ".txt" for any other.
std::string MdlExportFileName(const std::string& name, char separator);
// Writes the graph with the part's texts to a delimited text file through a
// temporary file and one rename: 0 or the code (reported with the path).
int ExportMdlGraphData(const MdlPart& part, const MdlGraph& graph, const MdlExportTexts& texts,
                       const std::string& path, char separator);

}  // namespace orvx
