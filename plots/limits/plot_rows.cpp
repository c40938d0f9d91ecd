// The row array of an analysis document: growth, insertion, removal, order,
// buffer rows and ranges taken back from curves. Every operation that moves
// rows keeps the curves' row indices and the dependent rows' parents right.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/devices/modes.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/waveform_buffers.h"

namespace orvx {
namespace {

// A null byte inside either text ends the comparison there, because both go through c_str().
bool SameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

// The count is the index of the first row that has a parent, so it relies on primary rows standing
// before the dependent ones. Parents of -1, -1, 0 give 2.
int CAnalysisLimitsDoc::PrimaryRowCount() const {
  const int count = PlotRowCount();
  for (int i = 0; i < count; ++i)
    if (rows[static_cast<std::size_t>(i)].parentRow != -1) return i;
  return count;
}

// Rows without a plot number or a Y text are left out, so a position in the result is not a row
// index. Equal Y texts are kept as duplicates.
std::vector<std::string> CAnalysisLimitsDoc::CurveNameRows() const {
  std::vector<std::string> names;
  for (const PlotRow& row : rows)
    if (HasClass(row.plotNumber[0], CC_DIGIT) && !row.yExp.empty()) names.push_back(row.yExp);
  return names;
}

// A negative count is taken as 0. Shrinking drops rows from the end and leaves the curves' row
// indices alone. Returns 0, or kErrOutOfMemory with the old count restored.
int CAnalysisLimitsDoc::SetPlotRowCount(int count) {
  if (count < 0) count = 0;
  const int old = PlotRowCount();
  if (count <= old) {
    rows.erase(rows.begin() + count, rows.end());
    return 0;
  }
  try {
    if (static_cast<std::size_t>(count) > rows.capacity())
      rows.reserve(static_cast<std::size_t>(GrowSize(count)));
    rows.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    rows.resize(static_cast<std::size_t>(old));
    return kErrOutOfMemory;
  }
  // Rows from the old count on are new, and each is set up for its own index; the rows before them
  // keep their contents.
  for (int i = old; i < count; ++i) {
    PlotRow& row = rows[static_cast<std::size_t>(i)];
    InitPlotRow(&row, i);
    if (analysisKind == kAnalysisHmDistortion || analysisKind == kAnalysisImDistortion) row.style.rainbow = 1;
  }
  return 0;
}

// Swapping with an empty array also gives the storage back, which clear() would not have to do.
void CAnalysisLimitsDoc::FreePlotRows() { PlotRowArray().swap(rows); }

namespace {

// Whether the text holds INOISE or ONOISE as a whole name (not as part of
// a longer one such as a node called ONOISE2).
bool NamesNoiseFunction(const std::string& text) {
  // The dollar sign and the dot belong to a name as well, so a dotted name holding ONOISE counts
  // as one longer word and does not match.
  const auto nameChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
  };
  for (std::size_t i = 0; i < text.size();) {
    if (!nameChar(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && nameChar(text[end])) ++end;
    // The length is tested because strncasecmp looks at six characters only: ONOISE2 has seven and
    // fails, while V(ONOISE) splits into V and ONOISE and matches.
    if (end - i == 6 && (strncasecmp(text.c_str() + i, "ONOISE", 6) == 0 ||
                         strncasecmp(text.c_str() + i, "INOISE", 6) == 0))
      return true;
    i = end;
  }
  return false;
}

}  // namespace

// A row counts only when it is plotted or goes to the numeric output; a noise name in an idle row
// has no effect.
bool CAnalysisLimitsDoc::RowsNameNoiseFunctions() const {
  for (const PlotRow& row : rows)
    if ((PlotNumberIsSet(row) || (row.options & kRowNumericOutput)) &&
        (NamesNoiseFunction(row.xExp) || NamesNoiseFunction(row.yExp)))
      return true;
  return false;
}

// Gives the smallest id above the argument that no primary row carries: with ids 1, 2 and 4 in
// use, an argument of 0 gives 3. Ids of dependent rows are not looked at.
int CAnalysisLimitsDoc::NextAliasID(int after) const {
  const int primary = PrimaryRowCount();
  for (int id = after + 1;; ++id) {
    bool used = false;
    for (int i = 0; i < primary && !used; ++i) used = rows[static_cast<std::size_t>(i)].aliasId == id;
    if (!used) return id;
  }
}

void CAnalysisLimitsDoc::NoteRowsEdited() {
  MarkCircuitModified();
  SetLimitsDialogChanged();
}

// The map is indexed by the old row index and holds the new one. Call it after the rows have moved
// but while curves and parents still hold old indices, and only once per move. An entry of -1
// detaches a curve from its row; indices outside the map stay as they are.
void CAnalysisLimitsDoc::RemapRowIndices(const std::vector<int>& map) {
  auto mapped = [&](int index) {
    return index >= 0 && index < static_cast<int>(map.size()) ? map[static_cast<std::size_t>(index)] : index;
  };
  for (PlotWaveform& curve : Records()) curve.rowIndex = mapped(curve.rowIndex);
  for (PlotRow& row : rows)
    if (row.parentRow >= 0) row.parentRow = mapped(row.parentRow);
}

// Returns the index the row got, which can differ from the position asked for, or -1 when memory
// runs out. With countOnly the array just grows and shifts: the new place keeps its copied
// contents, and neither indices nor the edited state are touched.
int CAnalysisLimitsDoc::InsertPlotRow(int position, bool countOnly) {
  const int old = PlotRowCount();
  if (SetPlotRowCount(old + 1) != 0) return -1;
  // A place among the fixed leading rows is moved behind them. The upper limit follows below,
  // where a position past the end means appending.
  if (HasFixedLeadingRows(analysisKind) && position < fixedRowCount) position = fixedRowCount;
  if (position < 0) position = 0;
  const int at = position < old ? position : old;
  // Runs from the end downwards so that no row is overwritten before it has moved: with three rows
  // and place 1, row 2 goes to 3, then row 1 goes to 2.
  for (int i = old; i > at; --i)
    rows[static_cast<std::size_t>(i)] = std::move(rows[static_cast<std::size_t>(i - 1)]);
  // The place keeps a copy of the row that moved away from it.
  if (at < old) CopyPlotRow(&rows[static_cast<std::size_t>(at)], rows[static_cast<std::size_t>(at + 1)]);
  if (countOnly) return at;

  PlotRow& row = rows[static_cast<std::size_t>(at)];
  // With place 0 and rows already present neither branch runs, and the new row stays a copy of the
  // former first row, style included.
  if (at > 0) {
    // A copy of the row above (the last row when inserting at the end) with
    // the next default style.
    CopyPlotRow(&row, rows[static_cast<std::size_t>(at - 1)]);
    ResetPlotRowStyle(&row, at);
  } else if (old == 0) {
    InitPlotRow(&row, 0);
  }
  // The row copied from may be a dependent one, so the parent link is cleared to make the new row
  // primary.
  row.parentRow = -1;
  row.options &= kRowInsertKeptOptions;
  FillRowFormatDefaults(&row);
  // The row still carries the id it was copied with while the search runs. That id counts as used,
  // so the new one differs from the source row's.
  row.aliasId = NextAliasID(0);
  if (row.xRng.empty()) row.xRng = "Auto";
  if (row.yRng.empty()) row.yRng = "Auto";

  visibleRowCount = std::min(visibleRowCount + 1, LimitsDialogCapacity());
  NoteRowsEdited();

  // The map covers the rows as they were before the insertion: three rows and place 1 give 0, 2,
  // 3. The new row has no entry, and its parent of -1 is not remapped.
  std::vector<int> map(static_cast<std::size_t>(old));
  std::iota(map.begin(), map.end(), 0);
  for (int i = at; i < old; ++i) map[static_cast<std::size_t>(i)] = i + 1;
  RemapRowIndices(map);
  return at;
}

void CAnalysisLimitsDoc::DeletePlotRow(int n) {
  if (n < 0 || n >= PlotRowCount()) return;
  rows.erase(rows.begin() + n);
}

// Refuses an index out of range and the removal of the last primary row. The fixed leading rows
// are not tested here; CanRemovePlotRow answers for them.
bool CAnalysisLimitsDoc::RemovePlotRow(int n, bool refresh) {
  if (PrimaryRowCount() < 2 || n < 0 || n >= PlotRowCount()) return false;
  // Row n goes, and with it every dependent row made from it.
  const int count = PlotRowCount();
  // Removed rows keep -1 in the map, which later detaches their curves. With primary rows 0 to 2,
  // row 3 made from 0 and row 4 made from 1, removing row 1 gives 0, -1, 1, 2, -1.
  std::vector<int> map(static_cast<std::size_t>(count), -1);
  int next = 0;
  for (int i = 0; i < count; ++i) {
    const PlotRow& row = rows[static_cast<std::size_t>(i)];
    if (i == n || row.parentRow == n) continue;
    map[static_cast<std::size_t>(i)] = next++;
  }
  for (int i = 0; i < count; ++i) {
    const int to = map[static_cast<std::size_t>(i)];
    // A row's new index is never above its old one, so moving upwards through the array overwrites
    // no row still waiting. Rows already in place are skipped to avoid moving a row onto itself.
    if (to != -1 && to != i)
      rows[static_cast<std::size_t>(to)] = std::move(rows[static_cast<std::size_t>(i)]);
  }
  rows.erase(rows.begin() + next, rows.end());
  RemapRowIndices(map);
  if (refresh) ResizeLimitsDialog();
  NoteRowsEdited();
  runCounter = 0;
  return true;
}

// Works on primary rows only; other indices, or two equal ones, change nothing. Dependent rows
// stay in place and get their parent index exchanged through the map. The circuit is not marked as
// modified here.
void CAnalysisLimitsDoc::SwapPlotRows(int a, int b) {
  const int primary = PrimaryRowCount();
  if (a < 0 || b < 0 || a >= primary || b >= primary || a == b) return;
  std::swap(rows[static_cast<std::size_t>(a)], rows[static_cast<std::size_t>(b)]);
  std::vector<int> map(static_cast<std::size_t>(PlotRowCount()));
  std::iota(map.begin(), map.end(), 0);
  map[static_cast<std::size_t>(a)] = b;
  map[static_cast<std::size_t>(b)] = a;
  RemapRowIndices(map);
}

// Key 0 sorts by page, any other value by plot number. The fixed leading rows and the dependent
// rows keep their places.
void CAnalysisLimitsDoc::SortPlotRows(int key) {
  const int first = HasFixedLeadingRows(analysisKind) ? std::max(0, fixedRowCount) : 0;
  const int primary = PrimaryRowCount();
  std::vector<int> order(static_cast<std::size_t>(PlotRowCount()));
  std::iota(order.begin(), order.end(), 0);
  auto keyOf = [&](int index) -> const char* {
    const PlotRow& row = rows[static_cast<std::size_t>(index)];
    // An empty page has to sort together with rows that say "Main" outright.
    return key == 0 ? EffectivePage(row.page) : row.plotNumber;
  };
  // Exchange neighbours until a pass makes no exchange: equal keys keep
  // their order, and plot numbers compare as texts ("10" before "2").
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int i = first; i + 1 < primary; ++i) {
      auto& a = order[static_cast<std::size_t>(i)];
      auto& b = order[static_cast<std::size_t>(i + 1)];
      if (strcasecmp(keyOf(a), keyOf(b)) > 0) {
        std::swap(a, b);
        exchanged = true;
      }
    }
  }
  PlotRowArray sorted;
  try {
    // The space is reserved before the first row is moved out, so the appends below need no
    // allocation and a failure here finds the rows untouched.
    sorted.reserve(rows.capacity());
  } catch (const std::bad_alloc&) {
    return;  // the rows stay as they were
  }
  // This is the inverse of the order: order holds the old index for each new place, the map the
  // new place for each old index. Order 2, 0, 1 gives the map 1, 2, 0.
  std::vector<int> map(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(rows[static_cast<std::size_t>(order[i])]));
    map[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
  }
  rows.swap(sorted);
  RemapRowIndices(map);
  if (LimitsDialogOpen()) FillLimitsDialog(false);
  NoteRowsEdited();
  runCounter = 0;
}

// Primary rows keep their indices because the dependent ones stand behind them, so no remapping is
// needed.
void CAnalysisLimitsDoc::TruncateDependentRows() {
  const int primary = PrimaryRowCount();
  rows.erase(rows.begin() + primary, rows.end());
  // Curves of the dropped rows have no row any more.
  for (PlotWaveform& curve : Records())
    if (curve.rowIndex >= primary) curve.rowIndex = -1;
}

// At least one primary row must remain. The index is not checked against the row count here;
// RemovePlotRow does that.
bool CAnalysisLimitsDoc::CanRemovePlotRow(int n) const {
  if (PrimaryRowCount() <= 1) return false;
  return !(HasFixedLeadingRows(analysisKind) && n < fixedRowCount);
}

// Plots stored waveforms in rows of this document. Each buffer gets a new row when position is -1
// or last is given; otherwise the row at position is overwritten. With allRows the curve is
// written to the primary rows after the fixed ones, not just to the target.
void CAnalysisLimitsDoc::AddBufferRows(const std::vector<int>& buffers, const char* viewPage, int position,
                                       bool allRows, int last) {
  for (int i = 0, primary = PrimaryRowCount(); i < primary; ++i)
    rows[static_cast<std::size_t>(i)].bufferMark = 0;

  // Copies of the chosen buffers (the list may change on another thread).
  std::vector<WaveformBuffer> chosen;
  {
    WaveformBufferStore& list = GetWaveformBuffers();
    // The lock covers just the copying, so it is not held while rows and dialogs are worked on.
    // Indices outside the list are dropped.
    std::lock_guard<std::mutex> hold(list.lock);
    for (int index : buffers)
      if (index >= 0 && index < static_cast<int>(list.buffers.size()))
        chosen.push_back(list.buffers[static_cast<std::size_t>(index)]);
  }
  auto bufferText = [](const WaveformBuffer& b) { return BufferExpression(b.name); };

  // In probe mode the buffers are handed over as expressions, and no row is inserted or changed
  // here.
  if (probeMode != 0) {
    std::vector<std::string> expressions;
    for (const WaveformBuffer& b : chosen) expressions.push_back(bufferText(b));
    if (!expressions.empty()) AddProbeExpressions(expressions);
    return;
  }

  const int type = analysisKind;
  const bool acLike = type == kAnalysisAC || type == kAnalysisStability;
  for (const WaveformBuffer& buffer : chosen) {
    const std::string page = viewPage && *viewPage ? viewPage : "Main";
    const std::string y = bufferText(buffer);
    auto onPage = [&](const PlotRow& row) { return SameNoCase(EffectivePage(row.page), page); };

    // Found before a row is inserted, so that the new row, a copy of its neighbour, cannot
    // influence the answer.
    bool pageUsesX = false;
    for (int i = 0, primary = PrimaryRowCount(); i < primary; ++i) {
      const PlotRow& row = rows[static_cast<std::size_t>(i)];
      if (onPage(row) && SameNoCase(row.xExp, buffer.xVariable)) pageUsesX = true;
    }

    int target = -1;
    int matched = -1;
    if (position == -1 || last != -1) {
      if (LimitsDialogOpen()) CloseLimitsDialog();
      const int primary = PrimaryRowCount();
      if (last == -1) {
        for (int i = 0; i < primary && matched == -1; ++i) {
          const PlotRow& row = rows[static_cast<std::size_t>(i)];
          if (onPage(row) && SameNoCase(row.xExp, buffer.xVariable) &&
              (SameNoCase(row.yExp, buffer.sourceExpression) || SameNoCase(row.yExp, y)))
            matched = i;
        }
      }
      int at = primary;
      if (matched != -1) {
        at = matched + 1;  // right after the row that already plots it
      } else if (last >= 0 && last < PlotRowCount()) {
        // After the given row; a row made from a parent stands for its parent.
        const int parent = rows[static_cast<std::size_t>(last)].parentRow;
        at = (parent >= 0 ? parent : last) + 1;
      }
      target = InsertPlotRow(at, false);
      if (target < 0) return;  // out of memory: nothing more is added
      PlotRow& row = rows[static_cast<std::size_t>(target)];
      if (matched != -1) {
        if (matched >= target) ++matched;
        // InsertPlotRow left a copy of the row above. It is set up afresh here, and so the alias
        // id is assigned again. Plot number and page then come from the matched row, which puts
        // both curves in the same plot.
        InitPlotRow(&row, target);
        row.aliasId = NextAliasID(0);
        const PlotRow& source = rows[static_cast<std::size_t>(matched)];
        std::memcpy(row.plotNumber, source.plotNumber, sizeof row.plotNumber);
        row.page = source.page;
      } else {
        row.page = page;
        // Emptying the number copied from the row above makes the search below choose one for this
        // row.
        row.plotNumber[0] = '\0';
      }
      row.parentRow = -1;
      row.bufferMark = 1;
      if (!PlotNumberIsSet(row)) {
        // The smallest plot number no other row uses.
        int number = 1;
        // Numbers are compared over the primary rows of all pages: 1, 2 and 4 in use give 3. The
        // loop ends at 19 without testing it, so with 1 to 18 taken the row gets 19 even if that
        // is in use.
        for (; number < kMaxPlotNumber; ++number) {
          char text[4];
          std::snprintf(text, sizeof text, "%d", number);
          bool used = false;
          for (int i = 0, primary = PrimaryRowCount(); i < primary && !used; ++i)
            used = i != target && std::strcmp(rows[static_cast<std::size_t>(i)].plotNumber, text) == 0;
          if (!used) break;
        }
        SetPlotRowGroup(&row, number);
      }
    } else {
      // A place outside the primary rows skips this buffer.
      if (position < 0 || position >= PrimaryRowCount()) continue;
      target = position;
      rows[static_cast<std::size_t>(target)].bufferMark = 1;
    }

    std::string x;
    const std::string& bx = buffer.xVariable;
    const bool startsT = !bx.empty() && std::toupper(static_cast<unsigned char>(bx[0])) == 'T';
    const bool startsF = !bx.empty() && std::toupper(static_cast<unsigned char>(bx[0])) == 'F';
    // The X text is chosen by the running analysis first: T or F when the buffer's variable begins
    // with that letter, then DCINPUT1 for DC. Failing that, the buffer's own variable is used if a
    // row of the page already has it, else the curve's expression.
    if ((type == kAnalysisTransient || type == kAnalysisHmDistortion || type == kAnalysisImDistortion) &&
        startsT)
      x = "T";
    else if (acLike && startsF)
      x = "F";
    else if (type == kAnalysisDC && SameNoCase(bx, "DCINPUT1"))
      x = "DCINPUT1";
    else if (pageUsesX)
      x = bx;
    else
      x = y;

    int from = target, to = target;
    if (allRows) {
      from = HasFixedLeadingRows(type) ? fixedRowCount : 0;
      to = PrimaryRowCount() - 1;
    }
    for (int i = from; i <= to; ++i) {
      PlotRow& row = rows[static_cast<std::size_t>(i)];
      row.xExp = x;
      row.yExp = y;
      // Without a matching row the axes are automatic. Otherwise ranges, grids and comments follow
      // the matched row, so the new curve is shown over the same span.
      if (matched == -1) {
        row.xRng = "Auto";
        row.yRng = "Auto";
      } else if (i != matched) {
        const PlotRow& source = rows[static_cast<std::size_t>(matched)];
        row.xRng = source.xRng;
        row.yRng = source.yRng;
        row.rangeGridX = source.rangeGridX;
        row.rangeGridY = source.rangeGridY;
        row.rangeBoldX = source.rangeBoldX;
        row.rangeBoldY = source.rangeBoldY;
        row.commentX = source.commentX;
        row.commentY = source.commentY;
      }
      // Only the two linear bits are replaced by the buffer's scale modes; the numeric output bit
      // and the others survive.
      row.options = static_cast<std::uint16_t>((row.options & ~(kRowLinearX | kRowLinearY)) |
                                               (buffer.scaleModes[0] ? kRowLinearX : 0) | (buffer.scaleModes[1] ? kRowLinearY : 0));
      row.style = buffer.style;
      row.chartType = acLike ? buffer.chartType : 0;
    }
  }
  if (!chosen.empty()) {
    if (LimitsDialogOpen()) FillLimitsDialog(true);
    UpdateAllViews();
  }
}

// Writes the range as high, then low: 5 and -5 give "5,-5". A low end of 0 is left out, so 10 and
// 0 give "10". A grid step of 0 empties the grid text. Curves without a valid row are ignored.
void CAnalysisLimitsDoc::SetRowRangeFromCurve(int curve, int axis) {
  if (curve < 0 || curve >= static_cast<int>(Records().size()) || (axis != 0 && axis != 1)) return;
  const PlotWaveform& c = plotRecords[curve];
  if (c.rowIndex < 0 || c.rowIndex >= PlotRowCount()) return;
  PlotRow& row = rows[static_cast<std::size_t>(c.rowIndex)];
  // "%g" drops trailing zeros of the fraction by itself.
  char range[64];
  int used = std::snprintf(range, sizeof range, "%.6g", c.rangeHigh[axis]);
  if (c.rangeLow[axis] != 0) std::snprintf(range + used, sizeof range - used, ",%.6g", c.rangeLow[axis]);
  char grid[32] = "";
  if (c.gridStep[axis] != 0) std::snprintf(grid, sizeof grid, "%g", c.gridStep[axis]);
  (axis == 0 ? row.xRng : row.yRng) = range;
  (axis == 0 ? row.rangeGridX : row.rangeGridY) = grid;
}

int CAnalysisLimitsDoc::LayoutPlots() {
  // The shared scales wait for the first drawing of the run: set up now
  // they would range the automatic axes over data not yet computed.
  RenumberPlots();
  for (CMDIView* v : AllViews()) Services::AnalysisViews().LayoutPages(v);
  return 0;
}

// Takes over the line and text colours alone; the rest of the row's style stays. Curves detached
// from their row, with index -1, are passed over.
void CAnalysisLimitsDoc::WriteCurveColoursToRow(int curve) {
  if (kind != kKindPlot2D || curve < 0 || curve >= static_cast<int>(Records().size())) return;
  const PlotWaveform& c = plotRecords[curve];
  if (c.rowIndex < 0 || c.rowIndex >= PlotRowCount()) return;
  CurveStyle& style = rows[static_cast<std::size_t>(c.rowIndex)].style;
  style.lineColor = c.style.lineColor;
  style.textColor = c.style.textColor;
}

}  // namespace orvx
