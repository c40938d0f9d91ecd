// What the model library window decides without being a window: its
// control ids, the type it opens on, the grid's columns and visible cells,
// how a cell shows its value and stores a typed one, the names of copied
// models and the status-line help of a cell.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/commands/command_ids.h"

namespace orvx {

class CLBRDoc;
class IModelCheckOwner;
struct LibraryModel;

// Controls of the window.
inline constexpr int kLbrTypeSelector = 12460;
inline constexpr int kLbrNameList = 12461;
inline constexpr int kLbrMemo = 12462;
inline constexpr int kLbrName = 12463;
inline constexpr int kLbrScrollBar = 12464;
inline constexpr int kLbrAdd = 12465;
inline constexpr int kLbrDelete = 12466;
inline constexpr int kLbrMerge = 12467;
inline constexpr int kLbrCopy = 12468;
inline constexpr int kLbrPack = 12469;
inline constexpr int kLbrFind = 12470;
inline constexpr int kLbrParameters = 12471;
inline constexpr int kLbrCellLabel = 1000;  // 1000 + i: the name of cell i
inline constexpr int kLbrCellValue = 2000;  // 2000 + i: the value of cell i
inline constexpr int kLbrShowBinning = 3010;
inline constexpr int kLibraryCellCount = 110;
// The cells' keys as the window's commands, and its focus accelerators.
inline constexpr int kMsgDeleteLibraryModel = 14062;
inline constexpr int kLibraryNameLimit = 23, kLibraryMemoLimit = 41, kLibraryCellTextLimit = 30;

// The library type with the most models, the lowest index on a tie; the
// first library type for an empty library.
int MostPopulatedLibraryType(const CLBRDoc& library);

// The grid's measures, taken from the view's font.
struct LibraryGridMetrics {
  int widest = 8;       // the widest character
  int lineHeight = 16;  // text height plus external leading
  int scrollBarWidth = 16;
  // The widest parameter name of the type shown; a name wider than the
  // labels' own width widens them and moves the value cells right.
  int longestName = 0;
  int EditHeight() const { return lineHeight * 3 / 2; }
  int ButtonRowHeight() const { return lineHeight * 22 / 10; }
  int LabelWidth() const { return std::max(widest * 17 / 2 - 8, longestName); }
  int ValueOffset() const { return LabelWidth() + 8; }
  int ValueWidth() const { return widest * 7; }
  int ColumnPitch() const { return ValueOffset() + ValueWidth() + 2 * widest; }
  int RowPitch() const { return EditHeight() + 4; }
};
// Columns for a grid starting at gridLeft in a client width: the largest of
// 4, 3 and 2 whose last value edit and the scroll bar still fit, else 1.
int LibraryGridColumns(const LibraryGridMetrics& m, int width, int gridLeft);
// Cells visible between gridTop and clientBottom: whole rows, no more than
// the shown parameters (rounded up to whole rows), at most 110.
int LibraryVisibleCells(const LibraryGridMetrics& m, int columns, int gridTop, int clientBottom, int shown);

// A cell's text (the value as .MODEL text shows it) and whether it is the
// parameter's default (shown in the normal font, else bold).
std::string LibraryCellText(const LibraryModel& model, int parameter);
bool LibraryCellIsDefault(const LibraryModel& model, int parameter);
// Whether a typed text can be stored in the parameter's cell: text
// parameters have no cell of their own in a library.
bool LibraryCellEditable(int type, int parameter);

// Stores the text typed into a cell: "undefined" gives the not-given value
// when the default is not given; any other text is evaluated (an
// expression in braces) and checked against the parameter's rules, with
// LEVEL matching the model type under levelCheck. A refused or unreadable
// value is reported to the owner and nothing is stored. modified reports a
// change the file would show.
struct LibraryCellStore {
  bool stored = false;
  bool modified = false;
};
LibraryCellStore StoreLibraryCellText(LibraryModel& model, int parameter, std::string_view typed,
                                      IModelCheckOwner* owner, bool levelCheck);

// A model name as typed into the name edit: at most 23 characters, cleaned
// with "_" for what a model name cannot hold.
std::string CleanLibraryModelName(int type, std::string_view typed);
// The copy's name before it is made unique: within the same library the
// name cut to 18 characters with "_copy".
std::string LibraryCopyName(std::string_view source, bool sameLibrary);
// A name no model of the type in the library has: the name, then with 1,
// 2, 3 ... appended; once a candidate would pass 22 characters the stem
// becomes "new" (the counter goes on). A stem over 23 characters stays.
std::string UniqueLibraryModelName(const CLBRDoc& library, int type, const std::string& name);

// The status line over a value cell: "%-12s:%s" with the parameter's name
// and description, LEVEL with the levels of the type; empty for none.
std::string LibraryCellHelp(int type, int parameter);

}  // namespace orvx
