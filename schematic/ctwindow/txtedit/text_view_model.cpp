/*
 * Converts between the caret's character offset in the buffer and a cell of a scrolled grid, and
 * keeps that grid filled with the visible text. The scroll position is topLine, its character
 * offset topOffset, and hScroll; code that moves topLine sets topOffset with it, because
 * VerticalPosition works from the offset. Scroll codes go through the scroll methods, which
 * rebuild the grid, and then through OffsetFromCaret, which brings the buffer's caret back in line
 * with the cell. CaretFromOffset and ScrollCaretIntoView can change the scroll position without
 * rebuilding, so RenderRows has to run before the grid is painted.
 */
#include "schematic/ctwindow/txtedit/text_view_model.h"

#include <algorithm>
#include <map>

#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_colouring.h"

namespace orvx {

void TextViewModel::Resize(std::int32_t newRows, std::int64_t newColumns) {
  // The floor of 1 also keeps rows - 1 and columns - 1 from going negative, which the clamps below
  // need as valid upper bounds.
  rows = std::max(newRows, 1);
  columns = std::max<std::int64_t>(newColumns, 1);
  caretCell.row = std::clamp(caretCell.row, 0, rows - 1);
  caretCell.column = std::clamp<std::int64_t>(caretCell.column, 0, columns - 1);
  RenderRows();
}

void TextViewModel::RenderRows() {
  grid.assign(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' '));
  rowLengths.assign(static_cast<std::size_t>(rows), 0);
  const std::int32_t count = buffer_.GetLineCount();
  // Rows past the end of the text keep the blanks and zero length assigned above. A row's length
  // is that of the whole line, whatever hScroll hides.
  for (std::int32_t r = 0; r < rows && topLine + r < count; ++r) {
    const std::int64_t start = buffer_.LineIndex(topLine + r);
    grid[static_cast<std::size_t>(r)] = RenderRow(buffer_, start, hScroll, columns);
    rowLengths[static_cast<std::size_t>(r)] = buffer_.LineLength(start);
  }
}

// Scrolls sideways only: the row may come out negative or past the last row when the caret's line
// is out of view. With 80 columns, a caret at column 78 is past the limit of 75, so hScroll grows
// by 78 - 80 + 10 = 8 and the caret lands at column 70.
void TextViewModel::CaretFromOffset() {
  const std::int32_t line = buffer_.LineFromChar(buffer_.caret);
  caretCell.row = line - topLine;
  std::int64_t column = buffer_.DisplayColumn(buffer_.LineIndex(line), buffer_.caret) - hScroll;
  if (column < 0) {
    hScroll += column;
    column = 0;
  } else if (columns > kCaretRightMargin && column >= columns - kCaretRightMargin) {
    // (A view narrower than the margin is not laid out yet: a jump would
    // cut every line it shows.)
    const std::int64_t shift = column - columns + kCaretRightJump;
    if (shift > 0) {
      hScroll += shift;
      column -= shift;
    }
  }
  caretCell.column = column;
}

void TextViewModel::OffsetFromCaret() {
  const std::int32_t count = buffer_.GetLineCount();
  const std::int32_t line = std::clamp(topLine + caretCell.row, 0, count - 1);
  const std::int64_t start = buffer_.LineIndex(line);
  const std::int64_t end = start + buffer_.LineLength(start);
  const std::string_view text = buffer_.Text();
  const std::int64_t wanted = hScroll + caretCell.column;
  std::int64_t offset = start, column = 0;
  while (offset < end) {
    const std::int64_t next = ColumnAfter(text[static_cast<std::size_t>(offset)], column, buffer_.tabWidth);
    // A character is passed only if it ends at or before the wanted column. If a tab would run
    // from column 1 to 8 and column 5 is wanted, the caret stops before the tab and its cell snaps
    // back to column 1.
    if (next > wanted) break;
    column = next;
    ++offset;
  }
  buffer_.caret = offset;
  caretCell.row = line - topLine;
  caretCell.column = column - hScroll;
}

void TextViewModel::ScrollCaretIntoView(std::int64_t offset, bool centre) {
  const std::int32_t line = buffer_.LineFromChar(offset);
  if (line >= topLine && line <= topLine + rows) return;
  std::int32_t top = centre ? line - rows / 3 : line < topLine ? line : line + 1 - rows;
  top = std::clamp(top, 0, buffer_.GetLineCount());
  if (top == topLine) return;
  // The row shifts opposite to the top, so topLine + row still names the caret's line.
  caretCell.row += topLine - top;
  topLine = top;
  topOffset = buffer_.LineIndex(top);
  OffsetFromCaret();
  buffer_.anchor = buffer_.caret;
}

void TextViewModel::SetFirstVisibleLine(std::int32_t line, bool keepFullPage) {
  const std::int32_t count = buffer_.GetLineCount();
  line = std::clamp(line, 0, count);
  // With 100 lines and 30 rows the top line stops at 70; a text shorter than the window stays at
  // 0.
  if (keepFullPage) line = std::min(line, std::max(count - rows, 0));
  topLine = line;
  topOffset = buffer_.LineIndex(line);
  // The cell was not adjusted, so the caret keeps its screen row and moves to another line of the
  // text; the selection collapses there.
  OffsetFromCaret();
  buffer_.anchor = buffer_.caret;
  RenderRows();
}

void TextViewModel::ScrollDown(std::int32_t lines) {
  // The last line may become the top one, with blank rows below it. A negative count moves
  // nothing.
  const std::int32_t top = std::min(topLine + std::max(lines, 0), buffer_.GetLineCount() - 1);
  caretCell.row -= top - topLine;
  topLine = top;
  topOffset = buffer_.LineIndex(top);
  RenderRows();
}

void TextViewModel::ScrollUp(std::int32_t lines) {
  const std::int32_t top = std::max(topLine - std::max(lines, 0), 0);
  caretCell.row += topLine - top;
  topLine = top;
  topOffset = buffer_.LineIndex(top);
  RenderRows();
}

void TextViewModel::GoToTop() {
  topLine = 0;
  topOffset = 0;
  hScroll = 0;
  buffer_.caret = 0;
  caretCell = {};
  RenderRows();
}

void TextViewModel::ScrollLeft(std::int64_t n) {
  hScroll = std::max<std::int64_t>(hScroll - std::max<std::int64_t>(n, 0), 0);
  RenderRows();
}

void TextViewModel::ScrollRight(std::int64_t n) {
  const std::int64_t limit = std::max<std::int64_t>(buffer_.LongestLine() - columns, 0);
  // CaretFromOffset can push hScroll beyond this limit. Taking the larger of the two as upper
  // bound leaves such a view where it is instead of pulling it back left.
  hScroll = std::clamp<std::int64_t>(hScroll + std::max<std::int64_t>(n, 0), 0, std::max(limit, hScroll));
  RenderRows();
}

void TextViewModel::OnScrollCode(bool vertical, int code, std::int32_t position) {
  if (vertical) {
    const std::int32_t count = buffer_.GetLineCount();
    auto toTop = [&](std::int32_t line) {
      line = std::clamp(line, 0, std::max(count - 1, 0));
      if (line > topLine)
        ScrollDown(line - topLine);
      else if (line < topLine)
        ScrollUp(topLine - line);
    };
    switch (code) {
      case kSbLineUp: ScrollUp(1); break;
      case kSbLineDown: ScrollDown(1); break;
      case kSbPageUp: ScrollUp(rows); break;
      case kSbPageDown: ScrollDown(rows); break;
      case kSbThumbTrack: toTop(position * VerticalScrollScale(count)); break;
      case kSbTop: toTop(0); break;
      case kSbBottom: toTop(buffer_.LineFromChar(buffer_.GetTextLength())); break;
      default: return;
    }
    // The scroll methods have moved the cell's row against the top line, so the caret stays on its
    // line. The anchor is untouched and a selection survives.
    OffsetFromCaret();
    return;
  }
  switch (code) {
    case kSbLineUp: ScrollLeft(1); break;
    case kSbLineDown: ScrollRight(1); break;
    case kSbPageUp: ScrollLeft(columns); break;
    case kSbPageDown: ScrollRight(columns); break;
    case kSbThumbTrack:
      if (position < hScroll)
        ScrollLeft(hScroll - position);
      else
        ScrollRight(position - hScroll);
      break;
    default: return;
  }
  // The caret keeps its screen column, so it moves through the line.
  OffsetFromCaret();
  buffer_.anchor = buffer_.caret;
}

std::int32_t TextViewModel::VerticalPosition() {
  return buffer_.LineFromChar(topOffset) / VerticalScrollScale(buffer_.GetLineCount());
}

std::int64_t TextViewModel::RowWidth(std::int32_t row) {
  const std::int32_t line = topLine + row;
  if (line < 0 || line >= buffer_.GetLineCount()) return 0;
  const std::int64_t start = buffer_.LineIndex(line);
  const std::int64_t n = buffer_.LineLength(start);
  const std::string_view text =
      buffer_.Text().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n));
  // A tab is already counted once in n, so 2 more make it 3. Ten characters including two tabs are
  // 14 wide, and with hScroll at 4 the row shows 10.
  const std::int64_t width = n + 2 * static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\t'));
  return std::clamp<std::int64_t>(width - hScroll, 0, columns);
}

std::vector<InvertRange> TextViewModel::SelectionRanges(TextCell a, TextCell b) {
  if (b.row < a.row || (b.row == a.row && b.column < a.column)) std::swap(a, b);
  std::vector<InvertRange> out;
  // Clips to what is displayed, so callers may pass columns as "to the end of the line". Rows
  // outside the grid and empty lines yield no range.
  auto add = [&](std::int32_t row, std::int64_t from, std::int64_t to) {
    if (row < 0 || row >= rows) return;
    to = std::min(to, RowWidth(row));
    from = std::max<std::int64_t>(from, 0);
    if (from < to) out.push_back({row, from, to});
  };
  if (a.row == b.row) {
    add(a.row, a.column, b.column);
    return out;
  }
  add(a.row, a.column, columns);
  for (std::int32_t row = a.row + 1; row < b.row; ++row) add(row, 0, columns);
  add(b.row, 0, b.column);
  return out;
}

std::vector<InvertRange> TextViewModel::SelectionChange(TextCell anchor, TextCell oldEnd, TextCell newEnd) {
  // The symmetric difference of the two selections, row by row.
  std::map<std::int32_t, std::vector<std::int64_t>> edges;
  // Each selection gives at most one range per row, so a row collects two or four edges. Sorted
  // and paired, they bound the cells in exactly one selection: old [2, 5) and new [2, 9) give 2,
  // 2, 5, 9, where the first pair is empty and [5, 9) is inverted.
  for (const auto& ranges : {SelectionRanges(anchor, oldEnd), SelectionRanges(anchor, newEnd)})
    for (const InvertRange& r : ranges) {
      edges[r.row].push_back(r.fromColumn);
      edges[r.row].push_back(r.toColumn);
    }
  std::vector<InvertRange> out;
  for (auto& [row, points] : edges) {
    std::sort(points.begin(), points.end());
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
      if (points[i] < points[i + 1]) out.push_back({row, points[i], points[i + 1]});
  }
  return out;
}

}  // namespace orvx
