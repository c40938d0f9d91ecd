/*
 * Turns the plot rows of a limits document into cell texts, icon numbers and menus, and turns
 * typed text, clicks and commands back into row changes. Typed text enters through
 * CommitGridCellText, which applies the range and fixed-row rules, passes it to SetPlotRowCell,
 * and returns what GetPlotRowCellText then reads from the row. Column choices use the same setter,
 * once per row. Apart from the row clipboard, all state lives in the document passed in: edits
 * flag it as modified and, in many cases, set runCounter to 0.
 */
#include "plots/limits/limits_grid.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/errors/result_codes.h"
#include "core/files/string_lists.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/plot_states.h"
#include "engine/names/bracket_lists.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

namespace {

// The index is not checked, and the cast turns a negative row into a huge one, so callers must
// compare row with the row count first.
PlotRow& RowAt(CAnalysisLimitsDoc& doc, int row) { return doc.rows[static_cast<std::size_t>(row)]; }
const PlotRow& RowAt(const CAnalysisLimitsDoc& doc, int row) { return doc.rows[static_cast<std::size_t>(row)]; }

std::string Trimmed(const std::string& text) { return std::string(str_trim_blanks(text)); }

// Leaves runCounter alone; a caller whose edit must also reset the counter does that itself.
void NoteEdit(CAnalysisLimitsDoc& doc) {
  doc.MarkCircuitModified();
  doc.SetLimitsDialogChanged();
}

bool FixedRowsOf(const CAnalysisLimitsDoc& doc) { return HasFixedLeadingRows(doc.analysisKind); }

// ApplyColumnChoice starts here for expression columns, and the max keeps a negative fixedRowCount
// from becoming a negative index.
int FirstEditableRow(const CAnalysisLimitsDoc& doc) {
  return FixedRowsOf(doc) ? std::max(0, static_cast<int>(doc.fixedRowCount)) : 0;
}

// The first ";" outside double quotes, npos when none.
std::size_t CommentStart(const std::string& text) {
  // In "a;b";note the semicolon at index 2 is inside the quotes, so the result is 5.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == ';' && !quoted) return i;
  }
  return std::string::npos;
}

// Items separated by commas outside parentheses.
std::vector<std::string> SplitOutsideParentheses(const std::string& text) {
  // Starting with one empty item means the result is never empty, which lets SetPlotRowCell read
  // items[0] without a test.
  std::vector<std::string> items(1);
  int depth = 0;
  for (char c : text) {
    // A stray ")" leaves depth at 0; a negative depth would stop later commas from splitting.
    // max(1,2),0 gives the two items max(1,2) and 0.
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      items.emplace_back();
      continue;
    }
    items.back() += c;
  }
  return items;
}

// Equal text returns before any marking, so leaving a range cell without changing it does not flag
// the circuit as modified.
void StoreIfDifferent(CAnalysisLimitsDoc& doc, std::string& field, const std::string& value) {
  if (field == value) return;
  field = value;
  NoteEdit(doc);
}

bool SamePage(const PlotRow& a, const PlotRow& b) {
  return str_equal_nocase(EffectivePage(a.page), EffectivePage(b.page));
}

// Plot numbers compared as numbers.
bool SamePlotNumber(const PlotRow& a, const PlotRow& b) {
  // "1" and "01" are the same plot here, and an empty number counts as 0.
  return std::atoi(a.plotNumber) == std::atoi(b.plotNumber);
}

// Keeps the order and spelling of first appearance and skips empty values. With trailing spaces
// ignored, "Main  " followed by "main" leaves the single entry "Main".
void AddDistinct(std::vector<std::string>& values, const std::string& value, bool trailingSpacesIgnored) {
  std::string key = value;
  if (trailingSpacesIgnored)
    while (!key.empty() && key.back() == ' ') key.pop_back();
  if (key.empty()) return;
  for (const std::string& v : values)
    if (str_equal_nocase(v, key)) return;
  values.push_back(key);
}

const char* XRangeKeyword(int type) {
  if (type == kAnalysisAC || type == kAnalysisStability) return "FMAX,FMIN";
  if (type == kAnalysisDC) return "DCMAX,DCMIN";
  return "TMAX,TSTART";
}

// Keeps the keyword ranges from being listed again among the rows' own values. All three pairs are
// tested whatever the analysis, so FMAX,FMIN in a transient row is not listed either.
bool IsFixedRangeItem(const std::string& text) {
  for (const char* fixed : {"Auto", "AutoAlways", "TMAX,TSTART", "FMAX,FMIN", "DCMAX,DCMIN"})
    if (str_equal_nocase(text, fixed)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- cells

std::string GetPlotRowCellText(const CAnalysisLimitsDoc& doc, int row, int column) {
  const PlotRow& r = RowAt(doc, row);
  switch (column) {
    case kColumnPage: return r.page;
    case kColumnPlot: return r.plotNumber;
    case kColumnXExp: return r.xExp;
    case kColumnYExp: return r.yExp;
    default: break;
  }
  // Only the range columns should arrive here; whatever is not kColumnXRng is treated as the Y
  // range.
  const bool x = column == kColumnXRng;
  std::string text = x ? r.xRng : r.yRng;
  const std::string& grid = x ? r.rangeGridX : r.rangeGridY;
  const std::string& bold = x ? r.rangeBoldX : r.rangeBoldY;
  // Grid and bold are recognised by position, third and fourth, so a range with one bound is
  // padded first: range 10 with grid 2 shows as 10,0,2. An empty grid keeps its place when bold is
  // set: range 5,1 with bold 4 shows as 5,1,,4.
  if (!grid.empty() || !bold.empty()) {
    if (text.find(',') == std::string::npos) text += ",0";
    text += "," + grid;
    if (!bold.empty()) text += "," + bold;
  }
  // The stored comment includes its leading semicolon, so no separator is added.
  text += x ? r.commentX : r.commentY;
  return text;
}

void SetPlotRowExpression(CAnalysisLimitsDoc& doc, int row, int column, const std::string& text) {
  PlotRow& r = RowAt(doc, row);
  std::string& stored = column == kColumnXExp ? r.xExp : r.yExp;
  // A change of letter case alone, such as v(out) to V(OUT), is still stored below, but it marks
  // nothing and keeps the saved waveform title and the run counter.
  if (!str_equal_nocase(stored, text)) {
    NoteEdit(doc);
    r.waveformSave.title.clear();
    doc.runCounter = 0;
  }
  stored = text;
}

void SetPlotRowCell(CAnalysisLimitsDoc& doc, int row, int column, const std::string& text) {
  PlotRow& r = RowAt(doc, row);
  switch (column) {
    case kColumnPage: {
      const std::string page = Trimmed(text);
      if (page != r.page) {
        r.page = page;
        NoteEdit(doc);
        doc.runCounter = 0;
      }
      return;
    }
    case kColumnPlot:
      // Clearing the whole buffer and copying at most size - 1 characters keeps the text
      // terminated. This branch marks no edit; CommitGridCellText and ApplyColumnChoice do that
      // around it.
      std::memset(r.plotNumber, 0, sizeof r.plotNumber);
      std::strncpy(r.plotNumber, text.c_str(), sizeof r.plotNumber - 1);
      return;
    case kColumnXExp:
    case kColumnYExp: SetPlotRowExpression(doc, row, column, text); return;
    default: break;
  }
  const bool x = column == kColumnXRng;
  // The comment is cut off before splitting, so its commas cannot become items: 10,0,2;a,b gives
  // range 10,0, grid 2, no bold and comment ;a,b.
  std::string body = text;
  std::string comment;
  const std::size_t semicolon = CommentStart(text);
  if (semicolon != std::string::npos) {
    body = text.substr(0, semicolon);
    comment = text.substr(semicolon);
  }
  const std::vector<std::string> items = SplitOutsideParentheses(body);
  std::string range = Trimmed(items[0]);
  if (items.size() > 1) range += "," + Trimmed(items[1]);
  const std::string grid = items.size() > 2 ? Trimmed(items[2]) : std::string();
  const std::string bold = items.size() > 3 ? Trimmed(items[3]) : std::string();
  // Parts missing from the text are stored as empty, so deleting the grid step in the cell also
  // clears it in the row.
  StoreIfDifferent(doc, x ? r.xRng : r.yRng, range);
  StoreIfDifferent(doc, x ? r.rangeGridX : r.rangeGridY, grid);
  StoreIfDifferent(doc, x ? r.rangeBoldX : r.rangeBoldY, bold);
  StoreIfDifferent(doc, x ? r.commentX : r.commentY, comment);
}

std::string CommitGridCellText(CAnalysisLimitsDoc& doc, int row, int column, const std::string& text) {
  // With no such primary row or column there is nothing to read back, so the typed text is
  // returned as it came.
  if (row < 0 || row >= doc.PrimaryRowCount() || column < 0 || column > 5) return text;
  if (column == kColumnPlot) {
    // Only two characters count: 123 becomes 12 and is stored, while 25 exceeds the maximum and
    // the old number stays. Empty text passes as 0 and stands for no plot number.
    const std::string number = Trimmed(text).substr(0, 2);
    char* end = nullptr;
    const long value = number.empty() ? 0 : std::strtol(number.c_str(), &end, 10);
    PlotRow& r = RowAt(doc, row);
    // Numbers outside 0..19 are not stored.
    if (value >= 0 && value <= kMaxPlotNumber && number != r.plotNumber) {
      doc.MarkCircuitModified();
      SetPlotRowCell(doc, row, column, number);
      doc.runCounter = 0;
    }
  } else if (GridCellEditable(doc, row, column)) {
    SetPlotRowCell(doc, row, column, text);
  }
  // Reading back from the row makes a refused number, or text typed over a fixed expression,
  // revert in the cell.
  return GetPlotRowCellText(doc, row, column);
}

bool IsFixedRow(const CAnalysisLimitsDoc& doc, int row) { return FixedRowsOf(doc) && row < doc.fixedRowCount; }

bool GridCellEditable(const CAnalysisLimitsDoc& doc, int row, int column) {
  return !(IsFixedRow(doc, row) && (column == kColumnXExp || column == kColumnYExp));
}

bool GridCellEnabledForChart(const CAnalysisLimitsDoc& doc, int row, int column) {
  if (doc.analysisKind != kAnalysisAC && doc.analysisKind != kAnalysisStability) return true;
  if (IsFixedRow(doc, row)) return true;
  // Chart type 0 uses every cell, type 1 loses the X expression and X range, and any other type
  // loses the Y range as well.
  const int chart = RowAt(doc, row).chartType;
  if (column == kColumnXExp || column == kColumnXRng) return chart == 0;
  if (column == kColumnYRng) return chart == 0 || chart == 1;
  return true;
}

// ---------------------------------------------------------------- column choice

bool ContainsWord(const std::string& text, const char* word) {
  const std::size_t n = std::strlen(word);
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = 0; i + n <= text.size(); ++i) {
    // Both neighbours must be non-word characters: T is found in 2*T, but not in TEMP or V_T.
    if (i > 0 && wordChar(text[i - 1])) continue;
    if (!str_equal_nocase(std::string_view(text).substr(i, n), word)) continue;
    if (i + n < text.size() && wordChar(text[i + n])) continue;
    return true;
  }
  return false;
}

ColumnChoiceMenu BuildColumnChoiceMenu(const CAnalysisLimitsDoc& doc, int column, bool wholeColumn) {
  ColumnChoiceMenu menu;
  const int primary = doc.PrimaryRowCount();
  switch (column) {
    case kColumnPage:
      menu.fixedCommands.push_back(kCmdSortByPage);
      // The enable commands work from one row's page or plot, so the whole-column menu leaves them
      // out.
      if (!wholeColumn)
        for (int i = 0; i < 3; ++i) menu.fixedCommands.push_back(kCmdEnablePageFirst + i);
      for (int i = 0; i < primary; ++i) AddDistinct(menu.values, RowAt(doc, i).page, true);
      menu.valuesInSubmenu = wholeColumn;
      break;
    case kColumnPlot:
      menu.fixedCommands.push_back(kCmdSortByPlot);
      if (!wholeColumn)
        for (int i = 0; i < 3; ++i) menu.fixedCommands.push_back(kCmdEnablePlotFirst + i);
      menu.values.emplace_back();  // 4000: no plot number
      // Item ids are 4000 plus the index, so with the empty entry at 0, item 4007 is plot 7.
      // Anything inserted earlier would break that match.
      for (int i = 1; i <= kMaxPlotNumber; ++i) menu.values.push_back(std::to_string(i));
      menu.valuesInSubmenu = wholeColumn;
      break;
    case kColumnXExp:
      // Added before the rows' expressions, so a row that already uses it does not list it twice.
      if (doc.analysisKind == kAnalysisDC) menu.values.emplace_back("DCINPUT1");
      for (int i = 0; i < primary; ++i) AddDistinct(menu.values, RowAt(doc, i).xExp, false);
      menu.waveformSources = true;
      break;
    case kColumnYExp: break;  // the expression menu serves this column
    default: {
      menu.values = {"Auto", "AutoAlways"};
      if (column == kColumnXRng) menu.values.emplace_back(XRangeKeyword(doc.analysisKind));
      for (int i = 0; i < primary; ++i) {
        // The full cell text is offered, so choosing it copies grid, bold and comment along with
        // the range.
        const std::string text = GetPlotRowCellText(doc, i, column);
        if (!IsFixedRangeItem(text)) AddDistinct(menu.values, text, false);
      }
      break;
    }
  }
  return menu;
}

void ApplyColumnChoice(CAnalysisLimitsDoc& doc, int column, const std::string& value) {
  const int primary = doc.PrimaryRowCount();
  // Fixed rows keep their expressions but still take page, plot and range choices.
  const int first = column == kColumnXExp || column == kColumnYExp ? FirstEditableRow(doc) : 0;
  for (int i = first; i < primary; ++i) {
    const std::string& x = RowAt(doc, i).xExp;
    // A time or frequency range is given only to rows whose X expression uses that variable: a row
    // plotted against V(1) keeps its range. Other values, DCMAX,DCMIN included, go to every row in
    // the loop.
    if (str_equal_nocase(value, "TMAX,TSTART") && !ContainsWord(x, "T") && !ContainsWord(x, "TIME")) continue;
    if (str_equal_nocase(value, "FMAX,FMIN") && !ContainsWord(x, "F") && !ContainsWord(x, "HERTZ") &&
        !ContainsWord(x, "FREQUENCY"))
      continue;
    SetPlotRowCell(doc, i, column, value);
  }
  doc.MarkCircuitModified();
  doc.FillLimitsDialog(false);
}

// ---------------------------------------------------------------- icons

std::array<int, 6> RowIconImages(const CAnalysisLimitsDoc& doc, int row) {
  const PlotRow& r = RowAt(doc, row);
  const bool rectangular = r.chartType == 0;
  // The clamps keep out-of-range stored values within the images: an enable of 5 shows as state 2.
  // Cell 5 holds the chart type number itself.
  return {kIconEnable0 + std::clamp(static_cast<int>(r.enable), 0, 2),
          rectangular ? ((r.options & kRowLinearX) ? kIconLinX : kIconLogX) : -1,
          rectangular ? ((r.options & kRowLinearY) ? kIconLinY : kIconLogY) : -1,
          -1,
          (r.options & kRowNumericOutput) ? kIconNumOn : kIconNumOff,
          std::clamp(static_cast<int>(r.chartType), 0, 2)};
}

int IconCellAt(int x, int cellWidth, int cellCount) {
  // Needed before the division, which rounds toward zero and would put x = 0 in cell 0.
  if (x < 2) return -1;
  // Cells repeat every cellWidth + 2: with width 16, x = 25 gives 23 / 18 = 1. The next test
  // rejects the gap to the right of a cell.
  const int j = (x - 2) / (cellWidth + 2);
  if (j >= cellCount || x > IconCellX(j, cellWidth) + cellWidth) return -1;
  return j;
}

void CycleRowEnable(CAnalysisLimitsDoc& doc, int row) {
  PlotRow& r = RowAt(doc, row);
  r.enable = (r.enable + 1) % 3;
  NoteEdit(doc);
  doc.runCounter = 0;
}

void CycleRowChartType(CAnalysisLimitsDoc& doc, int row) {
  PlotRow& r = RowAt(doc, row);
  // Steps 0, 1, 2 and back to 0. A row without a plot number changes alone.
  r.chartType = (r.chartType + 1) % 3;
  // The chart type belongs to the plot: every row of it follows.
  if (r.plotNumber[0]) {
    const int primary = doc.PrimaryRowCount();
    for (int i = 0; i < primary; ++i) {
      PlotRow& other = RowAt(doc, i);
      if (i != row && SamePage(other, r) && std::strcmp(other.plotNumber, r.plotNumber) == 0)
        other.chartType = r.chartType;
    }
  }
  NoteEdit(doc);
}

void ToggleRowOption(CAnalysisLimitsDoc& doc, int row, unsigned bit) {
  PlotRow& r = RowAt(doc, row);
  const bool axisBit = bit == kRowLinearX || bit == kRowLinearY;
  // Axis kinds can be toggled only on chart type 0, the type for which RowIconImages shows axis
  // icons.
  if (axisBit && r.chartType != 0) {
    doc.runCounter = 0;
    return;
  }
  r.options = static_cast<std::uint16_t>(r.options ^ bit);
  NoteEdit(doc);
  if (!axisBit) return;
  // Axis kinds are properties of the plot: every row of the same page and
  // plot number takes the new value.
  const int primary = doc.PrimaryRowCount();
  for (int i = 0; i < primary; ++i) {
    PlotRow& other = RowAt(doc, i);
    if (i == row || !SamePage(other, r) || !SamePlotNumber(other, r)) continue;
    // The clicked row's new bit is copied, not flipped in each row, so rows that disagreed before
    // end up equal.
    other.options = static_cast<std::uint16_t>((other.options & ~bit) | (r.options & bit));
  }
  doc.runCounter = 0;
}

void SetRowColour(CAnalysisLimitsDoc& doc, int row, int paletteIndex) {
  PlotRow& r = RowAt(doc, row);
  r.style.lineColor = r.style.textColor = PaletteColor(paletteIndex);
  NoteEdit(doc);
}

namespace {

// The page must match in either mode, so plot 1 on another page is untouched. The state is stored
// as given; callers pass 0 to 2.
void SetEnableWhere(CAnalysisLimitsDoc& doc, int row, int state, bool samePlot) {
  if (row < 0 || row >= doc.PrimaryRowCount()) return;
  const PlotRow focused = RowAt(doc, row);
  const int primary = doc.PrimaryRowCount();
  for (int i = 0; i < primary; ++i) {
    PlotRow& r = RowAt(doc, i);
    if (!SamePage(r, focused)) continue;
    if (samePlot && std::strcmp(r.plotNumber, focused.plotNumber) != 0) continue;
    r.enable = state;
  }
  doc.FillLimitsDialog(false);
  NoteEdit(doc);
  doc.runCounter = 0;
}

}  // namespace

void SetEnableForPage(CAnalysisLimitsDoc& doc, int row, int state) { SetEnableWhere(doc, row, state, false); }
void SetEnableForPlot(CAnalysisLimitsDoc& doc, int row, int state) { SetEnableWhere(doc, row, state, true); }

// ---------------------------------------------------------------- row menu

bool RowMenuItemEnabled(const CAnalysisLimitsDoc& doc, int r, int id) {
  const int primary = doc.PrimaryRowCount();
  if (r < 0 || r >= primary) return false;
  const bool editable = !IsFixedRow(doc, r);
  switch (id) {
    // A swap upward must not displace a fixed row. Moving down needs no such test, because fixed
    // rows lead and the row after an editable one is editable too.
    case kCmdMoveRowUp: return r > 0 && editable && !IsFixedRow(doc, r - 1);
    case kCmdMoveRowDown: return r < primary - 1 && editable;
    case kCmdCutRow:
    case kCmdDeleteRowItem: return doc.CanRemovePlotRow(r);
    case kCmdCopyRow: return primary >= 2;
    case kCmdPasteRow: return primary >= 2 && RowClipboardFilled(doc.analysisKind) && editable;
    case kCmdInsertRowItem: return editable;
    default: return false;
  }
}

int RunRowMenuItem(CAnalysisLimitsDoc& doc, int r, int id) {
  // This check also guarantees that r - 1 and r + 1 exist for the swaps below.
  if (!RowMenuItemEnabled(doc, r, id)) return -1;
  int focus = r;
  switch (id) {
    case kCmdMoveRowUp:
      doc.SwapPlotRows(r, r - 1);
      focus = r - 1;
      break;
    case kCmdMoveRowDown:
      doc.SwapPlotRows(r, r + 1);
      focus = r + 1;
      break;
    case kCmdCutRow:
      CopyRowToClipboard(doc.analysisKind, RowAt(doc, r));
      doc.RemovePlotRow(r, true);
      // Focus stays at the same index unless the last row went: removing row 3 of 4 gives min(3,
      // 2) = 2.
      return std::min(r, doc.PrimaryRowCount() - 1);
    case kCmdDeleteRowItem:
      doc.RemovePlotRow(r, true);
      return std::min(r, doc.PrimaryRowCount() - 1);
    case kCmdCopyRow: CopyRowToClipboard(doc.analysisKind, RowAt(doc, r)); return r;
    case kCmdPasteRow: {
      PlotRow& row = RowAt(doc, r);
      // The row keeps its own id whatever the paste writes there, so it does not end up sharing
      // the copied row's.
      const int alias = row.aliasId;
      PasteRowFromClipboard(doc.analysisKind, &row);
      row.aliasId = alias;
      row.parentRow = -1;
      doc.runCounter = 0;
      NoteEdit(doc);
      return r;
    }
    case kCmdInsertRowItem: {
      const int made = doc.InsertPlotRow(r + 1, false);
      if (made >= 0) doc.runCounter = 0;
      return made;
    }
    default: return -1;
  }
  doc.runCounter = 0;
  NoteEdit(doc);
  return focus;
}

int ExpandRowYExpression(CAnalysisLimitsDoc& doc, int row) {
  if (row < 0 || row >= doc.PrimaryRowCount() || IsFixedRow(doc, row)) return 0;
  const std::string y = RowAt(doc, row).yExp;
  CachedStringList list;
  const int code = ExpandBracketText(doc.Context(), y, list, true);
  if (code) {
    ReportMessage(doc.Context(), 0, "HE", 5503, code, y.c_str());
    return code;
  }
  if (list.items.empty()) return 0;
  SetPlotRowExpression(doc, row, kColumnYExp, list.items[0]);
  for (std::size_t i = 1; i < list.items.size(); ++i) {
    // Inserting at row + i keeps the expansion's order: three expressions from row 2 fill rows 2,
    // 3 and 4.
    const int at = doc.InsertPlotRow(row + static_cast<int>(i), false);
    if (at < 0) return kErrOutOfMemory;
    SetPlotRowExpression(doc, at, kColumnYExp, list.items[i]);
  }
  doc.runCounter = 0;
  return 0;
}

bool DragPlotRow(CAnalysisLimitsDoc& doc, int source, int target) {
  const int primary = doc.PrimaryRowCount();
  if (source == target || source < 0 || target < 0 || source >= primary || target >= primary) return false;
  // The target is tested too, since dropping onto a fixed row would shift it from its leading
  // place.
  if (IsFixedRow(doc, source) || IsFixedRow(doc, target)) return false;
  PlotRow saved;
  // The copy must be taken before the removal, after which the index source refers to another row.
  CopyPlotRow(&saved, RowAt(doc, source));
  if (!doc.RemovePlotRow(source, false)) return false;
  // The target counts after the removal, so the row ends at that index in either direction:
  // dragging 0 to 2 turns A B C D into B C A D.
  const int at = doc.InsertPlotRow(target, true);
  if (at < 0) return false;
  CopyPlotRow(&RowAt(doc, at), saved);
  RowAt(doc, at).parentRow = -1;
  // The id copied from the saved row is cleared first, so the row no longer carries it while
  // NextAliasID picks a new one.
  RowAt(doc, at).aliasId = -1;
  RowAt(doc, at).aliasId = doc.NextAliasID(0);
  doc.FillLimitsDialog(false);
  return true;
}

}  // namespace orvx
