// The bill-of-materials layout a circuit keeps: which columns the parts list
// shows and in which order, each column's format, the grouping, sorting and
// expansion of the parts and the delimiter of the text output. The circuit
// file's "BOM" section stores it (circuit/file/bom_section.cpp); the list is
// built by plots/bom and edited in the bill-of-materials dialog.
#pragma once

#include <string>

namespace orvx {

class CMSExcel;

// Columns by index: Type, Value, Qty., Unit Power, Total Power, Unit Cost,
// Total Cost, the four user columns, Parts (always last).
inline constexpr int kBomColumnCount = 12;
inline constexpr int kBomType = 0, kBomValue = 1, kBomQty = 2, kBomUnitPower = 3, kBomTotalPower = 4,
                     kBomUnitCost = 5, kBomTotalCost = 6, kBomUser1 = 7, kBomUser4 = 10, kBomParts = 11;
inline constexpr int kBomUserColumns = 4;
// Column types and alignments (the format dialog's radio button ids).
inline constexpr int kBomText = 1543, kBomNumber = 1544;
inline constexpr int kBomLeft = 1545, kBomCenter = 1546, kBomRight = 1547;
// The sort column is stored as this plus the column index.
inline constexpr int kBomSortFirst = 1514;
// Column kinds: either type, number only, text only.
inline constexpr int kBomKindEither = 0, kBomKindNumber = 1, kBomKindText = 2;
// The user attribute name that stands for the component definition's memo.
inline constexpr const char* kBomComponentMemo = "Component Memo";
inline constexpr const char* kBomNoAttribute = "<None>";
// The widest natural width of a user column.
inline constexpr int kBomMaxUserWidth = 30;

struct BomColumn {
  int type = kBomText;
  int alignment = kBomRight;
  int width = 0;
  int digits = 0;
  int show = 0;
};

struct BomSettings {
  // Made with every column initialised and the full defaults applied.
  BomSettings();
  // 1 when the circuit carries these settings (read from its file, or the
  // dialog closed with OK): only then are they written.
  int present = 0;
  // The column shown at each position; 0-10 a permutation of 0-10, 11 Parts.
  int order[kBomColumnCount] = {};
  BomColumn columns[kBomColumnCount];
  // Attribute names of the user columns ("" unused).
  std::string userAttribute[kBomUserColumns];
  int sortColumn = kBomSortFirst;
  int expand = 0;
  int expandDefines = 0;
  int viewReport = 1;
  int groupParts = 1;
  char delimiter = ' ';
  // While a workbook export runs: the workbook the list goes to (not saved).
  CMSExcel* workbook = nullptr;
};

// Text type, right aligned, width 0, hidden.
void InitBomColumn(BomColumn& column);
// column -1: every default (order, shown columns, types, sorting, flags,
// formats; expandDefines kept); 0-11: that column's format only.
void SetBomDefaults(BomSettings& settings, int column);

// The fixed heading of a column ("" for the user columns and others).
const char* BomColumnHeading(int column);
// The heading shown: the attribute name for a user column.
std::string BomColumnTitle(const BomSettings& settings, int column);
// Key stem in the file ("Type", "Qnt", "User1" ...); null outside 0-11.
const char* BomColumnKeyStem(int column);
// Sort and order name ("TYPE" ... "USER4"); null for Parts and others.
const char* BomColumnName(int column);
// The column a name gives (case ignored), -1 when none.
int BomColumnByName(const char* name);
// kBomKindEither, kBomKindNumber or kBomKindText.
int BomColumnKind(int column);
inline bool IsBomUserColumn(int column) { return column >= kBomUser1 && column <= kBomUser4; }

}  // namespace orvx
