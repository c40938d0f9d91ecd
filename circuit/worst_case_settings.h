// The stored data of the worst-case and sensitivity analysis: one
// `WorstCaseSettings` block per target (which outputs, which methods, which
// report tables, the report's number formats) and the circuit's
// `ToleranceTable` of extra tolerances per input (bias Neg/Pos and random
// Rnd, one cell per input and column), with the container operations the
// tolerance dialogs and the circuit-file reader use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/number_format.h"

namespace orvx {

class CProfileFile;

// ---- WorstCaseSettings

// The sixteen one-byte flags of a block, in their stored order.
enum WorstCaseFlag : int {
  kWcDoSens,
  kWcDoRss,
  kWcDoEva,
  kWcDoEvao,
  kWcDoMca,
  kWcEstimate,
  kWcTileWindow,
  kWcInUse,  // the block was used; never a file key
  kWcExcel,
  kWcUpdatePlot,
  kWcPrintRssTable,
  kWcPrintEvaTable,
  kWcPrintMcDetail,
  kWcPrintChange,
  kWcPrintValue,
  kWcPrintPercent,
  kWorstCaseFlagCount
};
// File key of a flag; null for the in-use flag.
const char* WorstCaseFlagKey(int flag);

// The eight report formats, in the order of the format table.
inline constexpr int kWorstCaseFormatCount = 8;
struct WorstCaseFormatRow {
  int button;
  int label;
  const char* key;
  const char* defaultText;
};
const WorstCaseFormatRow& WorstCaseFormatRowAt(int index);
inline constexpr int kWcFormatNominal = 0;
inline constexpr int kWcFormatTolerances = 1;
inline constexpr int kWcFormatParameter = 2;
inline constexpr int kWcFormatVariances = 3;
inline constexpr int kWcFormatSen = 4;
inline constexpr int kWcFormatSenPercent = 5;
inline constexpr int kWcFormatOutput = 6;
inline constexpr int kWcFormatPercent = 7;
// The format dialog's button that sets every format back to its default.
inline constexpr int kWcDefaultFormatsButton = 1348;

// The report's sort columns (0 to 14) and the string ids of their headings.
inline constexpr int kWorstCaseSortColumns = 15;
inline constexpr int kWorstCaseDefaultSortColumn = 11;
int WorstCaseSortHeadingId(int column);
// The column whose heading (in the current language, or in English) equals
// text without regard to case, or a plain column number; -1 when none.
int WorstCaseSortColumnOfText(const char* text);
// The heading text written for a column (the current language's).
std::string WorstCaseSortHeadingText(int column);

// The worst-case targets: the operating point and the three analyses.
enum WorstCaseTarget : int { kWcTargetDcOp, kWcTargetTransient, kWcTargetAC, kWcTargetDC, kWorstCaseTargets };

struct WorstCaseSettings {
  std::vector<std::string> outputs;  // empty entries are skipped everywhere
  int sortColumn = kWorstCaseDefaultSortColumn;
  std::uint8_t flags[kWorstCaseFlagCount];
  FormatSpec formats[kWorstCaseFormatCount];

  WorstCaseSettings();
  bool Flag(int flag) const { return flags[flag] != 0; }
  void SetFlag(int flag, bool on) { flags[flag] = on ? 1 : 0; }
  void SetDefaultFlags();
  void SetDefaultFormats();
  // The format a dialog button edits; any other id gives the first format.
  FormatSpec& FormatOfButton(int buttonId);
  // 1 when key is one of the eight format keys (without regard to case),
  // that format then set from text; else 0.
  int ReadFormatKey(const char* key, const char* text);
  int WriteFormatKeys(CProfileFile& writer) const;
  // EVA and EVAO never run together: EVAO is cleared while EVA is on.
  void KeepMethodsExclusive();
};

// ---- ToleranceTable

// The vertical dialog base unit the table's default widths are converted
// with when no dialog font was measured (8-point dialog font at 96 dpi).
inline constexpr int kDefaultVerticalDialogUnit = 13;
inline int DialogUnitsToPixels(int units, int verticalBaseUnit) { return units * verticalBaseUnit / 4; }

struct ToleranceEntry {
  std::string text;  // magnitude as typed, without sign; may end in "%"
  double value = 0;
  int percent = 0;  // the text ended in "%"
  bool operator==(const ToleranceEntry&) const = default;
};

enum ToleranceEntryKind : int { kTolNeg, kTolPos, kTolRnd };
const char* ToleranceEntryName(int kind);  // "Neg", "Pos", "Rnd"

struct ToleranceCell {
  ToleranceEntry entries[3];  // Neg, Pos, Rnd
  ToleranceEntry& Neg() { return entries[kTolNeg]; }
  ToleranceEntry& Pos() { return entries[kTolPos]; }
  ToleranceEntry& Rnd() { return entries[kTolRnd]; }
  const ToleranceEntry& Neg() const { return entries[kTolNeg]; }
  const ToleranceEntry& Pos() const { return entries[kTolPos]; }
  const ToleranceEntry& Rnd() const { return entries[kTolRnd]; }
  bool operator==(const ToleranceCell&) const = default;
};

struct ToleranceColumn {
  std::string name;
  int width = DialogUnitsToPixels(38, kDefaultVerticalDialogUnit);
  std::vector<ToleranceCell> cells;  // one per input name
  bool operator==(const ToleranceColumn&) const = default;
};

class ToleranceTable {
 public:
  explicit ToleranceTable(int verticalBaseUnit = kDefaultVerticalDialogUnit);

  std::vector<ToleranceColumn> columns;
  std::vector<std::string> inputNames;  // looked up without regard to case
  int varWidth;
  int nominalWidth;
  int tolWidth;

  // Replaces this table by other: input names without empty names and
  // duplicates, the widths and every column.
  void CopyFrom(const ToleranceTable& other);
  // Grows the column array by one, every column sized to the inputs.
  void AddColumn();
  // Every column's cells sized to the number of input names.
  void FitCells();
  // count copies of column at index (at or past the end: appended).
  void InsertColumns(int index, const ToleranceColumn& column, int count = 1);
  // Removes count columns from start; a range outside the array throws
  // CMathErrorStr with the invalid-argument code.
  void RemoveColumns(int start, int count = 1);
  // Index of an input name without regard to case, -1 when absent.
  int FindInput(const std::string& name) const;
  // The index of name, appended (every column gaining a cell) when absent.
  int AddInput(const std::string& name);
};

// 1 when text holds any character other than a blank, a sign, a point and
// the digit zero (null and empty give 0).
int HasNonZeroValue(const char* text);

// The cell edit dialog's clean-up of its three texts: a leading "-" removed,
// blanks trimmed at both ends.
std::string CleanToleranceText(const std::string& text);

// ---- What the three small worst-case dialogs do, without their windows

// The format dialog's eight labels, in table order.
std::vector<std::string> WorstCaseFormatLabels(const WorstCaseSettings& block);

// The cell dialog's OK: texts (Neg, Pos, Rnd) cleaned in place; when Neg
// and Pos both hold a value, message 16970 is reported and 16970 returned
// (the dialog stays open); else the texts go into the cell and 0.
inline constexpr int kMsgToleranceBothWays = 16970;
int AcceptToleranceCellTexts(std::string texts[3], ToleranceCell& cell);

// The column dialog: its own copy of the table, the selected line and the
// name edit.
class ToleranceColumnEditor {
 public:
  // OnInitDialog: the copy made, line 0 selected.
  explicit ToleranceColumnEditor(const ToleranceTable& source);
  ToleranceTable table;
  int selected = -1;
  std::string nameEdit;

  void Select(int line);
  // The edit's text changed: the selected column renamed.
  void Rename(const std::string& text);
  // 16975: a column added, the last line selected, the edit cleared.
  void Add();
  // 16976: the selected column removed; the same line selected again, or
  // the one before when it no longer exists.
  void Remove();
  // A line dragged from one index and dropped at another (-1: the end).
  void Drop(int from, int at);
  // The edit and the remove button are enabled only with a line selected.
  bool EditEnabled() const { return selected >= 0; }
  // OnOK: the copy goes back to the worst-case dialog's table.
  void Commit(ToleranceTable& target) const { target.CopyFrom(table); }
};

}  // namespace orvx
